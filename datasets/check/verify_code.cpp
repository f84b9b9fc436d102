// The check of one code's four files against what the reader does with them.
#include "verify_code.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ansi.h"
#include "dataset.h"
#include "files.h"
#include "key_hash.h"
#include "numbers.h"
#include "profile.h"
#include "search.h"
#include "verify.h"
#include "verify_report.h"

namespace qv::datasets::verify {

std::string CodeFile(const Code& code, std::string_view extension) {
  return CodeFilePathInFolder(code.folder, code.base, extension);
}

// A non-positive position from LastCharPos gives an empty parent, and CheckReach takes an empty
// parent as the root list.
std::string Parent(std::string_view key) {
  const int dash = LastCharPos('-', key);
  return std::string(key.substr(0, dash > 0 ? static_cast<std::size_t>(dash - 1) : 0));
}

std::size_t LineOf(std::string_view text, std::size_t at) {
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// Only the keys passed in are written, and the rest of `total` becomes a count. Ten keys with a
// total of 14 end in " e mais 4".
std::string KeyList(const std::vector<std::string>& keys, std::size_t total) {
  std::string list;
  for (const std::string& key : keys) {
    if (!list.empty()) list += ", ";
    list += ShownCut(key);
  }
  if (total > keys.size()) list += " e mais " + platform::GroupedNumber(total - keys.size());
  return list;
}

// A file's head with the state reported; nothing more is checked of a file that is not there.
bool ReadHead(const std::string& path, const std::string& file, std::size_t cap, Report& report,
              platform::FileHead& head) {
  head = platform::ReadFileHead(path, cap);
  if (head.status == platform::FileStatus::kOk) return true;
  // The text is built lazily, so it costs nothing once the "arquivo" check is over its cap for
  // this file.
  report.Add("arquivo", file, "", [&] { return platform::FileStatusText(head.status) + ": o leitor o vê vazio"; });
  return false;
}

namespace {

// Upper bound, in characters, on a leaf topic's document, which is the header plus its marker's
// text; CheckDisplays uses it.
constexpr std::size_t kMaxTopicDocument = 100'000;

// These are the characters a marker run may hold; IsTopicKey decides later whether the run is a
// well-formed key.
bool IsKeyChar(char c) { return (c >= '0' && c <= '9') || c == '-'; }

// The text that ReadWholeFile yields of the head, with its zero byte and its size reported.
std::string_view ReaderText(const platform::FileHead& head, const std::string& file, Report& report, const char* lost) {
  std::string_view raw = head.bytes;
  // Only the first kMaxWholeFileBytes of the head count. A zero byte inside them ends the text and
  // returns early, so the size finding is then not made. `lost` is appended to either message.
  const std::size_t limit = std::min<std::size_t>(raw.size(), platform::kMaxWholeFileBytes);
  const std::size_t zero = raw.substr(0, limit).find('\0');
  if (zero != std::string_view::npos) {
    report.Add(
        "zero", file, [&] { return std::string("linha " + platform::GroupedNumber(LineOf(raw, zero))); },
        [&] {
          return std::string("byte zero depois de " + platform::GroupedNumber(zero) +
                             " bytes: o leitor não vê nada depois dele" + lost);
        });
    return raw.substr(0, zero);
  }
  // head.size is tested rather than raw.size(), because the head may stop at the read cap while
  // the file goes on.
  if (head.size > platform::kMaxWholeFileBytes) {
    report.Add("tamanho", file, "", [&] {
      return std::string("tem " + platform::GroupedNumber(head.size) + " bytes, mais que " +
                         platform::GroupedNumber(platform::kMaxWholeFileBytes) +
                         ": o leitor não vê o que passa do limite (linha " +
                         platform::GroupedNumber(LineOf(raw, limit)) + ")" + lost);
    });
  }
  return raw.substr(0, limit);
}

// ---- Topic index ----

struct LostTopics {
  std::vector<std::string> keys;  // the first kListedKeys
  std::size_t count = 0;
};

// The topics that the reader would read past the first zero byte of the index were its zero
// bytes not there, and does not find before it: the text read whole, as the reader reads the
// part before.
LostTopics IndexTopicsAfter(const Code& code, std::string_view text, std::size_t zero) {
  LostTopics lost;
  const std::size_t zeroLine = LineOf(text, zero);
  // Zero bytes are erased, not turned into newlines, so entries keep their line numbers from the
  // file. Anything on the zero's own line or before it fails the line test below.
  std::string withoutZeros(text);
  std::erase(withoutZeros, '\0');
  const platform::IniText index(withoutZeros);
  for (const platform::IniText::Entry& entry : index.Entries(IndexFile::kSection).entries) {
    // Shadowed, empty-titled and malformed entries would not be topics even without the zero, so
    // only the rest can be lost.
    if (entry.line <= zeroLine || entry.shadowed || entry.value.empty() || !IsTopicKey(entry.key)) continue;
    // A key that the reader already titles from a line before the zero is not lost.
    if (!TopicTitle(code.dataSet, entry.key).empty()) continue;
    // Counting goes on past kListedKeys, so KeyList can say how many more there are.
    if (lost.keys.size() < kListedKeys) lost.keys.push_back(entry.key);
    ++lost.count;
  }
  return lost;
}

void CheckIndex(Code& code, Report& report) {
  const std::string& file = code.idxFile;
  const std::string path = CodeFile(code, ".idx");
  platform::FileHead head;
  if (!ReadHead(path, file, kVerifyReadCap, report, head)) return;
  // The search covers the whole head, not only the reader's limit, so a zero anywhere in the first
  // kVerifyReadCap bytes is reported.
  if (const std::size_t zero = head.bytes.find('\0'); zero != std::string::npos) {
    const LostTopics lost = IndexTopicsAfter(code, head.bytes, zero);
    report.Add(
        "zero", file, [&] { return std::string("linha " + platform::GroupedNumber(LineOf(head.bytes, zero))); },
        [&] {
          return std::string("byte zero: o leitor não lê nada do índice depois dele") +
                 (lost.count > 0 ? "; tópicos que ficam de fora: " + KeyList(lost.keys, lost.count) : std::string());
        });
  }

  // Keys and titles come from the reader's own parse of the index in indexIni, so they stop where
  // the reader stops.
  const platform::IniFile::SectionEntries section = code.dataSet.indexIni->Entries(IndexFile::kSection);
  // Without the section nothing is added to `keys`, and the walk that follows finds no titled
  // topics.
  if (section.sections == 0) {
    report.Add("secao", file, "",
               [] { return "não há seção " + IndexFile::SectionHeader() + ": o código não tem tópico algum"; });
    return;
  }
  if (section.sections > 1) {
    report.Add("secao", file, "", [&] {
      return std::string("há " + platform::GroupedNumber(section.sections) + " seções " + IndexFile::SectionHeader() +
                         ": só a primeira é lida, as outras são ignoradas");
    });
  }
  for (const platform::IniFile::Entry& entry : section.entries) {
    const bool valid = IsTopicKey(entry.key);
    const auto line = [&entry] { return "linha " + platform::GroupedNumber(entry.line); };
    // A repeated key is reported and left out of `keys`, because its first occurrence already
    // stands there.
    if (entry.shadowed) {
      report.Add("repetida", file, line,
                 [&] { return std::string("a chave «" + ShownCut(entry.key) + "» é repetida: só a primeira é lida"); });
      continue;
    }
    // A malformed key is reported. If it has a title, it is still kept in `keys`, with valid
    // false; validKeys and CheckReach then skip it.
    if (!valid) {
      report.Add("chave", file, line, [&] {
        return std::string("a chave «" + ShownCut(entry.key) +
                           "» nunca é lida: uma chave de tópico é feita de números positivos sem zeros à esquerda, "
                           "ligados por \"-\", sem brancos");
      });
    }
    // An empty title adds nothing to `keys`, because the reader treats the key as absent.
    if (entry.value.empty()) {
      if (valid) {
        report.Add(
            "titulo", file, [&] { return std::string("tópico " + Shown(entry.key)); },
            "título vazio: o leitor o toma por ausente");
      }
      continue;
    }
    // valueChars counts the title as written and value holds what the reader keeps, so a larger
    // valueChars means the title was cut.
    if (valid && entry.valueChars > entry.value.size()) {
      report.Add(
          "titulo", file, [&] { return std::string("tópico " + Shown(entry.key)); },
          [&] {
            return std::string("título de " + platform::GroupedNumber(entry.valueChars) +
                               " caracteres: o leitor lê só os primeiros " +
                               platform::GroupedNumber(entry.value.size()));
          });
    }
    IndexKey key{entry.key, IndexFile::FoldKey(entry.key), valid};
    // emplace keeps the first index for a folded spelling; a later key that folds to the same text
    // does not replace it.
    code.keysByFolded.emplace(key.folded, code.keys.size());
    code.keys.push_back(std::move(key));
  }
  // validKeys holds views into the strings of `keys`, so it is filled only after the vector stops
  // growing. Views taken during the pushes could point at strings that have since moved.
  for (std::size_t i = 0; i < code.keys.size(); ++i) {
    if (code.keys[i].valid) code.validKeys.emplace(code.keys[i].key, i);
  }
}

// The topics that the lists reach, walked as the reader lists them: every child of a reached
// topic, in order, up to the first number without a title, and no deeper than 31 levels.
void WalkTopics(Code& code) {
  struct Frame {
    std::size_t topic;  // kNone for the root
    int next;
  };
  // An explicit stack walks the tree depth first. Each frame holds the next child number to try,
  // and the root frame starts at child 1.
  std::vector<Frame> stack{{kNone, 1}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const bool root = frame.topic == kNone;
    const int depth = root ? 0 : code.topics[frame.topic].depth;
    // At the level limit children are never looked for, so childEnd stays 0 and the topic counts
    // as a leaf.
    if (depth >= kMaxLevels) {
      stack.pop_back();
      continue;
    }
    std::string key =
        IndexFile::ChildKey(root ? std::string_view() : std::string_view(code.topics[frame.topic].key), frame.next);
    // The INT32_MAX test keeps ++frame.next from overflowing. childEnd records the first missing
    // child: with titles for "1" and "2" but none for "3", the root's childEnd is 3.
    if (frame.next == INT32_MAX || TopicTitle(code.dataSet, key).empty()) {
      (root ? code.rootChildEnd : code.topics[frame.topic].childEnd) = frame.next;
      stack.pop_back();
      continue;
    }
    // next is advanced before push_back, because push_back may reallocate the stack and leave
    // `frame` dangling.
    ++frame.next;
    // Topics are appended in pre-order, each one level deeper than its parent.
    code.topics.push_back(Topic{std::move(key), depth + 1});
    stack.push_back({code.topics.size() - 1, 1});
  }
  // Both maps are built after the walk, because topicsByKey holds views into the topics' keys and
  // the vector grew during the walk. longestTopicKey bounds the prefixes that ScanMarkers hashes.
  for (std::size_t i = 0; i < code.topics.size(); ++i) {
    const std::string& key = code.topics[i].key;
    code.topicsByKey.emplace(key, i);
    code.topicsByHash.emplace(code.hash.Of(key), i);
    code.longestTopicKey = std::max(code.longestTopicKey, key.size());
  }
}

void CheckReach(const Code& code, Report& report) {
  for (const IndexKey& key : code.keys) {
    // Only well-formed keys that the walk did not reach are explained, each by the first reason
    // that applies.
    if (!key.valid || code.topicsByKey.contains(key.key)) continue;
    const auto place = [&key] { return "tópico " + Shown(key.key); };
    // Depth is the number of components, one more than the dashes, so "1-2-3" has 3.
    const int depth = CountChar('-', key.key) + 1;
    if (depth > kMaxLevels) {
      report.Add("alcance", code.idxFile, place, [&] {
        return std::string("tem " + platform::GroupedNumber(static_cast<unsigned long long>(depth)) +
                           " componentes, mais que 31: as listas de tópicos não chegam a ele");
      });
      continue;
    }
    const std::string parent = Parent(key.key);
    std::string missing;
    // A one-component key is cut off by the root list; the message names rootChildEnd, the first
    // root number without a title.
    if (parent.empty()) {
      missing = std::to_string(code.rootChildEnd);
    } else if (const auto reached = code.topicsByKey.find(parent); reached != code.topicsByKey.end()) {
      // The parent is reached, so its list stops at childEnd. For key "2-5" under a reached "2"
      // whose childEnd is 3, child 3 of "2" is named.
      missing = IndexFile::ChildKey(parent, code.topics[reached->second].childEnd);
    } else if (code.validKeys.contains(parent)) {
      // A titled but unreached parent gets its own finding, so this one only points to it.
      report.Add("alcance", code.idxFile, place, [&] {
        return std::string("o tópico pai " + Shown(parent) + " também não é alcançado: as listas não chegam a ele");
      });
      continue;
    } else {
      report.Add("alcance", code.idxFile, place, [&] {
        return std::string("falta o tópico pai " + Shown(parent) + ": as listas de tópicos não chegam a ele");
      });
      continue;
    }
    report.Add("alcance", code.idxFile, place, [&] {
      return std::string("falta o tópico " + Shown(missing) +
                         ", que vem antes dele: a lista dos irmãos para ali e não chega a ele");
    });
  }
}

// ---- Header ----

// Walks groups as RTF nests them: "\" takes the next character with it, so "\{" and "\}" are text.
template <typename OnDepth>
void WalkBraces(std::string_view text, OnDepth onDepth) {
  // A backslash skips the character after it, so "\\" pairs off and never escapes a following
  // brace. onDepth gets the depth after each brace and its offset; an unmatched "}" takes the
  // depth below zero.
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      ++i;
    } else if (c == '{') {
      onDepth(++depth, i);
    } else if (c == '}') {
      onDepth(--depth, i);
    }
  }
}

void CheckHeader(Code& code, Report& report) {
  const std::string& file = code.hdrFile;
  platform::FileHead head;
  if (!ReadHead(CodeFile(code, ".hdr"), file, kVerifyReadCap, report, head)) return;
  // The text is what the reader would hold, cut at a zero byte or at the size limit, with those
  // cuts reported here.
  const std::string_view text = ReaderText(head, file, report, "");
  // Its length enters the size of every topic's document in CheckDisplays.
  code.headerChars = text.size();
  if (!text.starts_with("{\\rtf")) {
    report.Add("rtf", file, "", "não começa um documento RTF: os primeiros caracteres devem ser «{\\rtf»");
  }
  // The font table: the group that begins with "{\fonttbl", up to the brace that closes it.
  const std::size_t table = text.find("{\\fonttbl");
  bool fontZero = false;
  if (table != std::string_view::npos) {
    std::size_t tableEnd = text.size();
    bool closed = false;
    // The walk starts at the table's own "{", so the first return to depth 0 is its closing brace.
    // An unclosed table runs to the end of the text.
    WalkBraces(text.substr(table), [&](int depth, std::size_t at) {
      if (!closed && depth == 0) {
        closed = true;
        tableEnd = table + at;
      }
    });
    const std::string_view fonts = text.substr(table, tableEnd - table);
    // Any "\f0" counts unless a digit follows it, so "\f0\fswiss" defines font 0 but "\f01" does
    // not. A "\f0" at the very end of the table also counts.
    for (std::size_t at = fonts.find("\\f0"); at != std::string_view::npos; at = fonts.find("\\f0", at + 1)) {
      if (at + 3 >= fonts.size() || !(fonts[at + 3] >= '0' && fonts[at + 3] <= '9')) {
        fontZero = true;
        break;
      }
    }
  }
  if (!fontZero) {
    report.Add("fonte", file, "", [&] {
      return std::string(table == std::string_view::npos
                             ? "não tem tabela de fontes ({\\fonttbl): falta a fonte 0 que o texto de erro usa"
                             : "a tabela de fontes não define a fonte 0 (\\f0) que o texto de erro usa");
    });
  }
  // low is the lowest depth reached and final the depth after the last brace. A header without
  // braces leaves both at 0, which is reported below.
  int low = 0;
  int final = 0;
  WalkBraces(text, [&](int depth, std::size_t) {
    low = std::min(low, depth);
    final = depth;
  });
  // The header must leave exactly the document's group open, because the topic text follows inside
  // that group.
  if (low < 0 || final != 1) {
    report.Add("grupos", file, "", [&] {
      if (low < 0) return std::string("fecha com «}» um grupo que não abriu: o documento acaba ali");
      if (final < 1) {
        return std::string("fecha o grupo do documento, ou não o abre: o texto dos tópicos fica fora dele");
      }
      return "deixa " + platform::GroupedNumber(static_cast<unsigned long long>(final)) +
             " grupos abertos: só o do documento deve ficar aberto, para o «}» final o fechar";
    });
  }
}

// ---- Data text ----

// One pass over the data text: every "[" and its run of key characters; for every reached
// topic the first "[" at which "[" + key occurs (any prefix of a run ending in a digit), and
// how far the reader's descent along "-1" goes from it.
void ScanMarkers(Code& code) {
  const std::string_view text = code.dataText;
  std::vector<int> ones;
  // Lines are counted onward from the previous "[", so the text is scanned for newlines only once.
  std::size_t line = 1;
  std::size_t lineAt = 0;
  for (std::size_t at = text.find('['); at != std::string_view::npos; at = text.find('[', at + 1)) {
    line += static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(lineAt),
                                                text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    lineAt = at;
    std::size_t end = at + 1;
    while (end < text.size() && IsKeyChar(text[end])) ++end;
    const std::string_view run = text.substr(at + 1, end - at - 1);
    const int index = static_cast<int>(code.markers.size());
    // Offsets fit in 32 bits because dataText never exceeds the reader's limit.
    code.markers.push_back(Marker{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(run.size()),
                                  static_cast<std::uint32_t>(line)});
    // ownMarker is the first marker whose whole run is exactly a reached key.
    if (const auto owner = code.topicsByKey.find(run); owner != code.topicsByKey.end()) {
      if (code.topics[owner->second].ownMarker < 0) code.topics[owner->second].ownMarker = index;
    }

    // ones[i]: how many "-1" follow one another from run[i] on.
    const std::size_t reach = std::min(run.size(), code.longestTopicKey);
    // reach is capped at longestTopicKey because no topic key is longer, and an empty run has
    // nothing to match.
    if (reach == 0) continue;
    // The two spare slots let ones[i + 1] and ones[i + 2] be read at the end of the run. For run
    // "3-1-1", ones[1] is 2 and ones[3] is 1.
    ones.assign(run.size() + 2, 0);
    for (std::size_t i = run.size(); i-- > 0;) {
      if (run[i] == '-' && i + 1 < run.size() && run[i + 1] == '1') ones[i] = 1 + ones[i + 2];
    }
    KeyHash::State state;
    // The hash grows one character at a time, so each prefix costs one step. Prefixes ending in
    // "-" are skipped.
    for (std::size_t i = 0; i < reach; ++i) {
      state = code.hash.Next(state, run[i]);
      if (run[i] == '-') continue;
      const auto found = code.topicsByHash.find(KeyHash::Key(state));
      if (found == code.topicsByHash.end()) continue;
      Topic& topic = code.topics[found->second];
      // The prefix is compared as text only before firstMarker is set, which guards that first
      // choice against a hash match with a different key.
      if (topic.firstMarker < 0) {
        if (topic.key != run.substr(0, i + 1)) continue;
        topic.firstMarker = index;
      }
      // The chain counts the "-1" steps right after the matched prefix: topic "3" in run "3-1-1"
      // gets 2. chainBest starts at -1, so the first match sets chainMarker even with chain 0.
      const int chain = ones[i + 1];
      if (chain > topic.chainBest) {
        topic.chainBest = chain;
        topic.chainMarker = index;
      }
    }
  }
  // Each marker's brace balance covers the text after its run up to the next "[", or up to the end
  // of the text for the last marker.
  for (std::size_t i = 0; i < code.markers.size(); ++i) {
    Marker& marker = code.markers[i];
    const std::size_t from = marker.at + 1 + marker.runLength;
    const std::size_t to = i + 1 < code.markers.size() ? code.markers[i + 1].at : text.size();
    WalkBraces(text.substr(from, to - from), [&marker](int depth, std::size_t) {
      marker.braceLow = std::min(marker.braceLow, depth);
      marker.braceFinal = depth;
    });
  }
}

std::string_view Run(const Code& code, const Marker& marker) {
  return code.dataText.substr(marker.at + 1, marker.runLength);
}

void CheckMarkers(const Code& code, Report& report) {
  const std::string& file = code.datFile;
  for (std::size_t i = 0; i < code.markers.size(); ++i) {
    const Marker& marker = code.markers[i];
    const std::string_view run = Run(code, marker);
    const auto line = [&marker] { return "linha " + platform::GroupedNumber(marker.line); };
    // A "[" whose run is not a well-formed key still ends the previous topic's text. The excerpt
    // takes 12 bytes past the run, cut to 24.
    if (!IsTopicKey(run)) {
      report.Add("colchete", file, line, [&] {
        return std::string("um «[» que não abre marcador de tópico (em «" +
                           ShownCut(code.dataText.substr(marker.at, marker.runLength + 12), 24) +
                           "»): o texto do tópico anterior acaba aqui");
      });
      continue;
    }
    // For a reached key only its first exact marker is shown, and each later one is reported.
    if (const auto topic = code.topicsByKey.find(run); topic != code.topicsByKey.end()) {
      const Topic& owner = code.topics[topic->second];
      if (owner.ownMarker != static_cast<int>(i)) {
        report.Add("repetido", file, line, [&] {
          return std::string("o marcador [" + ShownCut(run) + " se repete (o primeiro está na linha " +
                             platform::GroupedNumber(code.markers[static_cast<std::size_t>(owner.ownMarker)].line) +
                             "): o texto deste nunca é mostrado");
        });
      }
      continue;
    }
    if (code.validKeys.contains(run)) continue;  // reported as out of reach
    report.Add("marcador", file, line,
               [&] { return std::string("marcador [" + ShownCut(run) + " de uma chave que o índice não tem"); });
  }
}

// What the reader shows for each topic without children, against its own marker's text.
template <typename LostNote>
void CheckDisplays(const Code& code, LostNote lostNote, Report& report) {
  const std::string& file = code.datFile;
  const auto markerText = [&code](int index) {
    return "«[" + ShownCut(Run(code, code.markers[static_cast<std::size_t>(index)])) + "»";
  };
  for (const Topic& topic : code.topics) {
    // Topics with children show their lists, so only leaves are checked against markers.
    if (!topic.Leaf()) continue;
    const auto place = [&topic] { return "tópico " + Shown(topic.key); };
    const auto marker = [&topic] { return "«[" + ShownCut(topic.key) + "»"; };
    // With no marker, the reader falls back to the text after the first "[" of the parent key, or
    // to the error document when the parent has none. lostNote adds where the marker stands when
    // it lies past the cut.
    if (topic.firstMarker < 0) {
      std::string text = "não tem marcador " + marker() + lostNote(topic);
      const std::string parent = Parent(topic.key);
      const auto reached = code.topicsByKey.find(parent);
      const int parentMarker = reached == code.topicsByKey.end() ? -1 : code.topics[reached->second].firstMarker;
      if (parentMarker >= 0) {
        text += ": o leitor mostra em seu lugar o texto que segue o primeiro «[" + Shown(parent) + "», em " +
                markerText(parentMarker);
      } else {
        text += ": o leitor mostra o documento de erro";
      }
      report.Add("exibe", file, place, [&] { return std::string(text); });
      continue;
    }
    // A descent along "-1" is reported in place of the other display checks, because the text
    // shown is then that of the deeper marker.
    if (topic.chainBest > 0) {
      report.Add("exibe", file, place, [&] {
        return std::string("o índice não tem o tópico " + Shown(topic.key) + "-1, mas o texto de dados tem " +
                           markerText(topic.chainMarker) + ": o leitor desce até ele e mostra o texto dele");
      });
      continue;
    }
    const Marker& first = code.markers[static_cast<std::size_t>(topic.firstMarker)];
    // firstMarker matches a prefix, so a longer run means another key's marker comes first, as
    // "[2-3" before any "[2" for topic "2".
    if (first.runLength != topic.key.size()) {
      report.Add("exibe", file, place, [&] {
        return std::string("o primeiro " + marker() + " do texto de dados está em " + markerText(topic.firstMarker) +
                           " (linha " + platform::GroupedNumber(first.line) +
                           "): o leitor mostra o texto dele em lugar do seu");
      });
      continue;
    }
    if (first.braceLow < 0 || first.braceFinal != 0) {
      report.Add("chaves", file, place, [&] {
        return std::string(first.braceLow < 0
                               ? std::string("o texto fecha com «}» um grupo que não abriu: corta o documento")
                               : "o texto deixa " +
                                     platform::GroupedNumber(static_cast<unsigned long long>(first.braceFinal)) +
                                     " grupos «{» sem fechar");
      });
    }
    const std::size_t next = static_cast<std::size_t>(topic.firstMarker) + 1 < code.markers.size()
                                 ? code.markers[static_cast<std::size_t>(topic.firstMarker) + 1].at
                                 : code.dataText.size();
    // The header, the text between the run and the next "[", and one more. With 500 header chars,
    // a 3-character run at 1,000 and the next "[" at 1,200, this is 500 + 196 + 1 = 697.
    const std::size_t document = code.headerChars + (next - first.at - 1 - first.runLength) + 1;
    if (document > kMaxTopicDocument) {
      report.Add("documento", file, place, [&] {
        return std::string("o documento do tópico teria " + platform::GroupedNumber(document) +
                           " caracteres, mais que " + platform::GroupedNumber(kMaxTopicDocument) +
                           ": o leitor não o mostra inteiro");
      });
    }
  }
}

void CheckData(Code& code, Report& report) {
  const std::string& file = code.datFile;
  platform::FileHead head;
  if (!ReadHead(CodeFile(code, ".dat"), file, kVerifyReadCap, report, head)) return;
  const std::string_view raw = head.bytes;
  // The cut matches ReaderText's. It is made here so the markers are scanned before the findings
  // about the cut are worded.
  const std::size_t limit = std::min<std::size_t>(raw.size(), platform::kMaxWholeFileBytes);
  const std::size_t zero = raw.substr(0, limit).find('\0');
  const std::size_t cut = zero == std::string_view::npos ? limit : zero;
  code.dataText = raw.substr(0, cut);
  // ScanMarkers must run first, because the scan below relies on ownMarker to skip topics that
  // already have a marker in view.
  ScanMarkers(code);

  // The topics whose own markers stand only where the reader does not look.
  std::vector<std::string> lostKeys;
  std::unordered_map<std::string_view, bool> lost;
  // The search runs from the cut through the rest of the head. It looks for reached topics that
  // have no exact marker in view and counts each such key once; the views point into head, which
  // outlives them here.
  for (std::size_t at = raw.find('[', cut); at != std::string_view::npos; at = raw.find('[', at + 1)) {
    std::size_t end = at + 1;
    while (end < raw.size() && IsKeyChar(raw[end])) ++end;
    const std::string_view run = raw.substr(at + 1, end - at - 1);
    const auto topic = code.topicsByKey.find(run);
    if (topic == code.topicsByKey.end() || code.topics[topic->second].ownMarker >= 0) continue;
    if (!lost.emplace(run, true).second) continue;
    if (lostKeys.size() < kListedKeys) lostKeys.emplace_back(run);
  }
  std::string lostText;
  if (!lost.empty()) lostText = "; marcadores que ficam de fora: " + KeyList(lostKeys, lost.size());
  // When the head stopped at the read cap and the text was cut by size, not by a zero byte, the
  // bytes beyond the head were never searched. The note gives their count.
  if (head.size > raw.size() && cut == limit) {
    lostText += " (os últimos " + platform::GroupedNumber(head.size - raw.size()) + " bytes não foram conferidos)";
  }
  // Only the findings are wanted here: dataText is already set, and lostText is added to the zero
  // or size message.
  ReaderText(head, file, report, lostText.c_str());
  CheckMarkers(code, report);
  // This names the cut that hid a topic's marker, for the topics that CheckDisplays finds without
  // one.
  const std::string where =
      zero == std::string_view::npos
          ? " (está depois do limite de " + platform::GroupedNumber(platform::kMaxWholeFileBytes) + " bytes)"
          : std::string(" (está depois do byte zero)");
  CheckDisplays(
      code, [&](const Topic& topic) { return lost.contains(topic.key) ? where : std::string(); }, report);
}

}  // namespace

void VerifyCodeFiles(const std::string& dataFolder, const std::string& baseName, Report& report) {
  Code code;
  code.folder = dataFolder;
  code.base = baseName;
  // File names are shown relative to the folder, as findings name them.
  code.idxFile = FileNameIn(dataFolder, CodeFile(code, ".idx"));
  code.hdrFile = FileNameIn(dataFolder, CodeFile(code, ".hdr"));
  code.datFile = FileNameIn(dataFolder, CodeFile(code, ".dat"));
  code.prcFile = FileNameIn(dataFolder, CodeFile(code, ".prc"));
  // This is the reader's parse of the index, which CheckIndex and TopicTitle read.
  code.dataSet.indexIni = std::make_unique<platform::IniFile>(CodeFile(code, ".idx"));

  // The order matters. The walk needs the index, CheckReach needs the walk, and CheckData needs
  // both the topics and headerChars from CheckHeader. Each EndFile closes one file's findings, so
  // the cap on a check counts per file.
  CheckIndex(code, report);
  WalkTopics(code);
  CheckReach(code, report);
  report.EndFile(code.idxFile);
  CheckHeader(code, report);
  report.EndFile(code.hdrFile);
  CheckData(code, report);
  report.EndFile(code.datFile);
  CheckSearch(code, report);
  report.EndFile(code.prcFile);
}

}  // namespace qv::datasets::verify
