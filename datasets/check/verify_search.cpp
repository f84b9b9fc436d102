// The check of a code's search text against what the search does with it.
#include <string>
#include <string_view>

#include "lines.h"
#include "numbers.h"
#include "profile.h"
#include "search.h"
#include "verify.h"
#include "verify_code.h"

namespace qv::datasets::verify {
namespace {

// The index key that the search's own resolution reaches from a marker line's key.
std::size_t ResolveMarker(const Code& code, const KeyResolver& resolver, std::string_view key) {
  // Resolve reports how many leading bytes of the key the search itself takes, or npos when it
  // takes none; only that prefix, folded, is looked up, so a marker with extra matter after its
  // key can still reach an index key. The title it fills is not used here.
  std::string title;
  const std::size_t length = resolver.Resolve(key, title);
  if (length == std::string_view::npos) return kNone;
  const auto found = code.keysByFolded.find(IndexFile::FoldKey(key.substr(0, length)));
  return found == code.keysByFolded.end() ? kNone : found->second;
}

// The causes are tried in order: an empty key comes first because the later test reads key.back(),
// then a closing bracket, then trailing blanks, then a key not shaped like a topic key, and only
// then a key that is missing from the index.
std::string MarkerCause(std::string_view key) {
  if (key.empty()) return "o marcador «[» não tem chave";
  const std::string shown = "o marcador «[" + ShownCut(key) + "»";
  if (key.find(']') != std::string_view::npos) return shown + " tem colchete de fecho, que fica na chave";
  if (IndexFile::IsKeyBlank(key.back())) return shown + " tem brancos no fim, que ficam na chave";
  if (!IsTopicKey(key)) return shown + " não tem uma chave de tópico";
  return shown + " tem uma chave que o índice não tem";
}

// Calls `onLine` with each line of the text and its 0-based number, split as the search splits
// it, without holding every line at once.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine onLine) {
  std::size_t number = 0;
  std::string_view line;
  // The post-increment numbers lines from 0; callers add 1 when they show a line.
  for (platform::LineCursor cursor(text); cursor.Next(line);) onLine(line, number++);
}

// The text that the search reads of the head: up to its first zero byte and its limit, what
// lies beyond reported with the markers it holds.
std::string_view SearchedText(const platform::FileHead& head, const std::string& file, Report& report) {
  std::string_view text = head.bytes;
  // The zero byte is only looked for within the bytes read and the search limit, so a zero beyond
  // the limit is never reported as such.
  const std::size_t limit = std::min(text.size(), platform::kMaxTextFileBytes);
  std::size_t cut = text.substr(0, limit).find('\0');
  const bool zero = cut != std::string_view::npos;
  if (!zero) cut = limit;
  // Both a zero byte and a file larger than the limit go into one report; head.size can exceed
  // text.size when the read stopped at its cap.
  if (zero || head.size > platform::kMaxTextFileBytes) {
    std::vector<std::string> lostKeys;
    std::size_t lostCount = 0;
    // The min keeps the start within the text when the cut lies at its end, giving an empty tail:
    // with 10 bytes read and no zero, cut is 10 and the tail starts at 10, not 11.
    ForEachLine(text.substr(std::min(cut + 1, text.size())), [&](std::string_view line, std::size_t) {
      if (line.empty() || line.front() != '[') return;
      // Only the first kListedKeys keys are kept, but every lost marker is counted, so the list
      // can say how many went unnamed.
      if (lostKeys.size() < kListedKeys) lostKeys.emplace_back(line.substr(1));
      ++lostCount;
    });
    report.Add(
        zero ? "zero" : "tamanho", file, [&] { return "linha " + platform::GroupedNumber(LineOf(text, cut)); },
        [&] {
          return (zero ? std::string("byte zero: a busca não procura nada depois dele")
                       : "tem " + platform::GroupedNumber(head.size) + " bytes, mais que " +
                             platform::GroupedNumber(platform::kMaxTextFileBytes) +
                             ": a busca não procura nada depois do limite") +
                 (lostCount > 0 ? "; marcadores que ficam de fora: " + KeyList(lostKeys, lostCount) : std::string()) +
                 (head.size > text.size() ? " (os últimos " + platform::GroupedNumber(head.size - text.size()) +
                                                " bytes não foram conferidos)"
                                          : std::string());
        });
    // Trimming here means CheckSearch never sees bytes beyond the cut.
    text = text.substr(0, cut);
  }

  return text;
}

}  // namespace

void CheckSearch(Code& code, Report& report) {
  const std::string& file = code.prcFile;
  platform::FileHead head;
  // When the head cannot be read, no line or topic is checked.
  if (!ReadHead(CodeFile(code, ".prc"), file, kVerifySearchReadCap, report, head)) return;
  const std::string_view text = SearchedText(head, file, report);

  const KeyResolver resolver(code.dataSet);
  // kNone means that text lines are counted for no topic; inTopic turns true at the first
  // non-empty line.
  std::size_t current = kNone;  // the reached topic that the current lines go to
  bool inTopic = false;
  ForEachLine(text, [&](std::string_view line, std::size_t i) {
    // Blank lines neither count as search text nor end a topic.
    if (line.empty()) return;
    const auto where = [i] { return "linha " + platform::GroupedNumber(i + 1); };
    if (line.front() != '[') {
      // Only the first line before any marker is reported; inTopic is set so the lines after it
      // are not reported again, and they count for no topic.
      if (!inTopic) {
        report.Add("antes", file, where,
                   "texto antes do primeiro marcador: não pertence a tópico algum e a busca não o acha");
        inTopic = true;
        current = kNone;
      } else if (current != kNone) {
        code.topics[current].hasSearchText = true;
      }
      return;
    }
    inTopic = true;
    // The key is everything after the bracket, trailing blanks or a closing bracket included,
    // which MarkerCause then points out.
    const std::string_view key = line.substr(1);
    const std::size_t resolved = ResolveMarker(code, resolver, key);
    // Cleared before the checks, so the lines under a marker that fails go to no topic.
    current = kNone;
    if (resolved == kNone) {
      report.Add("marcador", file, where,
                 [&] { return std::string(MarkerCause(key) + ": o que a busca achar sob ele se perde"); });
      return;
    }
    const IndexKey& target = code.keys[resolved];
    // An index key marked invalid is treated like one that reaches no topic.
    const auto reached = target.valid ? code.topicsByKey.find(target.key) : code.topicsByKey.end();
    if (reached == code.topicsByKey.end()) {
      report.Add("marcador", file, where, [&] {
        // When the marker already equals the target key, nothing about its form needs explaining;
        // otherwise MarkerCause says why it differs.
        return std::string((target.key == key ? "o marcador «[" + ShownCut(key) + "»" : MarkerCause(key)) +
                           ": o que a busca achar sob ele vai para o tópico " + ShownCut(target.key) +
                           ", que as listas não alcançam");
      });
      return;
    }
    // Set before the form check, so a marker that is only warned about still gives its lines to
    // the topic.
    current = reached->second;
    if (!IsTopicKey(key)) {
      report.Add("marcador", file, where, [&] {
        return std::string(MarkerCause(key) + ": o que a busca achar sob ele vai para o tópico " +
                           ShownCut(target.key));
      });
    }
  });
  // Runs after the walk, so hasSearchText holds the result for the whole text; only leaf topics
  // are warned about.
  for (const Topic& topic : code.topics) {
    if (topic.Leaf() && !topic.hasSearchText) {
      report.Warn(
          "busca", file, [&topic] { return "tópico " + Shown(topic.key); },
          "não tem texto de busca: a busca nunca o acha");
    }
  }
}

}  // namespace qv::datasets::verify
