/*
 * Opens the notes database under a lock file that chooses one writer. The holder of the lock opens
 * the file read-write, checks it, switches it to WAL and migrates its schema. Any other opening
 * only reads, and only once the writer has made the current schema. A file that is damaged,
 * belongs to something else or has a newer schema is renamed aside together with its companions,
 * and an empty one is started in its place. Every outcome reaches the caller as an OpenState with
 * a Portuguese message.
 */
#include "store_open.h"

#include <memory>
#include <vector>

#include "notes_calendar.h"
#include "notes_store.h"
#include "store_schema.h"
#include "store_sqlite.h"

namespace qv::notes {

namespace {

// Everything after the last separator: the whole path when there is none, and empty when the path
// ends in one.
std::string FileName(const std::string& path) {
  std::size_t slash = path.size();
  while (slash > 0 && !platform::os::IsPathSeparator(path[slash - 1])) --slash;
  return path.substr(slash);
}

}  // namespace

std::string MoveAside(const std::string& path, std::string_view reason, const RenameFunction& rename) {
  std::size_t dot = path.rfind('.');
  // A dot inside a folder name, before the file name starts, is not an extension, so the suffix
  // then goes at the very end.
  if (dot == std::string::npos || dot < path.size() - FileName(path).size()) dot = path.size();
  const std::string stem = path.substr(0, dot);
  const std::string ext = path.substr(dot);
  const std::string stamp = Stamp(SystemMillis());
  // Up to 99 names are tried: the first has no counter, later ones add "-2", "-3" and so on. A
  // name is taken when it or any of its companions already exists.
  for (int n = 1; n < 100; ++n) {
    std::string target = stem + "-" + std::string(reason) + "-" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ext;
    bool free = true;
    for (const char* companion : {"", "-wal", "-shm", "-journal"}) {
      if (platform::os::EntryExists(target + companion)) free = false;
    }
    if (!free) continue;
    std::vector<std::string> moved;
    bool failed = false;
    // Companions move first so that the database file never sits apart from its WAL; the ones
    // moved are recorded so they can be put back.
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
      if (!platform::os::EntryExists(path + companion)) continue;
      if (!rename(path + companion, target + companion)) {
        failed = true;
        break;
      }
      moved.emplace_back(companion);
    }
    if (!failed && rename(path, target)) return target;
    // The database stays: so do its companions.
    for (const std::string& companion : moved) rename(target + companion, path + companion);
    // A failed rename ends the attempt without trying the next name; the empty answer tells the
    // caller the file stayed where it was.
    return {};
  }
  return {};
}

namespace {

// The schema version of a database just opened, or what keeps it from use: unreadable, damaged,
// or of a newer build.
Health VersionOf(sqlite3* db, int& version) {
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyMilliseconds);
  int rc = SQLITE_OK;
  // A negative version means it could not be read; rc then tells damage from other failures.
  version = SchemaVersion(db, rc);
  if (version < 0) return IsDamageCode(rc) ? Health::kDamaged : Health::kCannotOpen;
  if (version > NotesStore::kSchemaVersion) return Health::kNewer;
  return Health::kGood;
}

}  // namespace

Health OpenWriter(const std::string& path, sqlite3*& db) {
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    return Health::kCannotOpen;
  }
  int version = 0;
  if (const Health health = VersionOf(db, version); health != Health::kGood) return health;
  if (version == 0) {
    // A database of version 0 with tables is someone else's, not an empty one of ours.
    Statement tables(db, "SELECT count(*) FROM sqlite_schema");
    if (!tables.Step()) return IsDamageCode(tables.Last()) ? Health::kDamaged : Health::kCannotOpen;
    if (tables.Int(0) != 0) return Health::kDamaged;
  } else {
    Statement check(db, "PRAGMA quick_check(1)");
    if (!check.Step()) return IsDamageCode(check.Last()) ? Health::kDamaged : Health::kCannotOpen;
    // quick_check(1) reports at most one problem, and it answers "ok" only when it finds none.
    if (check.Text(0) != "ok") return Health::kDamaged;
  }
  {
    // journal_mode answers with a row, so the statement is stepped to apply it.
    Statement wal(db, "PRAGMA journal_mode=WAL");
    if (!wal.Step()) return IsDamageCode(wal.Last()) ? Health::kDamaged : Health::kCannotOpen;
  }
  // In WAL, FULL makes each committed write survive a power cut, not only a crash of the program.
  if (sqlite3_exec(db, "PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Health::kCannotOpen;
  }
  // A failed migration counts as kCannotOpen, not damage, so Open leaves the file in place instead
  // of moving it aside.
  switch (Migrate(db, version)) {
    case MigrationResult::kDone:
      return Health::kGood;
    case MigrationResult::kDamaged:
      return Health::kDamaged;
    case MigrationResult::kFailed:
      break;
  }
  return Health::kCannotOpen;
}

Health OpenReader(const std::string& path, sqlite3*& db) {
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return Health::kCannotOpen;
  int version = 0;
  if (const Health health = VersionOf(db, version); health != Health::kGood) return health;
  // The writer makes the schema; until it has, there is nothing to read.
  if (version < NotesStore::kSchemaVersion) return Health::kCannotOpen;
  return Health::kGood;
}

OpenResult NotesStore::Open(const std::string& path) {
  OpenResult result;
  // The store is made before anything can fail, so the result always carries one; readOnly_ stays
  // true unless a writer opening succeeds.
  result.store.reset(new NotesStore());
  NotesStore& store = *result.store;
  store.path_ = path;
  const std::string name = FileName(path);
  const std::string folder = path.substr(0, path.size() - name.size());
  if (!folder.empty()) platform::os::MakeFolders(folder);
  const std::string unavailable = "As anotações não puderam ser abertas (" + path +
                                  "); o que for marcado, grifado ou anotado agora não será guardado.";

  // The lock is taken before any open, and lock_ lives as long as the store, so this opening stays
  // the writer until it is destroyed.
  store.lock_ = std::make_unique<LockHolder>(path + ".lock");
  if (!store.lock_->lock.Held()) {
    // Another running copy writes; this one reads what it can.
    if (OpenReader(path, store.db_) != Health::kGood) {
      Close(store.db_);
      result.state = OpenState::kUnavailable;
      result.message = "Outra janela do Quorvela está usando as anotações, e elas não puderam ser lidas aqui.";
      return result;
    }
    result.state = OpenState::kReadOnly;
    result.message =
        "Outra janela do Quorvela está usando as anotações: aqui elas podem ser vistas, mas não alteradas.";
    return result;
  }

  // This is read before OpenWriter, which creates the file, to tell kOpened from kCreated.
  const bool existed = platform::os::EntryExists(path);
  Health health = OpenWriter(path, store.db_);
  if (health == Health::kDamaged || health == Health::kNewer) {
    Close(store.db_);
    const std::string moved = MoveAside(path, health == Health::kNewer ? "versao-nova" : "danificado");
    if (moved.empty()) {
      result.state = OpenState::kUnavailable;
      result.message = unavailable;
      return result;
    }
    result.movedTo = moved;
    result.message = (health == Health::kNewer
                          ? "O arquivo de anotações é de uma versão mais nova do Quorvela e foi guardado como \""
                          : "O arquivo de anotações estava danificado e foi guardado como \"") +
                     FileName(moved) + "\"; as anotações recomeçam vazias.";
    // The retry opens a fresh file at the same path. If it fails too, the unavailable message
    // below replaces the one just set, but movedTo keeps the old file's new name.
    health = OpenWriter(path, store.db_);
    if (health == Health::kGood) {
      store.readOnly_ = false;
      result.state = OpenState::kMovedAside;
      return result;
    }
  }
  if (health != Health::kGood) {
    Close(store.db_);
    result.state = OpenState::kUnavailable;
    result.message = unavailable;
    return result;
  }
  store.readOnly_ = false;
  result.state = existed ? OpenState::kOpened : OpenState::kCreated;
  return result;
}

// The temporary LockHolder lets the lock go at the end of the statement. The lock can fail because
// the file cannot be made, so only a failure while the lock file exists counts as held.
bool NotesStore::HeldByAnother(const std::string& path) {
  // A lock file that cannot even be made (its folder gone) is held by no one.
  return !LockHolder(path + ".lock").lock.Held() && platform::os::EntryExists(path + ".lock");
}

// lock_ is destroyed after this body runs, so the database is closed before the lock is released.
NotesStore::~NotesStore() { Close(db_); }

}  // namespace qv::notes
