#pragma once

// The notes database's schema and its steps from one version to the next. Inside the notes
// store only.

struct sqlite3;

namespace qv::notes {

// The schema version of an open database (PRAGMA user_version), or -1 with the failure in `rc`.
int SchemaVersion(sqlite3* db, int& rc);

enum class MigrationResult { kDone, kDamaged, kFailed };

// Brings a database of schema `version` up to NotesStore::kSchemaVersion, one step per
// transaction.
MigrationResult Migrate(sqlite3* db, int version);

}  // namespace qv::notes
