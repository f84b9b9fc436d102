#pragma once

// The person's own layer over the codes: marked articles, highlighted passages and notes, kept in
// one SQLite database outside the data folder. No Qt here: the reader's windows and the
// command-line tool are both built on this.
//
// Every text that goes in or comes out is UTF-8 (the reader converts from QString, the data
// files' Windows-1252 names go through platform::Utf8From1252). Times are milliseconds since
// 1970 in UTC.
//
// What is stored is anchored to the law, never to a place in a file: a code by its base name and
// its law (the display name of the catalogue), an article by its label as article_lookup reduces
// it ("121-A"), a highlight by its words with a little of the text on each side (see
// placement.h for finding them again after the text changed).
//
// How the reader uses it:
//   start-up     NotesStore::Open(AppDataLocation + "/anotacoes.sqlite"); show OpenResult.message
//                once when not empty; add kReadOnlyTitle to the title line while ReadOnly().
//   Ctrl+D       ToggleMark(ref); the title line's mark from StateOf(ref).marked.
//   Ctrl+Shift+D ListMarks(typedFilter), newest first; each MarkEntry opens its article.
//   Ctrl+H       AnchorFor(text, selection) then AddHighlight(ref, anchor); on a highlighted
//                selection RemoveHighlight(id). Show PlaceHighlights(text, HighlightsOf(ref)):
//                placed spans get the marker colour, the unplaced are "grifo sem lugar".
//   Ctrl+M       AddNote / UpdateNote / DeleteNote; the panel lists NotesOf(ref).
//   find dialog  SearchNotes(word) for "Procurar também nas anotações".
//   tree, lists  CountsOfCode(code) gives every article's marks at once; GoneArticles() the
//                articles whose label the code no longer has.
//   export       see notes_export.h.
// A write answers false when nothing was written: a read-only store, a reference without an
// article label, text that is not UTF-8 or is too long, or a failed transaction (rolled back).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "placement.h"

struct sqlite3;

namespace qv::platform {
class IniFile;
}

namespace qv::notes {

// A code as the person knows it. The law is the catalogue's display name; two codes are the
// same law when their names agree up to the first " (" or " —", ignoring case, accents and
// blanks, so "Código Penal (atualizado até 2024)" under base "cp2" finds the notes made on
// "Código Penal" under base "cp". The base name alone also finds them (a new edition's name).
struct CodeRef {
  std::string base;
  std::string law;
};

// An article of a code: its part and its label. `label` is the reduced label ("121-A");
// `part` the top-level part it stands in as datasets::ArticleTable names it, in UTF-8 ("ATO DAS
// DISPOSIÇÕES CONSTITUCIONAIS TRANSITÓRIAS"), empty for the code's body; `title` is the
// article's title line as last shown ("Art. 121-A - Feminicídio"), kept so that lists can show
// it and an article gone from the law can still be named.
struct ArticleRef {
  CodeRef code;
  std::string label;
  std::string title;
  std::string part;

  // The reference of the article a topic title names ("Art. 1º-A - Da pena"), or one with an
  // empty label when the title names none. Title, law and part in UTF-8.
  static ArticleRef FromTitle(CodeRef code, std::string_view titleUtf8, std::string part = {});
  // The reference of a typed label ("art. 121-a", "121A", "Art. 5º"); empty label when none.
  static ArticleRef FromLabel(CodeRef code, std::string_view typedLabel, std::string title = {}, std::string part = {});

  bool Valid() const { return !label.empty() && !code.base.empty(); }
  // "Art. 121-A"; the first nine are ordinals, as the law writes them ("Art. 5º", "Art. 1º-A");
  // another part than the body before it by its short name ("ADCT, Art. 54").
  std::string ShownLabel() const;
  // The part and label as one key: the label alone in the body, else "PART\nlabel".
  std::string Identity() const { return IdentityOf(part, label); }
  static std::string IdentityOf(std::string_view part, std::string_view label);
};

// The key two law names are compared by (see CodeRef).
std::string LawKey(std::string_view lawUtf8);

// Lower case, accents off ("Ação" -> "acao"), every run of blanks one space: how note texts and
// searched words are compared.
std::string FoldForSearch(std::string_view utf8);

// A time as "dd/mm/aaaa hh:mm" in UTC, or "dd/mm/aaaa" without the hour.
std::string FormatUtc(std::int64_t millis, bool withHour = true);

struct Highlight {
  std::int64_t id = 0;
  HighlightAnchor anchor;
  std::int64_t created = 0;
};

struct Note {
  std::int64_t id = 0;
  std::string text;
  std::int64_t created = 0;
  std::int64_t updated = 0;
};

struct MarkEntry {
  ArticleRef article;
  std::int64_t markedAt = 0;
};

struct NoteHit {
  ArticleRef article;
  Note note;
};

// What the title line shows of one article.
struct ArticleState {
  bool marked = false;
  int highlights = 0;
  int notes = 0;
};

// Everything stored on one article, for lists and export.
struct ArticleRecord {
  ArticleRef article;
  std::optional<std::int64_t> markedAt;
  std::vector<Highlight> highlights;  // oldest first
  std::vector<Note> notes;            // oldest first
};

enum class OpenState {
  kOpened,       // an existing database, read and written
  kCreated,      // a new, empty database
  kMovedAside,   // the file could not be used (damaged, not a database, of a newer version):
                 // it was renamed to OpenResult::movedTo and an empty one started
  kReadOnly,     // another running copy has it: read, never written
  kUnavailable,  // nothing could be opened (an unwritable folder, a damaged file another copy
                 // holds): the store answers empty and writes nothing
};

// The words the reader adds to its title line while the store is read-only.
inline constexpr std::string_view kReadOnlyTitle = "anotações somente para leitura";

class NotesStore;

struct OpenResult {
  std::unique_ptr<NotesStore> store;  // never null
  OpenState state = OpenState::kUnavailable;
  std::string movedTo;  // with kMovedAside: where the old file is now
  // In Portuguese, for the reader to show once; empty for kOpened and kCreated.
  std::string message;
};

// One object per opening, used from one thread (the reader's window thread).
class NotesStore {
 public:
  // The schema version this build writes; a database of a higher one is moved aside.
  static constexpr int kSchemaVersion = 2;
  // The longest note text, in bytes.
  static constexpr std::size_t kMaxNoteBytes = 64 * 1024;

  // Opens (or makes) the database at `path`; its folder is made when missing. A lock file
  // (`path` + ".lock") decides who writes: the first opener, while it lives.
  static OpenResult Open(const std::string& path);
  // True while another opening writes the database at `path` (it holds the lock). Cheap: the lock
  // is tried and let go, no database is opened; a read-only store asks this before Open again.
  static bool HeldByAnother(const std::string& path);

  ~NotesStore();
  NotesStore(const NotesStore&) = delete;
  NotesStore& operator=(const NotesStore&) = delete;

  bool ReadOnly() const { return readOnly_; }
  const std::string& Path() const { return path_; }

  // The clock stamped on writes; the system's by default.
  void SetClock(std::function<std::int64_t()> now) { now_ = std::move(now); }

  // Marks the article, or unmarks it when marked; the new state, nothing when not written.
  std::optional<bool> ToggleMark(const ArticleRef& article);
  bool SetMarked(const ArticleRef& article, bool marked);
  bool IsMarked(const ArticleRef& article) const;
  // Marked articles of every code, newest first; with a filter, those whose law, label or title
  // holds it (compared as FoldForSearch compares).
  std::vector<MarkEntry> ListMarks(std::string_view filter = {}) const;

  // The id of the new (or identical existing) highlight; nothing when not written.
  std::optional<std::int64_t> AddHighlight(const ArticleRef& article, const HighlightAnchor& anchor);
  std::optional<std::int64_t> AddHighlight(const ArticleRef& article, std::string_view quote, std::string_view before,
                                           std::string_view after);
  bool RemoveHighlight(std::int64_t id);
  std::vector<Highlight> HighlightsOf(const ArticleRef& article) const;

  std::optional<std::int64_t> AddNote(const ArticleRef& article, std::string_view text);
  bool UpdateNote(std::int64_t id, std::string_view text);
  bool DeleteNote(std::int64_t id);
  std::vector<Note> NotesOf(const ArticleRef& article) const;  // oldest first

  // Notes that hold `word`, ignoring case and accents; newest first.
  std::vector<NoteHit> SearchNotes(std::string_view word) const;

  ArticleState StateOf(const ArticleRef& article) const;
  // Every stored article of one code with its state, keyed by ArticleRef::Identity(): one query
  // for the tree.
  std::vector<std::pair<std::string, ArticleState>> CountsOfCode(const CodeRef& code) const;

  // Everything stored, grouped by article: code by code, articles in label order.
  std::vector<ArticleRecord> AllArticles() const;
  // Stored articles of `code` whose identities `present` does not hold (see LabelsOfIndex).
  std::vector<ArticleRecord> GoneArticles(const CodeRef& code, const std::unordered_set<std::string>& present) const;

  // Merges records (an import): marks kept with the earlier time, highlights and notes added
  // unless an identical one is there. False, with nothing written, when any write failed.
  struct MergeCounts {
    int marks = 0;
    int highlights = 0;
    int notes = 0;
  };
  std::optional<MergeCounts> Merge(const std::vector<ArticleRecord>& records);

 private:
  NotesStore() = default;
  friend struct StoreAccess;

  std::int64_t Now() const;
  bool DeleteRow(const char* findArticle, const char* drop, std::int64_t id);

  sqlite3* db_ = nullptr;
  bool readOnly_ = true;
  std::string path_;
  std::unique_ptr<struct LockHolder> lock_;
  std::function<std::int64_t()> now_;
};

// The identities (ArticleRef::Identity) of every article a code's index names (section
// "indice"), for GoneArticles and for telling the reader an article is no longer in the law.
std::unordered_set<std::string> LabelsOfIndex(const platform::IniFile& index);

// Places an article's highlights in its current UTF-8 text (see placement.h); one Placement per
// highlight, in the order given, each with the highlight's id.
std::vector<Placement> PlaceHighlights(std::string_view text, const std::vector<Highlight>& highlights);

// Where the reader keeps the database: `appDataFolder` (Qt's AppDataLocation) + "anotacoes.sqlite".
inline constexpr std::string_view kDatabaseFileName = "anotacoes.sqlite";

}  // namespace qv::notes
