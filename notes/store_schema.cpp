#include "store_schema.h"

#include <iterator>
#include <string>

#include "notes_store.h"
#include "store_sqlite.h"

namespace qv::notes {

namespace {

// The schema, one step per version: a database of version N gets the steps above N, each in its
// own transaction with the version it reaches. A step is never changed once released; a new
// version adds a step here and raises NotesStore::kSchemaVersion.
struct Migration {
  int toVersion;
  const char* sql;
};
constexpr Migration kMigrations[] = {
    {1,
     "CREATE TABLE article("
     "  id INTEGER PRIMARY KEY,"
     "  base TEXT NOT NULL,"
     "  law TEXT NOT NULL,"
     "  law_key TEXT NOT NULL,"
     "  label TEXT NOT NULL,"
     "  title TEXT NOT NULL DEFAULT '',"
     "  UNIQUE(label, base, law_key));"
     "CREATE INDEX article_by_law ON article(label, law_key);"
     "CREATE TABLE mark("
     "  article_id INTEGER PRIMARY KEY REFERENCES article(id) ON DELETE CASCADE,"
     "  created INTEGER NOT NULL);"
     "CREATE TABLE highlight("
     "  id INTEGER PRIMARY KEY,"
     "  article_id INTEGER NOT NULL REFERENCES article(id) ON DELETE CASCADE,"
     "  quote TEXT NOT NULL,"
     "  before TEXT NOT NULL,"
     "  after TEXT NOT NULL,"
     "  created INTEGER NOT NULL,"
     "  UNIQUE(article_id, quote, before, after));"
     "CREATE TABLE note("
     "  id INTEGER PRIMARY KEY,"
     "  article_id INTEGER NOT NULL REFERENCES article(id) ON DELETE CASCADE,"
     "  body TEXT NOT NULL,"
     "  folded TEXT NOT NULL,"
     "  created INTEGER NOT NULL,"
     "  updated INTEGER NOT NULL);"
     "CREATE INDEX note_by_article ON note(article_id);"},
};
static_assert(std::size(kMigrations) == NotesStore::kSchemaVersion);

}  // namespace

int SchemaVersion(sqlite3* db, int& rc) {
  Statement version(db, "PRAGMA user_version");
  if (!version.Ok()) {
    rc = sqlite3_errcode(db);
    return -1;
  }
  if (!version.Step()) {
    rc = version.Last();
    return -1;
  }
  rc = SQLITE_OK;
  return static_cast<int>(version.Int(0));
}

MigrationResult Migrate(sqlite3* db, int version) {
  for (const Migration& step : kMigrations) {
    if (step.toVersion <= version) continue;
    Transaction transaction(db);
    if (!transaction.Begun()) return MigrationResult::kFailed;
    const std::string sql = std::string(step.sql) + "PRAGMA user_version=" + std::to_string(step.toVersion) + ";";
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return IsDamageCode(rc) ? MigrationResult::kDamaged : MigrationResult::kFailed;
    if (!transaction.Commit()) return MigrationResult::kFailed;
  }
  return MigrationResult::kDone;
}

}  // namespace qv::notes
