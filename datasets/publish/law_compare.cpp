/*
 * Compares two Markdown texts of a law article by article. Each text is read into articles, and
 * the last article of each key is indexed and marked kept. The new text's kept articles are then
 * classed against the old index as included, altered or revoked, and old kept articles in force
 * whose key is gone are reported removed. Only kept articles are compared, so a superseded copy
 * earlier in a page never yields a change.
 */
#include "law_compare.h"

#include <optional>
#include <unordered_map>

#include "ansi.h"
#include "article_lookup.h"
#include "key_hash.h"
#include "law_articles.h"
#include "law_text_notes.h"

namespace qv::datasets {

namespace {

using law_text::Article;
using law_text::LawText;
using law_text::ReadText;
using std::string_view;

class KeyHasher {
 public:
  explicit KeyHasher(const KeyHash* hash) : hash_(hash) {}
  // Each hash goes through the shared KeyHash, so the map only holds a pointer to it.
  std::size_t operator()(string_view key) const { return static_cast<std::size_t>(hash_->Of(key)); }

 private:
  const KeyHash* hash_;
};

using ArticleIndex = std::unordered_map<string_view, std::size_t, KeyHasher>;

// The last article of each label: the page's version in force comes after a superseded copy.
ArticleIndex IndexArticles(std::vector<Article>& articles, const KeyHash& hash) {
  ArticleIndex index(articles.size() + 1, KeyHasher(&hash));
  // A later index overwrites an earlier one for a repeated key: with keys a, b, a the index holds
  // a→2 and b→1, and only articles 1 and 2 are kept. The string_view keys point into the vector,
  // which must not be resized while the index lives.
  for (std::size_t i = 0; i < articles.size(); ++i) index[articles[i].key] = i;
  for (const auto& entry : index) articles[entry.second].kept = true;
  return index;
}

}  // namespace

const char* ChangeKindName(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::kIncluido:
      return "inclu\xC3\xAD"
             "do";
    case ChangeKind::kAlterado:
      return "alterado";
    case ChangeKind::kRevogado:
      return "revogado";
    case ChangeKind::kRemovido:
      return "removido";
  }
  return "";
}

std::string ChangeCount(std::size_t n, ChangeKind kind) {
  std::string text = std::to_string(n) + " " + ChangeKindName(kind);
  // Zero takes the plural too: "0 revogados".
  if (n != 1) text += 's';
  return text;
}

LawComparison CompareLawTexts(std::string_view oldMarkdown, std::string_view newMarkdown) {
  LawText before = ReadText(oldMarkdown);
  LawText after = ReadText(newMarkdown);
  // Declared before both indexes, which hold its address, so it outlives them.
  const KeyHash hash;
  const ArticleIndex oldIndex = IndexArticles(before.articles, hash);
  const ArticleIndex newIndex = IndexArticles(after.articles, hash);

  LawComparison result;
  result.oldArticles = oldIndex.size();
  result.newArticles = newIndex.size();
  const auto add = [&](ChangeKind kind, const Article& article) {
    result.changes.push_back(ArticleChange{kind, article.part, article.label});
  };
  for (const Article& now : after.articles) {
    if (!now.kept) continue;
    const auto found = oldIndex.find(now.key);
    if (found == oldIndex.end()) {
      if (now.inForce) add(ChangeKind::kIncluido, now);
      continue;
    }
    const Article& was = before.articles[found->second];
    // Both revoked yields nothing, since a revoked article's text does not matter.
    if (was.inForce && now.inForce) {
      if (was.text != now.text) add(ChangeKind::kAlterado, now);
    } else if (was.inForce) {
      add(ChangeKind::kRevogado, now);
    } else if (now.inForce) {
      // A revoked label given text again is in force anew.
      add(ChangeKind::kIncluido, now);
    }
  }
  for (const Article& was : before.articles) {
    if (was.kept && was.inForce && !newIndex.contains(was.key)) add(ChangeKind::kRemovido, was);
  }
  result.oldTitle = std::move(before.title);
  result.newTitle = std::move(after.title);
  result.oldError = std::move(before.error);
  result.newError = std::move(after.error);
  result.oldErrorLine = before.errorLine;
  result.newErrorLine = after.errorLine;
  return result;
}

std::string PartShortName(std::string_view part) {
  // The rule the reader names parts by, on the Windows-1252 form of the name.
  const std::optional<std::string> part1252 = platform::Utf8To1252(part);
  // A name with no Windows-1252 form is shown unchanged.
  return part1252 ? platform::Utf8From1252(ShortNameOfPart(*part1252)) : std::string(part);
}

std::string ChangeLine(const ArticleChange& change) {
  std::string line = ChangeKindName(change.kind);
  line += ": ";
  if (!change.part.empty()) line += PartShortName(change.part) + ", ";
  line += change.label;
  return line;
}

}  // namespace qv::datasets
