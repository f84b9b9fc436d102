// The notes database: its schema, what it keeps, damaged files, and two readers on one file.

#include "notes_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "os.h"
#include "profile.h"
#include "store_open.h"
#include "temp_dir.h"

namespace qv::notes {

// The store's own connection, for a test to watch the statements it runs.
struct StoreAccess {
  // Hands the reader's connection to the trace hook in the last store test; that test uses it only
  // while the reader's store is still open.
  static sqlite3* Db(const NotesStore& store) { return store.db_; }
};

namespace {

// Default code for Article(). Every test that names no code puts its articles under base "cp" and
// law "Código Penal", which is what CountsOfCode(kPenal) and GoneArticles(kPenal, …) later look
// up.
const CodeRef kPenal{"cp", "Código Penal"};

// Takes the label as a person types it. The first test adds under "121" and finds the note under
// "Art. 121", so both forms must reach the same article.
ArticleRef Article(const char* label, CodeRef code = kPenal) { return ArticleRef::FromLabel(code, label); }

// One value of a query on the file itself, through a connection of its own.
std::string Query(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  // Sentinels tell failures apart from data. "(no database)" means the open failed, "(no row)"
  // means the prepare failed or the query gave no row, and a NULL column reads as "". The
  // foreign_key_check expectation relies on "(no row)".
  std::string value = "(no database)";
  // Read-only without SQLITE_OPEN_CREATE, so a check never makes a file that is not there.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    value = "(no row)";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      value = text != nullptr ? text : "";
    }
    // sqlite3_finalize on a null statement is a no-op, so this runs even when the prepare failed.
    sqlite3_finalize(stmt);
  }
  // Runs even when the open failed, since sqlite3_open_v2 can still return a handle that must be
  // closed; closing null is a no-op.
  sqlite3_close(db);
  return value;
}

// Runs `sql` on the file through a connection of its own, as a hand or another program would.
void Exec(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE, a missing file fails here instead of being made empty.
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  // A store in the same process may still hold the file. The statement waits up to 3000 ms for its
  // lock instead of failing at once with SQLITE_BUSY.
  sqlite3_busy_timeout(db, 3000);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

class Store : public ::testing::Test {
 protected:
  // Open is called on this path with no folder made in ANewDatabase…, and expects kCreated. The
  // damaged-file tests make "perfil" first only because they write the file before any Open.
  std::string Path() const { return dir_.Path() + "perfil/anotacoes.sqlite"; }

  std::unique_ptr<NotesStore> OpenOk() {
    OpenResult opened = NotesStore::Open(Path());
    // A second opener of the same file comes back read-only, so each test closes its last store
    // before calling this again.
    EXPECT_TRUE(opened.state == OpenState::kCreated || opened.state == OpenState::kOpened) << opened.message;
    EXPECT_FALSE(opened.store->ReadOnly());
    // A clock that moves a second per write orders everything it stamps.
    opened.store->SetClock([this] { return clock_ += 1000; });
    return std::move(opened.store);
  }

  // Names in the folder of the database.
  std::vector<std::string> Names() const {
    std::vector<std::string> names = platform::os::FolderNames(dir_.Path() + "perfil/");
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempDir dir_;
  // Stamps are milliseconds, the unit FormatUtc reads. The first stamp the store asks for is
  // 1'765'000'001'000, the next 1'765'000'002'000, and so on, so later writes always compare
  // greater.
  std::int64_t clock_ = 1'765'000'000'000;
};

TEST_F(Store, ANewDatabaseHasTheSchemaWalAndStaysAcrossOpenings) {
  {
    OpenResult opened = NotesStore::Open(Path());
    // A file that did not exist is reported as created, with no message for the user.
    EXPECT_EQ(opened.state, OpenState::kCreated);
    EXPECT_EQ(opened.message, "");
    ASSERT_TRUE(opened.store->AddNote(Article("121"), "ver Súmula 231 do STJ"));
  }
  // The store has gone out of scope, so its connection is closed before a separate connection
  // reads the header values.
  EXPECT_EQ(Query(Path(), "PRAGMA user_version"), std::to_string(NotesStore::kSchemaVersion));
  // WAL mode is recorded in the file itself, so a fresh connection that never set it still reports
  // "wal".
  EXPECT_EQ(Query(Path(), "PRAGMA journal_mode"), "wal");
  OpenResult again = NotesStore::Open(Path());
  // The second opening of an existing file is an ordinary one, not a creation.
  EXPECT_EQ(again.state, OpenState::kOpened);
  EXPECT_EQ(again.message, "");
  ASSERT_EQ(again.store->NotesOf(Article("Art. 121")).size(), 1u);
}

TEST_F(Store, AnEmptyFileIsBroughtUpToTheSchema) {
  platform::os::MakeFolders(dir_.Path() + "perfil");
  // A zero-byte file is a valid empty SQLite database, so Open fills it with the schema instead of
  // moving it aside. The state is kOpened, not kCreated, because the file existed.
  ASSERT_TRUE(platform::WriteFileAtomically(Path(), ""));
  OpenResult opened = NotesStore::Open(Path());
  EXPECT_EQ(opened.state, OpenState::kOpened);
  EXPECT_TRUE(opened.store->AddNote(Article("1"), "nota"));
  EXPECT_EQ(Query(Path(), "PRAGMA user_version"), std::to_string(NotesStore::kSchemaVersion));
}

// One way of spoiling the file, run once per parameter. `name` becomes the test name's suffix and
// `reason` must appear in the moved file's name.
struct Damage {
  const char* name;
  // Spoils the database at `path`, which holds one note; the bytes the file should keep.
  std::string (*spoil)(const std::string& path);
  const char* reason;  // in the new name
};

std::string RandomBytes(const std::string& path) {
  // A fixed seed gives the same 8192 bytes on every run, so a failure can be reproduced.
  std::mt19937 random(24);
  std::string bytes(8192, '\0');
  // The cast keeps the low byte of each 32-bit output.
  for (char& c : bytes) c = static_cast<char>(random());
  EXPECT_TRUE(platform::WriteFileAtomically(path, bytes));
  return bytes;
}

std::string Truncated(const std::string& path) {
  // Enough notes that the tables run past the first pages, then the file cut in two.
  {
    OpenResult opened = NotesStore::Open(path);
    // Merge takes whole records. Here one record on Art. 1 carries 300 notes of about 207 bytes
    // each ("nota ", 200 'x', then 1 to 3 digits), roughly 62 KB, far more than one page.
    std::vector<ArticleRecord> many(1);
    many[0].article = ArticleRef::FromLabel(kPenal, "1");
    for (int i = 0; i < 300; ++i)
      many[0].notes.push_back(Note{0, "nota " + std::string(200, 'x') + std::to_string(i), i, i});
    EXPECT_TRUE(opened.store->Merge(many));
  }
  // The store closed at the end of the block above, so these are the bytes it left. Reads are
  // capped at 1 << 24 = 16,777,216 bytes.
  std::string bytes = platform::ReadFileText(path, 1 << 24, nullptr, platform::ZeroBytes::kKeep)->bytes;
  // Keeps the first half of the file. For an odd size the extra byte is dropped, e.g. 65,537 bytes
  // become 32,768.
  bytes.resize(bytes.size() / 2);
  EXPECT_TRUE(platform::WriteFileAtomically(path, bytes));
  return bytes;
}

std::string NotADatabase(const std::string& path) {
  const std::string bytes = "[codigos]\r\nnome1=Código Penal\r\n";
  EXPECT_TRUE(platform::WriteFileAtomically(path, bytes));
  return bytes;
}

// `sql` is prefixed as is, so any text a caller passes must end with ';', as every caller's does.
// sqlite3_open creates the file when it is absent. The bytes are read after the close, so they are
// what Open will later find.
std::string SetVersion(const std::string& path, int version, const char* sql = "") {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const std::string statements = std::string(sql) + "PRAGMA user_version=" + std::to_string(version) + ";";
  EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  return platform::ReadFileText(path, 1 << 24, nullptr, platform::ZeroBytes::kKeep)->bytes;
}

std::string FutureVersion(const std::string& path) {
  { OpenResult opened = NotesStore::Open(path); }
  // Leaving WAL mode folds the log into the main file and drops the -wal, so the returned bytes
  // are the whole database that Open must keep under the moved name.
  return SetVersion(path, NotesStore::kSchemaVersion + 1, "PRAGMA journal_mode=DELETE;");
}

std::string SomeoneElses(const std::string& path) {
  // The database written by an earlier spoiler is removed first, so SetVersion starts a new file.
  // It holds one unrelated table at version 0, unlike the empty file above, which also has version
  // 0 but no tables.
  platform::os::RemoveFile(path);
  return SetVersion(path, 0, "CREATE TABLE contatos(nome TEXT);");
}

// Runs the fixture once per Damage value listed in INSTANTIATE_TEST_SUITE_P below.
class DamagedFile : public Store, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFile, IsMovedAsideNotDeletedAndAnEmptyOneStarts) {
  platform::os::MakeFolders(dir_.Path() + "perfil");
  // Spoils the file before any Open, so Open meets the bad file first.
  const std::string bytes = GetParam().spoil(Path());
  OpenResult opened = NotesStore::Open(Path());
  EXPECT_EQ(opened.state, OpenState::kMovedAside);
  EXPECT_FALSE(opened.store->ReadOnly());
  // Keeps the last path component. If there were no '/', rfind gives npos and npos + 1 wraps to 0,
  // so the whole string is kept.
  const std::string movedName = opened.movedTo.substr(opened.movedTo.rfind('/') + 1);
  // For the FutureVersion case the name must start "anotacoes-versao-nova-"; for all the others it
  // must start "anotacoes-danificado-".
  EXPECT_TRUE(movedName.starts_with(std::string("anotacoes-") + GetParam().reason + "-")) << movedName;
  EXPECT_TRUE(movedName.ends_with(".sqlite")) << movedName;
  // The message shown to the user has to name the moved file.
  EXPECT_NE(opened.message.find(movedName), std::string::npos) << opened.message;
  // The old bytes are kept whole under the new name.
  const std::optional<platform::FileText> kept =
      platform::ReadFileText(opened.movedTo, 1 << 24, nullptr, platform::ZeroBytes::kKeep);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->bytes, bytes);
  // The new database works, and is said once: the next opening is an ordinary one.
  EXPECT_TRUE(opened.store->NotesOf(Article("1")).empty());
  EXPECT_TRUE(opened.store->AddNote(Article("1"), "depois"));
  // Closes the store first; otherwise the next Open would be a second opener and come back
  // read-only.
  opened.store.reset();
  OpenResult again = NotesStore::Open(Path());
  EXPECT_EQ(again.state, OpenState::kOpened);
  EXPECT_EQ(again.message, "");
  EXPECT_EQ(again.store->NotesOf(Article("1")).size(), 1u);
}

// Each case's name becomes the instance's suffix, e.g.
// Cases/DamagedFile.IsMovedAsideNotDeletedAndAnEmptyOneStarts/Truncated.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedFile,
                         ::testing::Values(Damage{"RandomBytes", RandomBytes, "danificado"},
                                           Damage{"Truncated", Truncated, "danificado"},
                                           Damage{"NotADatabase", NotADatabase, "danificado"},
                                           Damage{"SomeoneElses", SomeoneElses, "danificado"},
                                           Damage{"FutureVersion", FutureVersion, "versao-nova"}),
                         [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

TEST_F(Store, MovingAsideTwiceInOneSecondKeepsBothFiles) {
  platform::os::MakeFolders(dir_.Path() + "perfil");
  // No clock is installed here, so both moves can fall in the same wall-clock second, and the two
  // target names must still differ.
  NotADatabase(Path());
  const std::string first = NotesStore::Open(Path()).movedTo;
  // The first Open left a fresh database at Path(), so the bad file is written again before the
  // second Open.
  NotADatabase(Path());
  const std::string second = NotesStore::Open(Path()).movedTo;
  EXPECT_NE(first, second);
  EXPECT_TRUE(platform::FileExists(first));
  EXPECT_TRUE(platform::FileExists(second));
}

// What the folder of the database holds: each file's name and bytes.
std::map<std::string, std::string> FolderFiles(const test::TempDir& dir) {
  std::map<std::string, std::string> files;
  // Covers every file in "perfil", so moved files and companions show up whatever their names.
  for (const std::string& name : platform::os::FolderNames(dir.Path() + "perfil/")) files[name] = dir.Read("perfil/" + name);
  return files;
}

// A process that dies while moving the database aside: the renames after the first `done` never
// happen. At no point may a "-wal" or "-shm" stay under the database's name once the database has
// left it, or the next start would make a fresh database beside them.
TEST_F(Store, MovingAsideNeverLeavesACompanionBehindItsDatabase) {
  // `done` counts the renames that succeed before the simulated death, from 0 (nothing moved) to 3
  // (the database and both companions moved).
  for (int done = 0; done <= 3; ++done) {
    SCOPED_TRACE("renames done: " + std::to_string(done));
    // Empties the folder of the previous round's files, including those moved under new names.
    for (const auto& [name, bytes] : FolderFiles(dir_)) platform::os::RemoveFile(dir_.Path() + "perfil/" + name);
    // The contents are not SQLite data. MoveAside only renames files, so any distinct bytes will
    // do.
    dir_.Write("perfil/anotacoes.sqlite", "banco");
    dir_.Write("perfil/anotacoes.sqlite-wal", "wal");
    dir_.Write("perfil/anotacoes.sqlite-shm", "shm");
    int renames = 0;
    const std::string target = MoveAside(Path(), "danificado", [&](const std::string& from, const std::string& to) {
      // Every rename after the first `done` fails, as if the process had died.
      if (renames == done) return false;
      ++renames;
      return platform::os::RenameFile(from, to);
    });
    const std::map<std::string, std::string> files = FolderFiles(dir_);
    // With done = 1 or 2, this check passes only if the renames that happened were the
    // companions'. So the database has to be the last of the three names to move.
    if (files.count("anotacoes.sqlite") == 0) {
      EXPECT_EQ(files.count("anotacoes.sqlite-wal"), 0u);
      EXPECT_EQ(files.count("anotacoes.sqlite-shm"), 0u);
    }
    // Nothing is lost, whatever the name it has.
    std::multiset<std::string> contents;
    for (const auto& [name, bytes] : files) contents.insert(bytes);
    // The contents are compared as a multiset, so each of the three must survive once, under
    // whatever name it ends up.
    EXPECT_EQ(contents, (std::multiset<std::string>{"banco", "shm", "wal"}));
    if (done == 3) {
      ASSERT_NE(target, "");
      // With all three moved, the companions end up beside the target under its name plus "-wal"
      // and "-shm".
      EXPECT_EQ(platform::ReadFileText(target + "-wal", 16)->bytes, "wal");
      EXPECT_EQ(platform::ReadFileText(target + "-shm", 16)->bytes, "shm");
    }
  }
}

TEST_F(Store, ADatabaseThatCannotBeMovedAsideKeepsItsCompanions) {
  dir_.Write("perfil/anotacoes.sqlite", "banco");
  dir_.Write("perfil/anotacoes.sqlite-wal", "wal");
  const std::string target = MoveAside(Path(), "danificado", [&](const std::string& from, const std::string& to) {
    // Only the database's own rename fails; any other rename is carried out.
    return from != Path() && platform::os::RenameFile(from, to);
  });
  // An empty target tells the caller nothing was moved aside.
  EXPECT_EQ(target, "");
  // The -wal must end under its old name even though its own rename was allowed. A failed database
  // rename therefore has to leave the companions where they were, or bring them back.
  EXPECT_EQ(FolderFiles(dir_), (std::map<std::string, std::string>{{"anotacoes.sqlite", "banco"},
                                                                    {"anotacoes.sqlite-wal", "wal"}}));
}

TEST_F(Store, ASecondOpenerReadsButNeverWrites) {
  std::unique_ptr<NotesStore> first = OpenOk();
  ASSERT_TRUE(first->AddNote(Article("5"), "direitos fundamentais"));
  ASSERT_TRUE(first->SetMarked(Article("5"), true));

  OpenResult second = NotesStore::Open(Path());
  // While `first` holds the file, another opening of it is read-only and comes with a message for
  // the user.
  EXPECT_EQ(second.state, OpenState::kReadOnly);
  EXPECT_TRUE(second.store->ReadOnly());
  EXPECT_NE(second.message, "");
  EXPECT_EQ(second.store->NotesOf(Article("5")).size(), 1u);
  EXPECT_TRUE(second.store->IsMarked(Article("5")));
  // Every kind of write fails on the read-only store, while reads work as usual.
  EXPECT_FALSE(second.store->AddNote(Article("5"), "perdida"));
  EXPECT_FALSE(second.store->ToggleMark(Article("5")));
  EXPECT_FALSE(second.store->AddHighlight(Article("5"), "direitos", "", ""));
  // What the first writes later, the second sees.
  ASSERT_TRUE(first->AddNote(Article("5"), "segunda nota"));
  // The reader sees the writer's later note without being reopened.
  EXPECT_EQ(second.store->NotesOf(Article("5")).size(), 2u);

  // Once the first is gone, the next opener writes.
  first.reset();
  second.store.reset();
  std::unique_ptr<NotesStore> third = OpenOk();
  EXPECT_TRUE(third->AddNote(Article("5"), "terceira"));
  // After two connections have shared the file, SQLite's own check reports it undamaged.
  EXPECT_EQ(Query(Path(), "PRAGMA integrity_check"), "ok");
}

TEST_F(Store, TheLockTellsWhetherAnotherOpeningWritesAndIsLetGo) {
  EXPECT_FALSE(NotesStore::HeldByAnother(Path())) << "nothing opened yet";
  std::unique_ptr<NotesStore> writer = OpenOk();
  EXPECT_TRUE(NotesStore::HeldByAnother(Path()));
  OpenResult reader = NotesStore::Open(Path());
  ASSERT_EQ(reader.state, OpenState::kReadOnly);
  // The read-only opening leaves the writer's lock as it was.
  EXPECT_TRUE(NotesStore::HeldByAnother(Path()));
  writer.reset();
  // The reader is still open here, yet the lock is free, so only a writing opening holds it.
  EXPECT_FALSE(NotesStore::HeldByAnother(Path()));
  // Trying the lock keeps nothing: the next opener writes.
  EXPECT_FALSE(NotesStore::Open(Path()).store->ReadOnly());
}

#ifndef _WIN32
TEST_F(Store, TwoReadersTakingTurnsLoseNoWrite) {
  // Two processes open, write and close the database over and over; whichever is second waits
  // for the first to let go.
  constexpr int kWrites = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < 2; ++p) {
    // Each child is a separate process, so each gets its own connection and its own lock attempt
    // on the same file.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int written = 0;
      // At most 4000 openings per child. An opening only costs a 2 ms sleep when it came back
      // read-only.
      for (int attempt = 0; attempt < 4000 && written < kWrites; ++attempt) {
        OpenResult opened = NotesStore::Open(Path());
        // The store is dropped at the end of each pass, which lets the other child become the
        // writer.
        if (opened.store->ReadOnly()) {
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
          continue;
        }
        const std::string text = "processo " + std::to_string(p) + " nota " + std::to_string(written);
        // A note counts only when AddNote reports success, so `written` reaches kWrites only after
        // 25 real writes.
        if (opened.store->AddNote(Article("121"), text)) ++written;
      }
      ::_exit(written == kWrites ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::unique_ptr<NotesStore> store = OpenOk();
  std::set<std::string> texts;
  for (const Note& note : store->NotesOf(Article("121"))) texts.insert(note.text);
  // Each text names its process and index, so 2 × 25 = 50 distinct texts prove that no write was
  // lost or doubled.
  EXPECT_EQ(texts.size(), 2u * kWrites);
  // "nota 24" is the last of process 1's writes (index kWrites - 1).
  EXPECT_EQ(texts.count("processo 1 nota 24"), 1u);
  EXPECT_EQ(Query(Path(), "PRAGMA integrity_check"), "ok");
}
#endif

TEST_F(Store, MarksToggleAndListNewestFirstWithAFilter) {
  std::unique_ptr<NotesStore> store = OpenOk();
  // The label is taken from the title, "Art. 121-A - Feminicídio" giving "121-A", and the title is
  // kept for the mark list.
  const ArticleRef feminicidio = ArticleRef::FromTitle(kPenal, "Art. 121-A - Feminicídio");
  ASSERT_EQ(feminicidio.label, "121-A");
  // ToggleMark answers with the new state: true here, after marking; false further down, after
  // unmarking.
  EXPECT_EQ(store->ToggleMark(feminicidio), true);
  EXPECT_EQ(store->ToggleMark(Article("155")), true);
  EXPECT_EQ(store->ToggleMark(Article("5", CodeRef{"cf", "Constituição Federal"})), true);
  // "art. 121-a" finds the mark made through "121-A", so labels are normalised before lookup.
  EXPECT_TRUE(store->IsMarked(Article("art. 121-a")));
  EXPECT_FALSE(store->IsMarked(Article("121")));

  // Newest first. The clock gives each toggle a later stamp, so the cf Art. 5, toggled last, comes
  // first and 121-A, toggled first, comes last.
  std::vector<MarkEntry> marks = store->ListMarks();
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0].article.label, "5");
  EXPECT_EQ(marks[2].article.label, "121-A");
  EXPECT_EQ(marks[2].article.title, "Art. 121-A - Feminicídio");
  EXPECT_GT(marks[0].markedAt, marks[1].markedAt);

  // The filter matches the title without accents or case.
  marks = store->ListMarks("FEMINICIDIO");
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].article.label, "121-A");
  // "codigo penal" matches the two marks under the Código Penal through the law's name; "art. 155"
  // matches through the label.
  EXPECT_EQ(store->ListMarks("codigo penal").size(), 2u);
  EXPECT_EQ(store->ListMarks("art. 155").size(), 1u);

  EXPECT_EQ(store->ToggleMark(feminicidio), false);
  EXPECT_FALSE(store->IsMarked(feminicidio));
  EXPECT_EQ(store->ListMarks().size(), 2u);
  // No article row is left behind with nothing on it.
  EXPECT_EQ(Query(Path(), "SELECT count(*) FROM article"), "2");
}

TEST_F(Store, ACodeAddedAgainFindsItsNotesByItsLawOrItsBaseName) {
  std::unique_ptr<NotesStore> store = OpenOk();
  ASSERT_TRUE(store->SetMarked(Article("121"), true));
  ASSERT_TRUE(store->AddNote(Article("121"), "nota"));
  // Another base name, the same law under a longer name.
  const ArticleRef renamed = Article("121", CodeRef{"penal-2025", "CÓDIGO PENAL (atualizado até 2025)"});
  EXPECT_TRUE(store->IsMarked(renamed));
  EXPECT_EQ(store->NotesOf(renamed).size(), 1u);
  // The same base name under a new name.
  EXPECT_TRUE(store->IsMarked(Article("121", CodeRef{"cp", "Decreto-Lei nº 2.848"})));
  // Another law with another base name is another article.
  EXPECT_FALSE(store->IsMarked(Article("121", CodeRef{"cc", "Código Civil"})));
  // Unmarking through the new name unmarks it everywhere.
  EXPECT_EQ(store->ToggleMark(renamed), false);
  EXPECT_FALSE(store->IsMarked(Article("121")));
}

TEST_F(Store, NotesAreAddedChangedDeletedAndSearchedWithoutAccents) {
  std::unique_ptr<NotesStore> store = OpenOk();
  const std::optional<std::int64_t> first = store->AddNote(Article("59"), "Ver Súmula 231 do STJ");
  const std::optional<std::int64_t> second = store->AddNote(Article("59"), "Atenuante não reduz abaixo do mínimo");
  ASSERT_TRUE(first && second);
  std::vector<Note> notes = store->NotesOf(Article("59"));
  ASSERT_EQ(notes.size(), 2u);
  // Notes come back oldest first: the first one added is at index 0.
  EXPECT_EQ(notes[0].id, *first);
  // A new note's updated stamp equals its created stamp; the update below moves only updated, one
  // clock step later.
  EXPECT_EQ(notes[0].created, notes[0].updated);

  ASSERT_TRUE(store->UpdateNote(*first, "Ver Súmula 231 do STJ e Tema 158 do STF"));
  notes = store->NotesOf(Article("59"));
  EXPECT_EQ(notes[0].text, "Ver Súmula 231 do STJ e Tema 158 do STF");
  EXPECT_GT(notes[0].updated, notes[0].created);

  // "SUMULA" matches "Súmula" with case and accents folded. Only the first note's text contains
  // the word.
  std::vector<NoteHit> hits = store->SearchNotes("SUMULA");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].note.id, *first);
  EXPECT_EQ(hits[0].article.code.law, "Código Penal");
  EXPECT_EQ(store->SearchNotes("minimo").size(), 1u);
  // The doubled space collapses and "nao" matches "não", so folding applies to the query as well
  // as to the text.
  EXPECT_EQ(store->SearchNotes("nao  reduz").size(), 1u);
  EXPECT_EQ(store->SearchNotes("ADI").size(), 0u);
  // An empty query finds nothing rather than everything.
  EXPECT_EQ(store->SearchNotes("").size(), 0u);

  // Nothing blank, nothing that is not UTF-8, nothing on no article, nothing on an unknown note.
  EXPECT_FALSE(store->AddNote(Article("59"), " \n "));
  // 0xFA on its own is not valid UTF-8, so the whole note is refused.
  EXPECT_FALSE(store->AddNote(Article("59"), "S\xFAmula"));
  EXPECT_FALSE(store->AddNote(Article("Preâmbulo"), "nota"));
  // One byte over the limit is refused.
  EXPECT_FALSE(store->AddNote(Article("59"), std::string(NotesStore::kMaxNoteBytes + 1, 'x')));
  // Ids past the last one given do not exist, so update and delete both report failure.
  EXPECT_FALSE(store->UpdateNote(*second + 100, "nota"));
  EXPECT_FALSE(store->DeleteNote(*second + 100));

  ASSERT_TRUE(store->DeleteNote(*first));
  ASSERT_TRUE(store->DeleteNote(*second));
  EXPECT_TRUE(store->NotesOf(Article("59")).empty());
  // Deleting an article's last note also removes its article row.
  EXPECT_EQ(Query(Path(), "SELECT count(*) FROM article"), "0");
}

TEST_F(Store, HighlightsAreKeptOnceAndRemoved) {
  std::unique_ptr<NotesStore> store = OpenOk();
  // The quote has surrounding and doubled whitespace, including a newline.
  const std::optional<std::int64_t> id =
      store->AddHighlight(Article("121"), " reclusão,  de seis\na vinte anos ", "Pena - ", ".");
  ASSERT_TRUE(id);
  // The stored quote is trimmed and its whitespace collapsed, so the same text written plainly is
  // the same highlight and gets the same id, not a second row.
  EXPECT_EQ(store->AddHighlight(Article("121"), "reclusão, de seis a vinte anos", "Pena - ", "."), id);
  std::vector<Highlight> highlights = store->HighlightsOf(Article("121"));
  ASSERT_EQ(highlights.size(), 1u);
  EXPECT_EQ(highlights[0].anchor.quote, "reclusão, de seis a vinte anos");
  EXPECT_FALSE(store->AddHighlight(Article("121"), "   ", "", ""));
  EXPECT_FALSE(store->AddHighlight(Article("121"), std::string(kMaxQuoteBytes + 1, 'a'), "", ""));
  EXPECT_TRUE(store->RemoveHighlight(*id));
  // A second removal of the same id finds nothing.
  EXPECT_FALSE(store->RemoveHighlight(*id));
  EXPECT_TRUE(store->HighlightsOf(Article("121")).empty());
}

TEST_F(Store, CountsForTheTitleLineAndTheTree) {
  std::unique_ptr<NotesStore> store = OpenOk();
  ASSERT_TRUE(store->SetMarked(Article("10"), true));
  ASSERT_TRUE(store->AddNote(Article("10"), "a"));
  ASSERT_TRUE(store->AddNote(Article("10"), "b"));
  ASSERT_TRUE(store->AddHighlight(Article("2"), "palavra", "", ""));
  // This note is under another code, so CountsOfCode(kPenal) must leave it out.
  ASSERT_TRUE(store->AddNote(Article("2", CodeRef{"cf", "Constituição"}), "c"));
  const ArticleState state = store->StateOf(Article("10"));
  EXPECT_TRUE(state.marked);
  EXPECT_EQ(state.notes, 2);
  // The highlight was made on Art. 2, so Art. 10 counts none.
  EXPECT_EQ(state.highlights, 0);
  const auto counts = store->CountsOfCode(kPenal);
  ASSERT_EQ(counts.size(), 2u);
  // Art. 2 comes before Art. 10, which is numeric order; in plain string order "10" would come
  // first.
  EXPECT_EQ(counts[0].first, "2");
  EXPECT_EQ(counts[0].second.highlights, 1);
  EXPECT_EQ(counts[1].first, "10");
  EXPECT_EQ(counts[1].second.notes, 2);
}

TEST_F(Store, AnArticleGoneFromTheLawKeepsItsNotes) {
  std::unique_ptr<NotesStore> store = OpenOk();
  ASSERT_TRUE(store->AddNote(Article("121-A"), "Incluído pela Lei 14.994"));
  ASSERT_TRUE(store->AddNote(Article("122"), "induzimento"));
  // The code's index after an update: 121-A is no more.
  const std::string indexPath = dir_.Write("cp.idx",
                                           "[indice]\r\n1=PARTE ESPECIAL\r\n1-1=Art. 121 - Homicídio simples\r\n"
                                           "1-2=Art. 122 - Induzimento\r\n");
  const platform::IniFile index(indexPath);
  // Header lines such as "1=PARTE ESPECIAL" give no label; only the "Art." entries do.
  const std::unordered_set<std::string> present = LabelsOfIndex(index);
  EXPECT_EQ(present, (std::unordered_set<std::string>{"121", "122"}));
  const std::vector<ArticleRecord> gone = store->GoneArticles(kPenal, present);
  // Art. 122 is still in the index, so only 121-A is reported, with its notes.
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].article.label, "121-A");
  ASSERT_EQ(gone[0].notes.size(), 1u);
  EXPECT_EQ(gone[0].notes[0].text, "Incluído pela Lei 14.994");
  // Reporting an article as gone keeps its notes in the store.
  EXPECT_EQ(store->NotesOf(Article("121-A")).size(), 1u);
}

// A database as the first schema wrote it: articles by their label alone.
constexpr const char* kFirstSchema =
    "CREATE TABLE article(id INTEGER PRIMARY KEY, base TEXT NOT NULL, law TEXT NOT NULL, law_key TEXT NOT NULL,"
    "  label TEXT NOT NULL, title TEXT NOT NULL DEFAULT '', UNIQUE(label, base, law_key));"
    "CREATE INDEX article_by_law ON article(label, law_key);"
    "CREATE TABLE mark(article_id INTEGER PRIMARY KEY REFERENCES article(id) ON DELETE CASCADE,"
    "  created INTEGER NOT NULL);"
    "CREATE TABLE highlight(id INTEGER PRIMARY KEY,"
    "  article_id INTEGER NOT NULL REFERENCES article(id) ON DELETE CASCADE, quote TEXT NOT NULL,"
    "  before TEXT NOT NULL, after TEXT NOT NULL, created INTEGER NOT NULL, UNIQUE(article_id, quote, before, after));"
    "CREATE TABLE note(id INTEGER PRIMARY KEY, article_id INTEGER NOT NULL REFERENCES article(id) ON DELETE CASCADE,"
    "  body TEXT NOT NULL, folded TEXT NOT NULL, created INTEGER NOT NULL, updated INTEGER NOT NULL);"
    "CREATE INDEX note_by_article ON note(article_id);"
    "INSERT INTO article VALUES(7, 'cf', 'Constituição Federal', 'constituicao federal', '54', 'Art. 54');"
    "INSERT INTO article VALUES(8, 'cp', 'Código Penal', 'codigo penal', '121', 'Art. 121');"
    "INSERT INTO mark VALUES(7, 5);"
    "INSERT INTO highlight VALUES(3, 7, 'Deputados e Senadores', '', '', 6);"
    "INSERT INTO note VALUES(4, 7, 'incompatibilidades', 'incompatibilidades', 7, 8);"
    "INSERT INTO note VALUES(5, 8, 'homicídio', 'homicidio', 9, 9);";

// The part name that tells ADCT articles from the body's; ArticleRef::IdentityOf takes it with a
// label.
constexpr std::string_view kAdct = "ATO DAS DISPOSIÇÕES CONSTITUCIONAIS TRANSITÓRIAS";

// A database of the first schema opens, takes the part of every article (the body's, where the
// label led), and keeps every mark, highlight and note on the article it was made on; an article
// of another part with the same label is another article from then on.
TEST_F(Store, TheFirstSchemaGivesEveryArticleItsPartAndNothingMoves) {
  platform::os::MakeFolders(dir_.Path() + "perfil/");
  // Writes the first schema and its rows directly, marked version 1, so Open has to upgrade them.
  SetVersion(Path(), 1, kFirstSchema);
  const CodeRef cf{"cf", "Constituição Federal de 1988"};
  const ArticleRef body54 = ArticleRef::FromLabel(cf, "54");
  // The fourth argument is the part, so this is the ADCT's Art. 54, not the body's.
  const ArticleRef adct54 = ArticleRef::FromLabel(cf, "54", "Art. 54", std::string(kAdct));
  {
    OpenResult opened = NotesStore::Open(Path());
    ASSERT_EQ(opened.state, OpenState::kOpened) << opened.message;
    NotesStore& store = *opened.store;
    // The old rows on article 7 now belong to the body's Art. 54, with their stamps kept; the note
    // reads created 7.
    EXPECT_TRUE(store.IsMarked(body54));
    ASSERT_EQ(store.NotesOf(body54).size(), 1u);
    EXPECT_EQ(store.NotesOf(body54)[0].text, "incompatibilidades");
    EXPECT_EQ(store.NotesOf(body54)[0].created, 7);
    ASSERT_EQ(store.HighlightsOf(body54).size(), 1u);
    EXPECT_EQ(store.NotesOf(Article("121")).size(), 1u);
    // Nothing of the body's shows on the ADCT's Art. 54, nor the other way round.
    EXPECT_FALSE(store.IsMarked(adct54));
    EXPECT_TRUE(store.NotesOf(adct54).empty());
    EXPECT_TRUE(store.HighlightsOf(adct54).empty());
    const std::optional<std::int64_t> added = store.AddNote(adct54, "seringueiros");
    ASSERT_TRUE(added);
    ASSERT_EQ(store.NotesOf(adct54).size(), 1u);
    EXPECT_EQ(store.NotesOf(body54).size(), 1u);
    // StateOf counts each part's Art. 54 separately: one note each.
    EXPECT_EQ(store.StateOf(adct54).notes, 1);
    EXPECT_EQ(store.StateOf(body54).notes, 1);
    EXPECT_TRUE(store.StateOf(body54).marked);
    const auto counts = store.CountsOfCode(cf);
    // The body's Art. 54 and the ADCT's are two entries for the same code. Art. 121 is under the
    // Código Penal, so it is not counted.
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(adct54.ShownLabel(), "ADCT, Art. 54");
    // A note deleted takes its empty article with it, and only it.
    ASSERT_TRUE(store.DeleteNote(*added));
    EXPECT_TRUE(store.NotesOf(adct54).empty());
    EXPECT_EQ(store.NotesOf(body54).size(), 1u);
  }
  // Opening raised the version from 1 to 2.
  EXPECT_EQ(Query(Path(), "PRAGMA user_version"), "2");
  // Both old articles were given the body's empty part.
  EXPECT_EQ(Query(Path(), "SELECT count(*) FROM article WHERE part = ''"), "2");
  // "(no row)" here means the foreign key check found no row pointing at a missing article.
  EXPECT_EQ(Query(Path(), "PRAGMA foreign_key_check"), "(no row)");
  // The rows still hang on their article: removing it takes them along.
  Exec(Path(), "PRAGMA foreign_keys=ON; DELETE FROM article WHERE id = 7;");
  EXPECT_EQ(Query(Path(), "SELECT count(*) FROM note"), "1");
  EXPECT_EQ(Query(Path(), "SELECT count(*) FROM highlight"), "0");
}

// The identities of an index's articles tell the ADCT's from the body's.
TEST_F(Store, AnArticleOfAnotherPartIsGoneOnlyWhenItsPartLacksIt) {
  std::unique_ptr<NotesStore> store = OpenOk();
  const CodeRef cf{"cf", "Constituição Federal de 1988"};
  ASSERT_TRUE(store->AddNote(ArticleRef::FromLabel(cf, "54", "", std::string(kAdct)), "seringueiros"));
  ASSERT_TRUE(store->AddNote(ArticleRef::FromLabel(cf, "55"), "perda do mandato"));
  // Art. 55 exists twice, once in the body and once in the ADCT, with one note each.
  ASSERT_TRUE(store->AddNote(ArticleRef::FromLabel(cf, "55", "", std::string(kAdct)), "sem artigo"));
  const platform::IniFile index(dir_.Write("cf.idx",
                                           "[indice]\r\n1=T\xCDTULO IV\r\n1-1=Art. 54\r\n1-2=Art. 55\r\n1-3=Art. 56\r\n"
                                           "2=ATO DAS DISPOSI\xC7\xD5"
                                           "ES CONSTITUCIONAIS TRANSIT\xD3RIAS\r\n2-1=Art. 54\r\n"));
  // Entries under the index's second section carry that section's part in their identity, as the
  // next line checks.
  const std::unordered_set<std::string> present = LabelsOfIndex(index);
  EXPECT_TRUE(present.contains(ArticleRef::IdentityOf(kAdct, "54")));
  EXPECT_FALSE(present.contains(ArticleRef::IdentityOf(kAdct, "55")));
  // The body's Art. 55 and the ADCT's Art. 54 are in the index; only the ADCT's Art. 55 is not.
  const std::vector<ArticleRecord> gone = store->GoneArticles(cf, present);
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].article.part, kAdct);
  EXPECT_EQ(gone[0].article.label, "55");
}

// Rows whose article is not there, as a file edited by hand may hold them.
constexpr const char* kOrphanRows =
    "INSERT INTO mark(article_id, created) VALUES(999, 1);"
    "INSERT INTO highlight(article_id, quote, before, after, created) VALUES(999, 'órfão', '', '', 1);"
    "INSERT INTO note(article_id, body, folded, created, updated) VALUES(999, 'órfã', 'orfa', 1, 1);";

TEST_F(Store, RowsOfAnArticleThatIsNotThereAreLeftOutOfAnEmptyStore) {
  // Opens and closes a store once so the tables exist for the raw inserts.
  OpenOk().reset();
  // Exec's connection never turns foreign keys on, so these rows are accepted even though article
  // 999 does not exist.
  Exec(Path(), kOrphanRows);
  std::unique_ptr<NotesStore> store = OpenOk();
  EXPECT_TRUE(store->AllArticles().empty());
  // Even with an empty set of present labels, orphan rows are not reported as gone articles.
  EXPECT_TRUE(store->GoneArticles(kPenal, {}).empty());
}

TEST_F(Store, RowsOfAnArticleThatIsNotThereGoToNoOtherArticle) {
  {
    std::unique_ptr<NotesStore> store = OpenOk();
    ASSERT_TRUE(store->AddNote(Article("1"), "minha"));
  }
  Exec(Path(), kOrphanRows);
  std::unique_ptr<NotesStore> store = OpenOk();
  const std::vector<ArticleRecord> records = store->AllArticles();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].article.label, "1");
  // Article 1 has no mark and no highlight; the orphan mark and highlight were not attached to it.
  EXPECT_FALSE(records[0].markedAt);
  EXPECT_TRUE(records[0].highlights.empty());
  ASSERT_EQ(records[0].notes.size(), 1u);
  EXPECT_EQ(records[0].notes[0].text, "minha");
}

// The copy that writes changes the file while the read-only one reads everything stored: what is
// read is the file before the change or after it, never a mix.
TEST_F(Store, EverythingStoredIsReadAsOneStateWhileTheOtherReaderWrites) {
  std::unique_ptr<NotesStore> writer = OpenOk();
  const std::optional<std::int64_t> first = writer->AddNote(Article("1"), "um");
  ASSERT_TRUE(first);
  ASSERT_TRUE(writer->SetMarked(Article("2"), true));
  OpenResult reader = NotesStore::Open(Path());
  ASSERT_EQ(reader.state, OpenState::kReadOnly);

  // Once the reader has read the articles, the writer drops Art. 1 and notes Art. 2.
  struct Between {
    NotesStore* writer;
    std::int64_t dropped;
    bool written = false;
  } between{writer.get(), *first};
  // The hook runs each time the reader's connection starts a statement. With SQLITE_TRACE_STMT,
  // the fourth argument is the statement's SQL text.
  sqlite3_trace_v2(
      StoreAccess::Db(*reader.store), SQLITE_TRACE_STMT,
      [](unsigned, void* context, void*, void* sql) {
        auto& b = *static_cast<Between*>(context);
        // Fires at the first statement that reads the mark table, after the articles have been
        // read.
        if (b.written || std::string_view(static_cast<const char*>(sql)).find("FROM mark") == std::string_view::npos) {
          return 0;
        }
        b.written = true;
        // Deleting Art. 1's only note also removes that article, and Art. 2 gets a note; both
        // changes land in the middle of the reader's AllArticles.
        EXPECT_TRUE(b.writer->DeleteNote(b.dropped));
        EXPECT_TRUE(b.writer->AddNote(Article("2"), "dois"));
        return 0;
      },
      &between);

  const std::vector<ArticleRecord> records = reader.store->AllArticles();
  EXPECT_TRUE(between.written);
  // The reader still sees Art. 1 with "um" and Art. 2 with no note. That holds only if AllArticles
  // reads every table in one read transaction, which WAL keeps at the state it started from.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].article.label, "1");
  ASSERT_EQ(records[0].notes.size(), 1u);
  EXPECT_EQ(records[0].notes[0].text, "um");
  EXPECT_EQ(records[1].article.label, "2");
  EXPECT_TRUE(records[1].markedAt);
  EXPECT_TRUE(records[1].notes.empty());

  // The next read sees the change whole.
  const std::vector<ArticleRecord> after = reader.store->AllArticles();
  // A fresh read starts after the writer's change, so Art. 1 is gone and Art. 2 has its note.
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].article.label, "2");
  ASSERT_EQ(after[0].notes.size(), 1u);
  EXPECT_EQ(after[0].notes[0].text, "dois");
}

TEST(NotesText, FoldingAndLawKeys) {
  // Trims, lowercases, strips accents, and turns runs of spaces and tabs into one space.
  EXPECT_EQ(FoldForSearch("  AÇÃO\tPenal  Pública "), "acao penal publica");
  EXPECT_EQ(FoldForSearch("Ano\xCC\x81"), "ano");  // a decomposed accent
  // Æ is only lowercased, Ø loses its stroke, and ß and × stay as they are.
  EXPECT_EQ(FoldForSearch("ÆØß×"), "æoß×");
  // LawKey keeps the folded name and drops the parenthetical.
  EXPECT_EQ(LawKey("Código Penal (Decreto-Lei nº 2.848/1940)"), "codigo penal");
  // The doubled space collapses and everything after the dash is dropped, so both spellings give
  // the same key as above.
  EXPECT_EQ(LawKey("CÓDIGO  PENAL \xE2\x80\x94 atualizado"), "codigo penal");
  // Milliseconds since the epoch are shown as dd/mm/yyyy hh:mm in UTC; with false as the second
  // argument, only the date part is shown.
  EXPECT_EQ(FormatUtc(0), "01/01/1970 00:00");
  EXPECT_EQ(FormatUtc(1'765'700'000'000, false), "14/12/2025");
}

// Typed the way a person types them, shown the way the law writes them.
TEST(NotesText, ArticleLabelsShownAsTheLawWritesThem) {
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"5", "Art. 5º"},  {"art. 1º-a", "Art. 1º-A"}, {"9", "Art. 9º"},
      {"10", "Art. 10"}, {"121-A", "Art. 121-A"},    {"1.368-C", "Art. 1368-C"},
  };
  for (const auto& c : cases) {
    // Streaming the typed form names the failing case in the test output.
    EXPECT_EQ(ArticleRef::FromLabel(kPenal, c.typed).ShownLabel(), c.shown) << c.typed;
  }
}

}  // namespace
}  // namespace qv::notes
