#include "notes_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <utility>

#include "ansi.h"
#include "article_lookup.h"
#include "dataset.h"
#include "os.h"
#include "profile.h"

namespace qv::notes {

// The lock file beside the database, held by the one copy that writes.
struct LockHolder {
  explicit LockHolder(const std::string& path) : lock(path) {}
  platform::os::FileLock lock;
};

namespace {

// The schema, one step per version: a database of version N gets the steps above N, each in its
// own transaction with the version it reaches. A step is never changed once released; a new
// version adds a step.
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

// How long a write waits for a reader's checkpoint or another connection before it gives up.
constexpr int kBusyMilliseconds = 3000;

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (db != nullptr) sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return stmt_ != nullptr; }
  Statement& Bind(int i, std::string_view text) {
    if (stmt_) sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int i, std::int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, i, value);
    return *this;
  }
  // True while there is a row.
  bool Step() {
    if (!stmt_) return false;
    last_ = sqlite3_step(stmt_);
    return last_ == SQLITE_ROW;
  }
  // Runs a statement that returns no rows; true when it succeeded.
  bool Run() {
    if (!stmt_) return false;
    last_ = sqlite3_step(stmt_);
    return last_ == SQLITE_DONE;
  }
  int Last() const { return last_; }
  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return bytes == nullptr ? std::string()
                            : std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int last_ = SQLITE_OK;
};

// BEGIN IMMEDIATE takes the write lock at once, so a write never fails half-way on a busy
// database; whatever is not committed is rolled back.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) {
    begun_ = db != nullptr && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~Transaction() {
    if (begun_ && !committed_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  bool Begun() const { return begun_; }
  bool Commit() {
    committed_ = begun_ && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    return committed_;
  }

 private:
  sqlite3* db_;
  bool begun_ = false;
  bool committed_ = false;
};

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (!platform::DecodeUtf8(text, i)) return false;
  }
  return true;
}

std::string To1252Lossy(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::optional<char32_t> c = platform::DecodeUtf8(utf8, i);
    if (!c) {
      ++i;
      out += '?';
      continue;
    }
    const std::optional<unsigned char> byte = platform::CodePointTo1252(*c);
    out += byte ? static_cast<char>(*byte) : '?';
  }
  return out;
}

// Latin-1's letters without their accents, in lower case; 0 keeps the character lowered.
constexpr char kLatinBase[] = "aaaaaa\0ceeeeiiii\0nooooo\0ouuuuy\0\0aaaaaa\0ceeeeiiii\0nooooo\0ouuuuy\0y";

char32_t FoldChar(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  if (c >= 0xC0 && c <= 0xFF) {
    const char base = kLatinBase[c - 0xC0];
    if (base != '\0') return static_cast<char32_t>(base);
    return c <= 0xDE && c != 0xD7 ? c + 0x20 : c;
  }
  return c;
}

bool IsBlankPoint(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0xA0;
}

struct CivilTime {
  long long year, month, day, hour, minute, second;
};

// Milliseconds since 1970 to a civil date and time in UTC (the proleptic Gregorian calendar).
CivilTime ToCivil(std::int64_t millis) {
  std::int64_t seconds = millis / 1000;
  if (millis % 1000 < 0) --seconds;
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return CivilTime{
      static_cast<long long>(year),        static_cast<long long>(month),          static_cast<long long>(day),
      static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60)};
}

std::string Stamp(std::int64_t millis) {
  const CivilTime t = ToCivil(millis);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04lld%02lld%02lld-%02lld%02lld%02lld", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buffer;
}

std::int64_t SystemMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string FileName(const std::string& path) {
  std::size_t slash = path.size();
  while (slash > 0 && !platform::os::IsPathSeparator(path[slash - 1])) --slash;
  return path.substr(slash);
}

// Renames the database and its companions to "<stem>-<reason>-<time><ext>": kept for the person
// (or a helper) to look at, never deleted. The new name; empty when the database stayed.
std::string MoveAside(const std::string& path, std::string_view reason) {
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < path.size() - FileName(path).size()) dot = path.size();
  const std::string stem = path.substr(0, dot);
  const std::string ext = path.substr(dot);
  const std::string stamp = Stamp(SystemMillis());
  for (int n = 1; n < 100; ++n) {
    std::string target = stem + "-" + std::string(reason) + "-" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ext;
    bool free = true;
    for (const char* companion : {"", "-wal", "-shm", "-journal"}) {
      if (platform::os::EntryExists(target + companion)) free = false;
    }
    if (!free) continue;
    if (!platform::os::RenameFile(path, target)) return {};
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
      if (platform::os::EntryExists(path + companion)) platform::os::RenameFile(path + companion, target + companion);
    }
    return target;
  }
  return {};
}

enum class Health { kGood, kDamaged, kNewer, kCannotOpen };

bool IsDamageCode(int rc) { return (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB; }

int Version(sqlite3* db, int& rc) {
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

// Opens `path` for writing and brings its schema up to date.
Health OpenWriter(const std::string& path, sqlite3*& db) {
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    return Health::kCannotOpen;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyMilliseconds);
  int rc = SQLITE_OK;
  const int version = Version(db, rc);
  if (version < 0) return IsDamageCode(rc) ? Health::kDamaged : Health::kCannotOpen;
  if (version > NotesStore::kSchemaVersion) return Health::kNewer;
  if (version == 0) {
    // A database of version 0 with tables is someone else's, not an empty one of ours.
    Statement tables(db, "SELECT count(*) FROM sqlite_schema");
    if (!tables.Step()) return IsDamageCode(tables.Last()) ? Health::kDamaged : Health::kCannotOpen;
    if (tables.Int(0) != 0) return Health::kDamaged;
  } else {
    Statement check(db, "PRAGMA quick_check(1)");
    if (!check.Step()) return IsDamageCode(check.Last()) ? Health::kDamaged : Health::kCannotOpen;
    if (check.Text(0) != "ok") return Health::kDamaged;
  }
  {
    Statement wal(db, "PRAGMA journal_mode=WAL");
    if (!wal.Step()) return IsDamageCode(wal.Last()) ? Health::kDamaged : Health::kCannotOpen;
  }
  // In WAL, FULL makes each committed write survive a power cut, not only a crash of the program.
  if (sqlite3_exec(db, "PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Health::kCannotOpen;
  }
  for (const Migration& step : kMigrations) {
    if (step.toVersion <= version) continue;
    Transaction transaction(db);
    if (!transaction.Begun()) return Health::kCannotOpen;
    const std::string sql = std::string(step.sql) + "PRAGMA user_version=" + std::to_string(step.toVersion) + ";";
    rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return IsDamageCode(rc) ? Health::kDamaged : Health::kCannotOpen;
    if (!transaction.Commit()) return Health::kCannotOpen;
  }
  return Health::kGood;
}

Health OpenReader(const std::string& path, sqlite3*& db) {
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return Health::kCannotOpen;
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyMilliseconds);
  int rc = SQLITE_OK;
  const int version = Version(db, rc);
  if (version < 0) return IsDamageCode(rc) ? Health::kDamaged : Health::kCannotOpen;
  if (version > NotesStore::kSchemaVersion) return Health::kNewer;
  // The writer makes the schema; until it has, there is nothing to read.
  if (version < NotesStore::kSchemaVersion) return Health::kCannotOpen;
  return Health::kGood;
}

void Close(sqlite3*& db) {
  if (db != nullptr) sqlite3_close_v2(db);
  db = nullptr;
}

// The WHERE of the articles a reference stands for: its label, and its base name or its law.
constexpr const char* kSameArticle = "a.label = ?1 AND (a.base = ?2 OR (?3 <> '' AND a.law_key = ?3))";

void BindArticle(Statement& statement, const ArticleRef& article) {
  statement.Bind(1, article.label).Bind(2, article.code.base).Bind(3, LawKey(article.code.law));
}

ArticleRef RefFromRow(const Statement& row, int first) {
  ArticleRef ref;
  ref.code.base = row.Text(first);
  ref.code.law = row.Text(first + 1);
  ref.label = row.Text(first + 2);
  ref.title = row.Text(first + 3);
  return ref;
}

// The article's number, then its suffix: "2" before "10" before "10-A".
bool LabelBefore(const std::string& a, const std::string& b) {
  const auto number = [](const std::string& label) {
    std::size_t n = 0;
    while (n < label.size() && label[n] >= '0' && label[n] <= '9') ++n;
    return n;
  };
  const std::size_t na = number(a);
  const std::size_t nb = number(b);
  if (na != nb) return na < nb;
  return a < b;
}

std::vector<std::int64_t> ArticleIds(sqlite3* db, const ArticleRef& article) {
  std::vector<std::int64_t> ids;
  Statement find(db, (std::string("SELECT a.id FROM article a WHERE ") + kSameArticle).c_str());
  BindArticle(find, article);
  while (find.Step()) ids.push_back(find.Int(0));
  return ids;
}

// The id of the article's row under its own base name and law, made when missing; its law and
// title brought up to what the reader shows now. 0 on failure. Inside a transaction.
std::int64_t EnsureArticle(sqlite3* db, const ArticleRef& article) {
  const std::string lawKey = LawKey(article.code.law);
  Statement find(db, "SELECT id FROM article WHERE label = ?1 AND base = ?2 AND law_key = ?3");
  find.Bind(1, article.label).Bind(2, article.code.base).Bind(3, lawKey);
  if (find.Step()) {
    const std::int64_t id = find.Int(0);
    Statement update(db, "UPDATE article SET law = ?2, title = CASE WHEN ?3 = '' THEN title ELSE ?3 END WHERE id = ?1");
    update.Bind(1, id).Bind(2, article.code.law).Bind(3, article.title);
    return update.Run() ? id : 0;
  }
  Statement insert(db, "INSERT INTO article(base, law, law_key, label, title) VALUES(?1, ?2, ?3, ?4, ?5)");
  insert.Bind(1, article.code.base)
      .Bind(2, article.code.law)
      .Bind(3, lawKey)
      .Bind(4, article.label)
      .Bind(5, article.title);
  return insert.Run() ? sqlite3_last_insert_rowid(db) : 0;
}

// Drops article rows left with nothing on them.
bool DropEmptyArticles(sqlite3* db, const std::vector<std::int64_t>& ids) {
  for (std::int64_t id : ids) {
    Statement drop(db,
                   "DELETE FROM article WHERE id = ?1 AND NOT EXISTS(SELECT 1 FROM mark WHERE article_id = ?1) AND "
                   "NOT EXISTS(SELECT 1 FROM highlight WHERE article_id = ?1) AND "
                   "NOT EXISTS(SELECT 1 FROM note WHERE article_id = ?1)");
    drop.Bind(1, id);
    if (!drop.Run()) return false;
  }
  return true;
}

std::int64_t ArticleOfRow(sqlite3* db, const char* sql, std::int64_t id) {
  Statement find(db, sql);
  find.Bind(1, id);
  return find.Step() ? find.Int(0) : 0;
}

bool ValidText(std::string_view text, std::size_t limit) { return text.size() <= limit && IsUtf8(text); }

bool ValidRef(const ArticleRef& article) {
  return article.Valid() && IsUtf8(article.code.base) && IsUtf8(article.code.law) && IsUtf8(article.title) &&
         article.code.base.size() <= 1024 && article.code.law.size() <= 4096 && article.title.size() <= 4096;
}

bool BlankOnly(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

}  // namespace

std::string ArticleRef::ShownLabel() const {
  std::size_t digits = 0;
  while (digits < label.size() && label[digits] >= '0' && label[digits] <= '9') ++digits;
  if (digits != 1 || label[0] == '0') return "Art. " + label;
  return "Art. " + label.substr(0, 1) + "\xC2\xBA" + label.substr(1);  // U+00BA
}

std::string FormatUtc(std::int64_t millis, bool withHour) {
  const CivilTime t = ToCivil(millis);
  char buffer[64];
  if (withHour) {
    std::snprintf(buffer, sizeof buffer, "%02lld/%02lld/%04lld %02lld:%02lld", t.day, t.month, t.year, t.hour,
                  t.minute);
  } else {
    std::snprintf(buffer, sizeof buffer, "%02lld/%02lld/%04lld", t.day, t.month, t.year);
  }
  return buffer;
}

std::string FoldForSearch(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  bool blank = false;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::optional<char32_t> decoded = platform::DecodeUtf8(utf8, i);
    if (!decoded) {
      ++i;
      continue;
    }
    const char32_t c = *decoded;
    if (c >= 0x300 && c <= 0x36F) continue;  // a combining accent of decomposed text
    if (IsBlankPoint(c)) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    platform::AppendUtf8(out, FoldChar(c));
  }
  return out;
}

std::string LawKey(std::string_view law) {
  std::size_t end = law.size();
  for (std::string_view mark : {std::string_view(" ("), std::string_view(" \xE2\x80\x94")}) {
    const std::size_t at = law.find(mark);
    if (at != std::string_view::npos && at > 0) end = std::min(end, at);
  }
  return FoldForSearch(law.substr(0, end));
}

ArticleRef ArticleRef::FromTitle(CodeRef code, std::string_view title) {
  ArticleRef ref;
  ref.code = std::move(code);
  ref.label = datasets::NormalizeTitleArticle(To1252Lossy(title));
  ref.title = std::string(title);
  return ref;
}

ArticleRef ArticleRef::FromLabel(CodeRef code, std::string_view typed, std::string title) {
  ArticleRef ref;
  ref.code = std::move(code);
  ref.label = datasets::NormalizeTypedArticle(To1252Lossy(typed));
  ref.title = std::move(title);
  return ref;
}

std::unordered_set<std::string> LabelsOfIndex(const platform::IniFile& index) {
  std::unordered_set<std::string> labels;
  for (const platform::IniFile::Entry& entry : index.Entries("indice").entries) {
    if (entry.shadowed || entry.value.empty() || !datasets::IsTopicKey(entry.key)) continue;
    std::string label = datasets::NormalizeTitleArticle(entry.value);
    if (!label.empty()) labels.insert(std::move(label));
  }
  return labels;
}

std::vector<Placement> PlaceHighlights(std::string_view text, const std::vector<Highlight>& highlights) {
  std::vector<StoredAnchor> anchors;
  anchors.reserve(highlights.size());
  for (const Highlight& highlight : highlights) anchors.push_back(StoredAnchor{highlight.id, &highlight.anchor});
  return PlaceAnchors(text, anchors);
}

OpenResult NotesStore::Open(const std::string& path) {
  OpenResult result;
  result.store.reset(new NotesStore());
  NotesStore& store = *result.store;
  store.path_ = path;
  const std::string name = FileName(path);
  const std::string folder = path.substr(0, path.size() - name.size());
  if (!folder.empty()) platform::os::MakeFolders(folder);
  const std::string unavailable = "As anotações não puderam ser abertas (" + path +
                                  "); o que for marcado, grifado ou anotado agora não será guardado.";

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

NotesStore::~NotesStore() { Close(db_); }

std::int64_t NotesStore::Now() const { return now_ ? now_() : SystemMillis(); }

bool NotesStore::IsMarked(const ArticleRef& article) const {
  Statement find(
      db_, (std::string("SELECT 1 FROM mark m JOIN article a ON a.id = m.article_id WHERE ") + kSameArticle).c_str());
  BindArticle(find, article);
  return find.Step();
}

bool NotesStore::SetMarked(const ArticleRef& article, bool marked) {
  if (readOnly_ || !ValidRef(article)) return false;
  Transaction transaction(db_);
  if (!transaction.Begun()) return false;
  const std::vector<std::int64_t> ids = ArticleIds(db_, article);
  if (marked) {
    if (!IsMarked(article)) {
      const std::int64_t id = EnsureArticle(db_, article);
      Statement insert(db_, "INSERT INTO mark(article_id, created) VALUES(?1, ?2)");
      insert.Bind(1, id).Bind(2, Now());
      if (id == 0 || !insert.Run()) return false;
    }
  } else {
    for (std::int64_t id : ids) {
      Statement drop(db_, "DELETE FROM mark WHERE article_id = ?1");
      drop.Bind(1, id);
      if (!drop.Run()) return false;
    }
    if (!DropEmptyArticles(db_, ids)) return false;
  }
  return transaction.Commit();
}

std::optional<bool> NotesStore::ToggleMark(const ArticleRef& article) {
  const bool marked = !IsMarked(article);
  if (!SetMarked(article, marked)) return std::nullopt;
  return marked;
}

std::vector<MarkEntry> NotesStore::ListMarks(std::string_view filter) const {
  std::vector<MarkEntry> marks;
  const std::string wanted = FoldForSearch(filter);
  Statement list(db_,
                 "SELECT a.base, a.law, a.label, a.title, m.created FROM mark m JOIN article a ON a.id = m.article_id "
                 "ORDER BY m.created DESC, m.rowid DESC");
  while (list.Step()) {
    MarkEntry entry{RefFromRow(list, 0), list.Int(4)};
    if (!wanted.empty()) {
      const std::string haystack =
          FoldForSearch(entry.article.code.law + " " + entry.article.ShownLabel() + " " + entry.article.title);
      if (haystack.find(wanted) == std::string::npos) continue;
    }
    marks.push_back(std::move(entry));
  }
  return marks;
}

std::optional<std::int64_t> NotesStore::AddHighlight(const ArticleRef& article, const HighlightAnchor& given) {
  if (readOnly_ || !ValidRef(article)) return std::nullopt;
  const HighlightAnchor anchor = NormalizeAnchor(given.quote, given.before, given.after);
  if (anchor.quote.empty() || !IsUtf8(anchor.quote) || !IsUtf8(anchor.before) || !IsUtf8(anchor.after)) {
    return std::nullopt;
  }
  Transaction transaction(db_);
  if (!transaction.Begun()) return std::nullopt;
  const std::int64_t articleId = EnsureArticle(db_, article);
  if (articleId == 0) return std::nullopt;
  Statement insert(db_,
                   "INSERT INTO highlight(article_id, quote, before, after, created) VALUES(?1, ?2, ?3, ?4, ?5) "
                   "ON CONFLICT DO NOTHING");
  insert.Bind(1, articleId).Bind(2, anchor.quote).Bind(3, anchor.before).Bind(4, anchor.after).Bind(5, Now());
  if (!insert.Run()) return std::nullopt;
  Statement find(db_, "SELECT id FROM highlight WHERE article_id = ?1 AND quote = ?2 AND before = ?3 AND after = ?4");
  find.Bind(1, articleId).Bind(2, anchor.quote).Bind(3, anchor.before).Bind(4, anchor.after);
  if (!find.Step()) return std::nullopt;
  const std::int64_t id = find.Int(0);
  if (!transaction.Commit()) return std::nullopt;
  return id;
}

std::optional<std::int64_t> NotesStore::AddHighlight(const ArticleRef& article, std::string_view quote,
                                                     std::string_view before, std::string_view after) {
  return AddHighlight(article, HighlightAnchor{std::string(quote), std::string(before), std::string(after)});
}

// Deletes one highlight or note and the article row it leaves empty, in one transaction.
bool NotesStore::DeleteRow(const char* findArticle, const char* drop, std::int64_t id) {
  if (readOnly_) return false;
  Transaction transaction(db_);
  if (!transaction.Begun()) return false;
  const std::int64_t articleId = ArticleOfRow(db_, findArticle, id);
  if (articleId == 0) return false;
  Statement deletion(db_, drop);
  deletion.Bind(1, id);
  if (!deletion.Run() || !DropEmptyArticles(db_, {articleId})) return false;
  return transaction.Commit();
}

bool NotesStore::RemoveHighlight(std::int64_t id) {
  return DeleteRow("SELECT article_id FROM highlight WHERE id = ?1", "DELETE FROM highlight WHERE id = ?1", id);
}

std::vector<Highlight> NotesStore::HighlightsOf(const ArticleRef& article) const {
  std::vector<Highlight> highlights;
  Statement list(db_, (std::string("SELECT h.id, h.quote, h.before, h.after, h.created FROM highlight h JOIN article a "
                                   "ON a.id = h.article_id WHERE ") +
                       kSameArticle + " ORDER BY h.created, h.id")
                          .c_str());
  BindArticle(list, article);
  while (list.Step()) {
    highlights.push_back(
        Highlight{list.Int(0), HighlightAnchor{list.Text(1), list.Text(2), list.Text(3)}, list.Int(4)});
  }
  return highlights;
}

std::optional<std::int64_t> NotesStore::AddNote(const ArticleRef& article, std::string_view text) {
  if (readOnly_ || !ValidRef(article) || BlankOnly(text) || !ValidText(text, kMaxNoteBytes)) return std::nullopt;
  Transaction transaction(db_);
  if (!transaction.Begun()) return std::nullopt;
  const std::int64_t articleId = EnsureArticle(db_, article);
  if (articleId == 0) return std::nullopt;
  const std::int64_t now = Now();
  Statement insert(db_, "INSERT INTO note(article_id, body, folded, created, updated) VALUES(?1, ?2, ?3, ?4, ?4)");
  insert.Bind(1, articleId).Bind(2, text).Bind(3, FoldForSearch(text)).Bind(4, now);
  if (!insert.Run()) return std::nullopt;
  const std::int64_t id = sqlite3_last_insert_rowid(db_);
  if (!transaction.Commit()) return std::nullopt;
  return id;
}

bool NotesStore::UpdateNote(std::int64_t id, std::string_view text) {
  if (readOnly_ || BlankOnly(text) || !ValidText(text, kMaxNoteBytes)) return false;
  Transaction transaction(db_);
  if (!transaction.Begun()) return false;
  Statement update(db_, "UPDATE note SET body = ?2, folded = ?3, updated = ?4 WHERE id = ?1");
  update.Bind(1, id).Bind(2, text).Bind(3, FoldForSearch(text)).Bind(4, Now());
  if (!update.Run() || sqlite3_changes(db_) != 1) return false;
  return transaction.Commit();
}

bool NotesStore::DeleteNote(std::int64_t id) {
  return DeleteRow("SELECT article_id FROM note WHERE id = ?1", "DELETE FROM note WHERE id = ?1", id);
}

std::vector<Note> NotesStore::NotesOf(const ArticleRef& article) const {
  std::vector<Note> notes;
  Statement list(db_, (std::string("SELECT n.id, n.body, n.created, n.updated FROM note n JOIN article a ON a.id = "
                                   "n.article_id WHERE ") +
                       kSameArticle + " ORDER BY n.created, n.id")
                          .c_str());
  BindArticle(list, article);
  while (list.Step()) notes.push_back(Note{list.Int(0), list.Text(1), list.Int(2), list.Int(3)});
  return notes;
}

std::vector<NoteHit> NotesStore::SearchNotes(std::string_view word) const {
  std::vector<NoteHit> hits;
  const std::string wanted = FoldForSearch(word);
  if (wanted.empty()) return hits;
  Statement list(
      db_,
      "SELECT a.base, a.law, a.label, a.title, n.id, n.body, n.created, n.updated FROM note n JOIN article a "
      "ON a.id = n.article_id WHERE instr(n.folded, ?1) > 0 ORDER BY n.updated DESC, n.id DESC");
  list.Bind(1, wanted);
  while (list.Step()) {
    hits.push_back(NoteHit{RefFromRow(list, 0), Note{list.Int(4), list.Text(5), list.Int(6), list.Int(7)}});
  }
  return hits;
}

ArticleState NotesStore::StateOf(const ArticleRef& article) const {
  ArticleState state;
  Statement count(db_, (std::string("SELECT (SELECT count(*) FROM mark WHERE article_id = a.id), (SELECT count(*) FROM "
                                    "highlight WHERE article_id = a.id), (SELECT count(*) FROM note WHERE article_id = "
                                    "a.id) FROM article a WHERE ") +
                        kSameArticle)
                           .c_str());
  BindArticle(count, article);
  while (count.Step()) {
    state.marked = state.marked || count.Int(0) > 0;
    state.highlights += static_cast<int>(count.Int(1));
    state.notes += static_cast<int>(count.Int(2));
  }
  return state;
}

std::vector<std::pair<std::string, ArticleState>> NotesStore::CountsOfCode(const CodeRef& code) const {
  std::map<std::string, ArticleState> byLabel;
  Statement count(db_,
                  "SELECT a.label, (SELECT count(*) FROM mark WHERE article_id = a.id), (SELECT count(*) FROM "
                  "highlight WHERE article_id = a.id), (SELECT count(*) FROM note WHERE article_id = a.id) FROM "
                  "article a WHERE a.base = ?1 OR (?2 <> '' AND a.law_key = ?2)");
  count.Bind(1, code.base).Bind(2, LawKey(code.law));
  while (count.Step()) {
    ArticleState& state = byLabel[count.Text(0)];
    state.marked = state.marked || count.Int(1) > 0;
    state.highlights += static_cast<int>(count.Int(2));
    state.notes += static_cast<int>(count.Int(3));
  }
  std::vector<std::pair<std::string, ArticleState>> counts(byLabel.begin(), byLabel.end());
  std::sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return LabelBefore(a.first, b.first); });
  return counts;
}

std::vector<ArticleRecord> NotesStore::AllArticles() const {
  std::vector<ArticleRecord> records;
  std::map<std::int64_t, std::size_t> at;
  Statement articles(db_, "SELECT a.base, a.law, a.label, a.title, a.id, a.law_key FROM article a");
  std::vector<std::pair<std::string, std::int64_t>> keys;
  while (articles.Step()) {
    at[articles.Int(4)] = records.size();
    records.push_back(ArticleRecord{RefFromRow(articles, 0), std::nullopt, {}, {}});
    keys.emplace_back(articles.Text(5), articles.Int(4));
  }
  Statement marks(db_, "SELECT article_id, created FROM mark");
  while (marks.Step()) records[at[marks.Int(0)]].markedAt = marks.Int(1);
  Statement highlights(db_, "SELECT article_id, id, quote, before, after, created FROM highlight ORDER BY created, id");
  while (highlights.Step()) {
    records[at[highlights.Int(0)]].highlights.push_back(
        Highlight{highlights.Int(1), HighlightAnchor{highlights.Text(2), highlights.Text(3), highlights.Text(4)},
                  highlights.Int(5)});
  }
  Statement notes(db_, "SELECT article_id, id, body, created, updated FROM note ORDER BY created, id");
  while (notes.Step()) {
    records[at[notes.Int(0)]].notes.push_back(Note{notes.Int(1), notes.Text(2), notes.Int(3), notes.Int(4)});
  }
  std::sort(records.begin(), records.end(), [](const ArticleRecord& a, const ArticleRecord& b) {
    const std::string lawA = LawKey(a.article.code.law);
    const std::string lawB = LawKey(b.article.code.law);
    if (lawA != lawB) return lawA < lawB;
    if (a.article.code.base != b.article.code.base) return a.article.code.base < b.article.code.base;
    return LabelBefore(a.article.label, b.article.label);
  });
  return records;
}

std::vector<ArticleRecord> NotesStore::GoneArticles(const CodeRef& code,
                                                    const std::unordered_set<std::string>& present) const {
  std::vector<ArticleRecord> gone;
  const std::string lawKey = LawKey(code.law);
  for (ArticleRecord& record : AllArticles()) {
    const bool ofCode =
        record.article.code.base == code.base || (!lawKey.empty() && LawKey(record.article.code.law) == lawKey);
    if (ofCode && present.count(record.article.label) == 0) gone.push_back(std::move(record));
  }
  return gone;
}

std::optional<NotesStore::MergeCounts> NotesStore::Merge(const std::vector<ArticleRecord>& records) {
  if (readOnly_) return std::nullopt;
  MergeCounts counts;
  Transaction transaction(db_);
  if (!transaction.Begun()) return std::nullopt;
  for (const ArticleRecord& record : records) {
    if (!ValidRef(record.article)) return std::nullopt;
    const std::int64_t articleId = EnsureArticle(db_, record.article);
    if (articleId == 0) return std::nullopt;
    const std::vector<std::int64_t> ids = ArticleIds(db_, record.article);
    if (record.markedAt) {
      bool marked = false;
      for (std::int64_t id : ids) {
        Statement has(db_, "SELECT 1 FROM mark WHERE article_id = ?1");
        has.Bind(1, id);
        if (!has.Step()) continue;
        marked = true;
        Statement update(db_, "UPDATE mark SET created = min(created, ?2) WHERE article_id = ?1");
        update.Bind(1, id).Bind(2, *record.markedAt);
        if (!update.Run()) return std::nullopt;
      }
      if (!marked) {
        Statement insert(db_, "INSERT INTO mark(article_id, created) VALUES(?1, ?2)");
        insert.Bind(1, articleId).Bind(2, *record.markedAt);
        if (!insert.Run()) return std::nullopt;
        ++counts.marks;
      }
    }
    for (const Highlight& highlight : record.highlights) {
      const HighlightAnchor anchor =
          NormalizeAnchor(highlight.anchor.quote, highlight.anchor.before, highlight.anchor.after);
      if (anchor.quote.empty() || !IsUtf8(anchor.quote) || !IsUtf8(anchor.before) || !IsUtf8(anchor.after)) {
        return std::nullopt;
      }
      bool present = false;
      for (std::int64_t id : ids) {
        Statement has(db_,
                      "SELECT 1 FROM highlight WHERE article_id = ?1 AND quote = ?2 AND before = ?3 AND after = ?4");
        has.Bind(1, id).Bind(2, anchor.quote).Bind(3, anchor.before).Bind(4, anchor.after);
        present = present || has.Step();
      }
      if (present) continue;
      Statement insert(db_,
                       "INSERT INTO highlight(article_id, quote, before, after, created) VALUES(?1, ?2, ?3, ?4, ?5)");
      insert.Bind(1, articleId)
          .Bind(2, anchor.quote)
          .Bind(3, anchor.before)
          .Bind(4, anchor.after)
          .Bind(5, highlight.created);
      if (!insert.Run()) return std::nullopt;
      ++counts.highlights;
    }
    for (const Note& note : record.notes) {
      if (BlankOnly(note.text) || !ValidText(note.text, kMaxNoteBytes)) return std::nullopt;
      bool present = false;
      for (std::int64_t id : ids) {
        Statement has(db_, "SELECT 1 FROM note WHERE article_id = ?1 AND body = ?2 AND created = ?3");
        has.Bind(1, id).Bind(2, note.text).Bind(3, note.created);
        present = present || has.Step();
      }
      if (present) continue;
      Statement insert(db_, "INSERT INTO note(article_id, body, folded, created, updated) VALUES(?1, ?2, ?3, ?4, ?5)");
      insert.Bind(1, articleId)
          .Bind(2, note.text)
          .Bind(3, FoldForSearch(note.text))
          .Bind(4, note.created)
          .Bind(5, note.updated);
      if (!insert.Run()) return std::nullopt;
      ++counts.notes;
    }
    if (!DropEmptyArticles(db_, {articleId})) return std::nullopt;
  }
  if (!transaction.Commit()) return std::nullopt;
  return counts;
}

}  // namespace qv::notes
