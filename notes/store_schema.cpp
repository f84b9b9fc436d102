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
  // A step that makes a table anew: foreign keys off meanwhile, so that dropping the old table
  // takes no row with it.
  bool remakesTables = false;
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
    // An article is its part and its label: the Constitution's ADCT numbers its articles anew.
    // Every row so far was written on the label alone, which led to the code's body: its part
    // is the body's, empty.
    {2,
     "CREATE TABLE article_by_part("
     "  id INTEGER PRIMARY KEY,"
     "  base TEXT NOT NULL,"
     "  law TEXT NOT NULL,"
     "  law_key TEXT NOT NULL,"
     "  label TEXT NOT NULL,"
     "  part TEXT NOT NULL DEFAULT '',"
     "  title TEXT NOT NULL DEFAULT '',"
     "  UNIQUE(label, part, base, law_key));"
     "INSERT INTO article_by_part(id, base, law, law_key, label, part, title) "
     "  SELECT id, base, law, law_key, label, '', title FROM article;"
     "DROP TABLE article;"
     "ALTER TABLE article_by_part RENAME TO article;"
     "CREATE INDEX article_by_law ON article(label, law_key);",
     true},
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
    // Outside the transaction, where SQLite reads this pragma.
    if (step.remakesTables && sqlite3_exec(db, "PRAGMA foreign_keys=OFF", nullptr, nullptr, nullptr) != SQLITE_OK) {
      return MigrationResult::kFailed;
    }
    MigrationResult result = MigrationResult::kFailed;
    {
      Transaction transaction(db);
      const std::string sql = std::string(step.sql) + "PRAGMA user_version=" + std::to_string(step.toVersion) + ";";
      const int rc = transaction.Begun() ? sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) : SQLITE_ERROR;
      if (rc != SQLITE_OK) {
        result = IsDamageCode(rc) ? MigrationResult::kDamaged : MigrationResult::kFailed;
      } else if (transaction.Commit()) {
        result = MigrationResult::kDone;
      }
    }
    if (step.remakesTables && sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr) != SQLITE_OK) {
      return MigrationResult::kFailed;
    }
    if (result != MigrationResult::kDone) return result;
  }
  return MigrationResult::kDone;
}

}  // namespace qv::notes
