/*
 * Builds the article references of the notes and the set of article identities an index holds.
 * Texts are UTF-8 here, but the dataset helpers take Windows-1252, so labels and parts are
 * converted down before normalizing and back up after. An identity is the part and the label
 * joined by a newline, or the label alone without a part, so LabelsOfIndex yields strings
 * comparable with ArticleRef::IdentityOf.
 */
#include <utility>

#include "ansi.h"
#include "article_lookup.h"
#include "dataset.h"
#include "notes_store.h"
#include "notes_text.h"
#include "profile.h"

namespace qv::notes {

std::string ArticleRef::ShownLabel() const {
  std::string shown;
  if (!part.empty()) shown = platform::Utf8From1252(datasets::ShortNameOfPart(platform::Utf8To1252Lossy(part))) + ", ";
  std::size_t digits = 0;
  while (digits < label.size() && label[digits] >= '0' && label[digits] <= '9') ++digits;
  // Only a single leading digit other than 0 gets the ordinal sign: "5-A" gives "Art. 5º-A", while
  // "10" and "0" stay "Art. 10" and "Art. 0".
  if (digits != 1 || label[0] == '0') return shown + "Art. " + label;
  return shown + "Art. " + label.substr(0, 1) + "\xC2\xBA" + label.substr(1);  // U+00BA
}

std::string ArticleRef::IdentityOf(std::string_view part, std::string_view label) {
  if (part.empty()) return std::string(label);
  std::string identity(part);
  identity += '\n';
  identity += label;
  return identity;
}

namespace {

ArticleRef MakeRef(CodeRef code, std::string label, std::string title, std::string part) {
  ArticleRef ref;
  ref.code = std::move(code);
  ref.label = std::move(label);
  ref.title = std::move(title);
  ref.part = std::move(part);
  return ref;
}

}  // namespace

ArticleRef ArticleRef::FromTitle(CodeRef code, std::string_view title, std::string part) {
  return MakeRef(std::move(code), datasets::NormalizeTitleArticle(platform::Utf8To1252Lossy(title)), std::string(title),
                 std::move(part));
}

ArticleRef ArticleRef::FromLabel(CodeRef code, std::string_view typed, std::string title, std::string part) {
  return MakeRef(std::move(code), datasets::NormalizeTypedArticle(platform::Utf8To1252Lossy(typed)), std::move(title),
                 std::move(part));
}

std::unordered_set<std::string> LabelsOfIndex(const platform::IniFile& index) {
  const datasets::ArticleTable table(index);
  std::unordered_set<std::string> labels;
  for (const platform::IniFile::Entry& entry : index.Entries("indice").entries) {
    // Shadowed entries, empty values and non-topic keys are passed over. A title whose label
    // normalizes to empty is dropped, and the set folds duplicates.
    if (entry.shadowed || entry.value.empty() || !datasets::IsTopicKey(entry.key)) continue;
    std::string label = datasets::NormalizeTitleArticle(entry.value);
    if (!label.empty()) {
      labels.insert(ArticleRef::IdentityOf(platform::Utf8From1252(table.PartOf(entry.key)), label));
    }
  }
  return labels;
}

std::vector<Placement> PlaceHighlights(std::string_view text, const std::vector<Highlight>& highlights) {
  std::vector<StoredAnchor> anchors;
  anchors.reserve(highlights.size());
  // The anchors point into `highlights`, which must outlive the call; the export indexes the
  // result by highlight position.
  for (const Highlight& highlight : highlights) anchors.push_back(StoredAnchor{highlight.id, &highlight.anchor});
  return PlaceAnchors(text, anchors);
}

}  // namespace qv::notes
