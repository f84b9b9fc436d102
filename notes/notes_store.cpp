/*
 * Keeps each article's marks, highlights and notes in SQLite tables that hang off an article row.
 * A reference can match several article rows through kSameArticle: the same label and part under
 * its base name, or under any base whose law has the same key. Reads gather across every matching
 * row. Writes work on the row made for the reference's own base and law, inside one transaction,
 * and then drop article rows left with nothing on them. Merge brings in exported records this way
 * and skips what is already stored.
 */
#include "notes_store.h"

#include <algorithm>
#include <map>
#include <utility>

#include "ansi.h"
#include "notes_calendar.h"
#include "notes_text.h"
#include "store_sqlite.h"

// The store's reads and writes. Opening it is in store_open.cpp, its schema in store_schema.cpp.

namespace qv::notes {

namespace {

// The WHERE of the articles a reference stands for: its part and label, and its base name or its
// law.
constexpr const char* kSameArticle = "a.label = ?1 AND a.part = ?4 AND (a.base = ?2 OR (?3 <> '' AND a.law_key = ?3))";

// Fills the four parameters kSameArticle uses: ?1 label, ?2 base, ?3 law key, ?4 part. Every query
// that appends kSameArticle must call this. When the law key is empty, the `?3 <> ''` guard leaves
// only the base name to match.
void BindArticle(Statement& statement, const ArticleRef& article) {
  statement.Bind(1, article.label).Bind(2, article.code.base).Bind(3, LawKey(article.code.law)).Bind(4, article.part);
}

// The columns RefFromRow reads, in its order.
#define QV_ARTICLE_COLUMNS "a.base, a.law, a.label, a.title, a.part"
// Must equal the count of names in QV_ARTICLE_COLUMNS, because queries read their extra columns
// starting at this index.
constexpr int kArticleColumns = 5;

// Reads the five article columns starting at `first`, in QV_ARTICLE_COLUMNS order. With first = 0
// it reads columns 0 to 4.
ArticleRef RefFromRow(const Statement& row, int first) {
  ArticleRef ref;
  ref.code.base = row.Text(first);
  ref.code.law = row.Text(first + 1);
  ref.label = row.Text(first + 2);
  ref.title = row.Text(first + 3);
  ref.part = row.Text(first + 4);
  return ref;
}

// The article's number, then its suffix: "2" before "10" before "10-A".
bool LabelBefore(const std::string& a, const std::string& b) {
  // Counts the leading ASCII digits, so a label with no leading digit counts 0 and sorts before
  // every numbered label.
  const auto number = [](const std::string& label) {
    std::size_t n = 0;
    while (n < label.size() && label[n] >= '0' && label[n] <= '9') ++n;
    return n;
  };
  const std::size_t na = number(a);
  const std::size_t nb = number(b);
  // A longer run of digits is taken as the larger number. "2" (1 digit) comes before "10" (2
  // digits). For "10" against "10-A" both have 2 digits, so the plain string compare decides, and
  // the prefix "10" comes first.
  if (na != nb) return na < nb;
  return a < b;
}

// Returns the ids of all rows that stand for the reference, which can be none or several. Callers
// use this list to check for duplicates and to remove content across them all.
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
  // Unlike kSameArticle, this lookup matches the exact base and law key, so a row found under
  // another base is never reused here.
  Statement find(db, "SELECT id FROM article WHERE label = ?1 AND base = ?2 AND law_key = ?3 AND part = ?4");
  find.Bind(1, article.label).Bind(2, article.code.base).Bind(3, lawKey).Bind(4, article.part);
  if (find.Step()) {
    const std::int64_t id = find.Int(0);
    // The law is always overwritten, but the title only changes when a non-empty one is given.
    // This keeps a stored title when the caller has none.
    Statement update(db, "UPDATE article SET law = ?2, title = CASE WHEN ?3 = '' THEN title ELSE ?3 END WHERE id = ?1");
    update.Bind(1, id).Bind(2, article.code.law).Bind(3, article.title);
    return update.Run() ? id : 0;
  }
  Statement insert(db, "INSERT INTO article(base, law, law_key, label, title, part) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  insert.Bind(1, article.code.base)
      .Bind(2, article.code.law)
      .Bind(3, lawKey)
      .Bind(4, article.label)
      .Bind(5, article.title)
      .Bind(6, article.part);
  return insert.Run() ? sqlite3_last_insert_rowid(db) : 0;
}

// Drops article rows left with nothing on them.
bool DropEmptyArticles(sqlite3* db, const std::vector<std::int64_t>& ids) {
  for (std::int64_t id : ids) {
    // The NOT EXISTS guards mean only rows with no mark, highlight or note are deleted. Ids that
    // still hold content, or are already gone, stay untouched. The first failed statement returns
    // false.
    Statement drop(db,
                   "DELETE FROM article WHERE id = ?1 AND NOT EXISTS(SELECT 1 FROM mark WHERE article_id = ?1) AND "
                   "NOT EXISTS(SELECT 1 FROM highlight WHERE article_id = ?1) AND "
                   "NOT EXISTS(SELECT 1 FROM note WHERE article_id = ?1)");
    drop.Bind(1, id);
    if (!drop.Run()) return false;
  }
  return true;
}

// `sql` must select an article_id with the row id as ?1. Returns 0 when no row matches.
std::int64_t ArticleOfRow(sqlite3* db, const char* sql, std::int64_t id) {
  Statement find(db, sql);
  find.Bind(1, id);
  return find.Step() ? find.Int(0) : 0;
}

// `limit` counts bytes, not characters.
bool ValidText(std::string_view text, std::size_t limit) { return text.size() <= limit && platform::IsUtf8(text); }

// Besides Valid(), every text field must be UTF-8 and within a byte limit: 1024 for part and base,
// 4096 for law and title.
bool ValidRef(const ArticleRef& article) {
  return article.Valid() && platform::IsUtf8(article.code.base) && platform::IsUtf8(article.code.law) &&
         platform::IsUtf8(article.title) && platform::IsUtf8(article.part) && article.part.size() <= 1024 &&
         article.code.base.size() <= 1024 && article.code.law.size() <= 4096 && article.title.size() <= 4096;
}

}  // namespace

// Uses the injected clock when one is set, otherwise the system time in milliseconds.
std::int64_t NotesStore::Now() const { return now_ ? now_() : SystemMillis(); }

// True when any row matching the reference has a mark.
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
  // These ids are read before EnsureArticle may add a row, so the unmark branch only touches rows
  // that existed already.
  const std::vector<std::int64_t> ids = ArticleIds(db_, article);
  if (marked) {
    // Marking an article already marked on any matching row adds nothing and still commits, so a
    // repeated call returns true.
    if (!IsMarked(article)) {
      const std::int64_t id = EnsureArticle(db_, article);
      Statement insert(db_, "INSERT INTO mark(article_id, created) VALUES(?1, ?2)");
      insert.Bind(1, id).Bind(2, Now());
      // An id of 0 means EnsureArticle failed. The call returns before Commit, so nothing is
      // committed.
      if (id == 0 || !insert.Run()) return false;
    }
  } else {
    // Unmarking removes marks from every matching row, not only the caller's own base, then drops
    // the rows left empty.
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
  // The current state is read before, and outside, the transaction SetMarked opens. The result is
  // the new state, or nullopt when the write failed.
  const bool marked = !IsMarked(article);
  if (!SetMarked(article, marked)) return std::nullopt;
  return marked;
}

std::vector<MarkEntry> NotesStore::ListMarks(std::string_view filter) const {
  std::vector<MarkEntry> marks;
  // The filter is folded the same way as the haystack below. A filter that folds to empty lists
  // every mark.
  const std::string wanted = FoldForSearch(filter);
  // Newest marks come first, and rowid breaks ties between marks made in the same millisecond.
  Statement list(db_, "SELECT " QV_ARTICLE_COLUMNS
                      ", m.created FROM mark m JOIN article a ON a.id = m.article_id "
                      "ORDER BY m.created DESC, m.rowid DESC");
  while (list.Step()) {
    MarkEntry entry{RefFromRow(list, 0), list.Int(kArticleColumns)};
    if (!wanted.empty()) {
      // Matching runs in C++ over the law, shown label and title, because no folded copy of these
      // is stored.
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
  // The anchor is normalized before validation, so a quote that normalizes to empty is rejected.
  const HighlightAnchor anchor = NormalizeAnchor(given.quote, given.before, given.after);
  if (anchor.quote.empty() || !platform::IsUtf8(anchor.quote) || !platform::IsUtf8(anchor.before) ||
      !platform::IsUtf8(anchor.after)) {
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
  // This lookup finds the row's id whether it was just inserted or was already there.
  // sqlite3_last_insert_rowid would give the wrong id when DO NOTHING skipped the insert.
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

// Gathers highlights from all matching rows, oldest first, with id breaking ties.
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
  // Rejects text that is blank-only, not UTF-8, or over kMaxNoteBytes bytes.
  if (readOnly_ || !ValidRef(article) || BlankOnly(text) || !ValidText(text, kMaxNoteBytes)) return std::nullopt;
  Transaction transaction(db_);
  if (!transaction.Begun()) return std::nullopt;
  const std::int64_t articleId = EnsureArticle(db_, article);
  if (articleId == 0) return std::nullopt;
  const std::int64_t now = Now();
  // ?4 fills both created and updated, so a new note starts with equal times. `folded` is stored
  // for SearchNotes.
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
  // sqlite3_changes() != 1 means no note has this id. False is returned without committing.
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

// Finds notes whose stored folded body holds the folded word as a substring, most recently updated
// first. Unlike ListMarks, an empty folded word returns no hits.
std::vector<NoteHit> NotesStore::SearchNotes(std::string_view word) const {
  std::vector<NoteHit> hits;
  const std::string wanted = FoldForSearch(word);
  if (wanted.empty()) return hits;
  Statement list(db_, "SELECT " QV_ARTICLE_COLUMNS
                      ", n.id, n.body, n.created, n.updated FROM note n JOIN article a "
                      "ON a.id = n.article_id WHERE instr(n.folded, ?1) > 0 ORDER BY n.updated DESC, n.id DESC");
  list.Bind(1, wanted);
  while (list.Step()) {
    constexpr int n = kArticleColumns;
    hits.push_back(NoteHit{RefFromRow(list, 0), Note{list.Int(n), list.Text(n + 1), list.Int(n + 2), list.Int(n + 3)}});
  }
  return hits;
}

// Sums the counts over every matching row. The article counts as marked when any of its rows has a
// mark.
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

// Takes the code's rows by base name or by law key. Keying by IdentityOf(part, label) merges rows
// of the same article under different bases into one entry.
std::vector<std::pair<std::string, ArticleState>> NotesStore::CountsOfCode(const CodeRef& code) const {
  std::map<std::string, ArticleState> byLabel;
  Statement count(db_,
                  "SELECT a.label, a.part, (SELECT count(*) FROM mark WHERE article_id = a.id), (SELECT count(*) FROM "
                  "highlight WHERE article_id = a.id), (SELECT count(*) FROM note WHERE article_id = a.id) FROM "
                  "article a WHERE a.base = ?1 OR (?2 <> '' AND a.law_key = ?2)");
  count.Bind(1, code.base).Bind(2, LawKey(code.law));
  while (count.Step()) {
    ArticleState& state = byLabel[ArticleRef::IdentityOf(count.Text(1), count.Text(0))];
    state.marked = state.marked || count.Int(2) > 0;
    state.highlights += static_cast<int>(count.Int(3));
    state.notes += static_cast<int>(count.Int(4));
  }
  std::vector<std::pair<std::string, ArticleState>> counts(byLabel.begin(), byLabel.end());
  // Replaces the map's string order with LabelBefore applied to the identity keys.
  std::sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return LabelBefore(a.first, b.first); });
  return counts;
}

std::vector<ArticleRecord> NotesStore::AllArticles() const {
  std::vector<ArticleRecord> records;
  {
    // All four reads run under one snapshot, so marks, highlights and notes match the article rows
    // read first.
    const ReadSnapshot snapshot(db_);
    // Maps an article id to an index into `records`, not a pointer, because push_back may move the
    // vector while the rows are read.
    std::map<std::int64_t, std::size_t> at;
    // A row whose article is not there (a file edited by hand) belongs to no one shown.
    const auto recordOf = [&](std::int64_t articleId) -> ArticleRecord* {
      const auto found = at.find(articleId);
      return found == at.end() ? nullptr : &records[found->second];
    };
    Statement articles(db_, "SELECT " QV_ARTICLE_COLUMNS ", a.id FROM article a");
    while (articles.Step()) {
      at.emplace(articles.Int(kArticleColumns), records.size());
      records.push_back(ArticleRecord{RefFromRow(articles, 0), std::nullopt, {}, {}});
    }
    Statement marks(db_, "SELECT article_id, created FROM mark");
    while (marks.Step()) {
      // If one article has more than one mark row, the last one read sets markedAt.
      if (ArticleRecord* record = recordOf(marks.Int(0))) record->markedAt = marks.Int(1);
    }
    Statement highlights(db_,
                         "SELECT article_id, id, quote, before, after, created FROM highlight ORDER BY created, id");
    while (highlights.Step()) {
      if (ArticleRecord* record = recordOf(highlights.Int(0))) {
        record->highlights.push_back(
            Highlight{highlights.Int(1), HighlightAnchor{highlights.Text(2), highlights.Text(3), highlights.Text(4)},
                      highlights.Int(5)});
      }
    }
    Statement notes(db_, "SELECT article_id, id, body, created, updated FROM note ORDER BY created, id");
    while (notes.Step()) {
      if (ArticleRecord* record = recordOf(notes.Int(0))) {
        record->notes.push_back(Note{notes.Int(1), notes.Text(2), notes.Int(3), notes.Int(4)});
      }
    }
  }
  // Sorted after the snapshot closes: by law key, then base, part and label. Rows of one article
  // under different bases stay separate records.
  std::sort(records.begin(), records.end(), [](const ArticleRecord& a, const ArticleRecord& b) {
    const std::string lawA = LawKey(a.article.code.law);
    const std::string lawB = LawKey(b.article.code.law);
    if (lawA != lawB) return lawA < lawB;
    if (a.article.code.base != b.article.code.base) return a.article.code.base < b.article.code.base;
    if (a.article.part != b.article.part) return a.article.part < b.article.part;  // the body first
    return LabelBefore(a.article.label, b.article.label);
  });
  return records;
}

// Returns the code's records whose identity is missing from `present`, meaning articles that still
// carry content but that the caller no longer lists.
std::vector<ArticleRecord> NotesStore::GoneArticles(const CodeRef& code,
                                                    const std::unordered_set<std::string>& present) const {
  std::vector<ArticleRecord> gone;
  const std::string lawKey = LawKey(code.law);
  for (ArticleRecord& record : AllArticles()) {
    const bool ofCode =
        record.article.code.base == code.base || (!lawKey.empty() && LawKey(record.article.code.law) == lawKey);
    if (ofCode && present.count(record.article.Identity()) == 0) gone.push_back(std::move(record));
  }
  return gone;
}

// All or nothing: an invalid record or any failed statement returns nullopt before Commit. The
// counts cover only what was newly added.
std::optional<NotesStore::MergeCounts> NotesStore::Merge(const std::vector<ArticleRecord>& records) {
  if (readOnly_) return std::nullopt;
  MergeCounts counts;
  Transaction transaction(db_);
  if (!transaction.Begun()) return std::nullopt;
  for (const ArticleRecord& record : records) {
    if (!ValidRef(record.article)) return std::nullopt;
    const std::int64_t articleId = EnsureArticle(db_, record.article);
    if (articleId == 0) return std::nullopt;
    // Read after EnsureArticle, so the list includes the row new content goes to.
    const std::vector<std::int64_t> ids = ArticleIds(db_, record.article);
    if (record.markedAt) {
      bool marked = false;
      for (std::int64_t id : ids) {
        Statement has(db_, "SELECT 1 FROM mark WHERE article_id = ?1");
        has.Bind(1, id);
        if (!has.Step()) continue;
        marked = true;
        // An existing mark keeps the earlier of its own time and the imported one. It is not
        // counted as new.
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
      // The same normalization and checks as AddHighlight. One bad highlight rejects the whole
      // merge.
      if (anchor.quote.empty() || !platform::IsUtf8(anchor.quote) || !platform::IsUtf8(anchor.before) ||
          !platform::IsUtf8(anchor.after)) {
        return std::nullopt;
      }
      bool present = false;
      // A highlight with the same normalized anchor on any matching row counts as present and is
      // skipped.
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
        // A note is a duplicate only when both its body and created time match. For example, a
        // note edited after the backup has a different body, so importing the old backup adds the
        // old text as a second note.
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
    // Drops the own row when the record brought nothing new to it, such as when all of its content
    // already sat under another base.
    if (!DropEmptyArticles(db_, {articleId})) return std::nullopt;
  }
  if (!transaction.Commit()) return std::nullopt;
  return counts;
}

}  // namespace qv::notes
