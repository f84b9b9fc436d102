#pragma once

// Opening the notes database: who writes (the lock), its health, and moving aside a file that
// cannot be used. Inside the notes store only.

#include <functional>
#include <string>
#include <string_view>

#include "os.h"

struct sqlite3;

namespace qv::notes {

// The lock file beside the database, held by the one copy that writes.
struct LockHolder {
  explicit LockHolder(const std::string& path) : lock(path) {}
  platform::os::FileLock lock;
};

enum class Health { kGood, kDamaged, kNewer, kCannotOpen };

// Opens `path` for writing and brings its schema up to date.
Health OpenWriter(const std::string& path, sqlite3*& db);
// Opens `path` to read what the copy that writes keeps there.
Health OpenReader(const std::string& path, sqlite3*& db);

// Renames the database and its companions to "<stem>-<reason>-<time><ext>": kept for the person
// (or a helper) to look at, never deleted. The new name; empty when the database stayed.
// The companions go first: a database left without its "-wal" is its last checkpoint, but a
// "-wal" left without its database would be replayed into (or dropped by) the new one.
using RenameFunction = std::function<bool(const std::string& from, const std::string& to)>;
std::string MoveAside(const std::string& path, std::string_view reason,
                      const RenameFunction& rename = platform::os::RenameFile);

}  // namespace qv::notes
