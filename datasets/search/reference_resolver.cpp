/*
 * Resolves references found in a law's text to codes and articles of the library, and builds the
 * texts that show them. One Code state per catalogue entry holds a short name, an act and a
 * KnownLaws index, all set in the constructor, plus an article table and a data set that are read
 * on first use. Resolve maps the mentioned law to a code through CodeOfLaw, then searches that
 * code's volumes for the article. Shown, Tooltip and TargetText present the result, and Tooltip
 * reads the article's first line through FirstLine. The caches are filled from const methods
 * through the pointers held in state_.
 */
#include "reference_resolver.h"

#include <optional>
#include <unordered_set>

#include "topic_display.h"
#include "topic_text.h"
#include "ansi.h"
#include "rich_text.h"

namespace qv::datasets {
namespace {

constexpr std::string_view kEllipsis = "\x85";
constexpr std::string_view kSpacedDash = " \x97 ";

// Lengths are compared first, so names of different sizes fail without making upper-cased copies.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && platform::UpperCase1252(a) == platform::UpperCase1252(b);
}

// Space, tab and byte A0 all count as blanks.
bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\xA0'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlankChar(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankChar(s.back())) s.remove_suffix(1);
  return s;
}

// A line without the amendment notes that end it: "... são: (Redação dada pela ...)".
std::string_view WithoutTrailingNotes(std::string_view line) {
  // Notes are peeled off the end one at a time: each pass trims, then cuts at the last '(' when
  // the line ends in ')' and that parenthesis opens like a note. Example: "são: (Redação dada pela
  // Lei 1) (Vide Lei 2)" loses both notes and gives "são:".
  for (;;) {
    line = Trim(line);
    if (line.empty() || line.back() != ')') return line;
    const std::size_t open = line.rfind('(');
    if (open == std::string_view::npos) return line;
    // Only a note goes: one that names an act or begins as notes do.
    const std::string upper = platform::UpperCase1252(line.substr(open, 12));
    const bool note = upper.starts_with("(REDA") || upper.starts_with("(INCLU") || upper.starts_with("(VIDE") ||
                      upper.starts_with("(ACRESC") || upper.starts_with("(VIG") || upper.starts_with("(REGULAMENT") ||
                      upper.starts_with("(RENUMER") || upper.starts_with("(PRODU");
    // A closing parenthesis that is no note stays, and it ends the peeling even if notes come
    // before it.
    if (!note) return line;
    line = line.substr(0, open);
  }
}

// The words of a line up to about `most` characters, cut between words.
std::string Cut(std::string_view line, std::size_t most, bool more) {
  if (line.size() > most) {
    // The cut goes at the last space at or before `most`, unless that keeps less than half of
    // `most`, in which case it is a hard cut at `most`. Example: with most 100 and the last space
    // at 30, the text is cut at 100.
    std::size_t cut = line.rfind(' ', most);
    if (cut == std::string_view::npos || cut < most / 2) cut = most;
    line = Trim(line.substr(0, cut));
    more = true;
  }
  std::string text(line);
  // The ellipsis is added whenever the text was cut, and also when the caller says more follows,
  // even if this line fit.
  if (more) text.append(" ").append(kEllipsis);
  return text;
}

}  // namespace

// The Tried flags record an attempt even when it failed, so the table and the data are each loaded
// at most once.
struct ReferenceResolver::Code {
  std::string shortName;
  ActNumber act;
  // -1 when the code matches no known law; otherwise an index into KnownLaws().
  int known = -1;
  bool tableTried = false;
  std::unique_ptr<ArticleTable> table;
  std::string tableStamp;  // CodeStamp of the files the table was read from
  bool dataTried = false;
  DataSet data;
};

ReferenceResolver::ReferenceResolver(std::string dataFolder)
    : ReferenceResolver(dataFolder, LoadCatalogueFromFolder(dataFolder)) {}

ReferenceResolver::ReferenceResolver(std::string dataFolder, std::vector<CodeEntry> codes)
    : folder_(std::move(dataFolder)), codes_(std::move(codes)) {
  const std::span<const KnownLaw> known = KnownLaws();
  for (const CodeEntry& entry : codes_) {
    baseNames_.push_back(entry.baseName);
    auto code = std::make_unique<Code>();
    const std::string_view name = entry.displayName;
    // The short name is the display name up to the first " (" or the start of the spaced dash,
    // whichever comes first; the act is read from the text after the first '('.
    std::size_t end = name.find(" (");
    end = std::min(end, name.find(kSpacedDash.substr(0, 2)));
    code->shortName = std::string(Trim(name.substr(0, end)));
    if (const std::size_t open = name.find('('); open != std::string_view::npos) {
      code->act = ParseAct(name.substr(open + 1));
    }
    // A law added under its page's title is named by its act: "Lei nº 9.099, de 26 de ...".
    if (code->act.Empty()) code->act = ParseAct(name);
    // The scan stops at the first known law that matches by act or by any alias equal to the short
    // name, compared case-blind.
    for (std::size_t k = 0; k < known.size() && code->known < 0; ++k) {
      if (!code->act.Empty() && !known[k].act.Empty() && code->act.SameAct(known[k].act)) {
        code->known = static_cast<int>(k);
      }
      for (std::string_view alias : known[k].names) {
        if (SameName(alias, code->shortName)) code->known = static_cast<int>(k);
      }
    }
    state_.push_back(std::move(code));
  }
}

ReferenceResolver::~ReferenceResolver() = default;

// Exact match on the base, searched linearly; -1 when absent.
int ReferenceResolver::CodeIndex(std::string_view base) const {
  for (std::size_t i = 0; i < codes_.size(); ++i) {
    if (codes_[i].baseName == base) return static_cast<int>(i);
  }
  return -1;
}

const std::string& ReferenceResolver::ShortName(int code) const { return state_[code]->shortName; }

const ActNumber& ReferenceResolver::CodeAct(int code) const { return state_[code]->act; }

// Gives a catalogue index, or -1 when no code in the library matches; kThisCode counts only when
// current is in range.
int ReferenceResolver::CodeOfLaw(const LawMention& law, int current) const {
  const int count = static_cast<int>(codes_.size());
  switch (law.kind) {
    case LawMention::Kind::kThisCode:
      return current >= 0 && current < count ? current : -1;
    case LawMention::Kind::kUnread:
      return -1;
    case LawMention::Kind::kKnown:
      for (int i = 0; i < count; ++i) {
        if (state_[i]->known == law.known) return i;
      }
      return -1;
    case LawMention::Kind::kAct: {
      for (int i = 0; i < count; ++i) {
        if (!state_[i]->act.Empty() && state_[i]->act.SameAct(law.act)) return i;
      }
      // A code whose name gives no act may still be a known law with that act.
      const std::span<const KnownLaw> known = KnownLaws();
      for (int i = 0; i < count; ++i) {
        const int k = state_[i]->known;
        if (k >= 0 && !known[k].act.Empty() && known[k].act.SameAct(law.act)) return i;
      }
      return -1;
    }
  }
  return -1;
}

const ArticleTable* ReferenceResolver::Articles(int code) const {
  Code& state = *state_[code];
  if (!state.tableTried) {
    state.tableTried = true;
    // The table and its stamp are taken within the same ReadWhole call; if no table results, null
    // is returned on every later call.
    ReadWhole(folder_, [&] {
      const platform::IniFile index(CodeFilePathInFolder(folder_, codes_[code].baseName, ".idx"));
      state.table = std::make_unique<ArticleTable>(index);
      state.tableStamp = CodeStamp(folder_, codes_[code].baseName);
    });
  }
  return state.table.get();
}

// Outside the library, the law is shown by its act's citation or by the known law's first name; a
// mention without an article targets the code itself.
ReferenceTarget ReferenceResolver::Resolve(const Reference& reference, int current, std::string_view readKey) const {
  ReferenceTarget target;
  const int code = CodeOfLaw(reference.law, current);
  if (code < 0) {
    target.status = ReferenceTarget::Status::kOutsideLibrary;
    if (reference.law.kind == LawMention::Kind::kAct) {
      target.law = reference.law.act.Text();
    } else if (reference.law.kind == LawMention::Kind::kKnown) {
      target.law = std::string(KnownLaws()[reference.law.known].names.front());
    }
    return target;
  }
  target.code = code;
  target.base = codes_[code].baseName;
  if (reference.article.empty()) {
    target.status = ReferenceTarget::Status::kFound;
    target.title = codes_[code].displayName;
    return target;
  }
  // The part asked for: the one the text is read in, the body, or one by its name.
  using Part = LawMention::Part;
  std::optional<std::string> part;
  // The part being read is used only when the reference points back to the current code and a key
  // is being read; it then narrows the search to that part.
  if (reference.law.part == Part::kAsRead && code == current && !readKey.empty()) {
    if (const ArticleTable* table = Articles(current)) part = table->PartOf(readKey);
  }
  // The first volume whose table holds the article wins, so the target can be a volume other than
  // `code`; a volume that lacks a named part is skipped.
  for (const int volume : VolumesOf(baseNames_, code)) {
    const ArticleTable* table = Articles(volume);
    if (table == nullptr) continue;
    const ArticleTable::Topic* topic = nullptr;
    if (reference.law.part == Part::kNamed) {
      const std::string* named = table->PartNamed(reference.law.partName);
      topic = named != nullptr ? table->FindInPart(*named, reference.article) : nullptr;
    } else if (part && !part->empty()) {
      topic = table->FindInPart(*part, reference.article);
    } else {
      topic = table->FindNormalized(reference.article);
    }
    if (topic == nullptr) continue;
    target.status = ReferenceTarget::Status::kFound;
    target.code = volume;
    target.base = codes_[volume].baseName;
    target.key = topic->key;
    target.title = topic->title;
    return target;
  }
  // A target that is not found keeps its code, so the tooltip can name the code that was searched.
  target.status = ReferenceTarget::Status::kNotFound;
  target.title.assign("Art. ").append(reference.article);
  return target;
}

// Unread laws are never shown, and references with an article always are; a bare mention of a law
// is shown only when found and not one of the current code's own volumes.
bool ReferenceResolver::Shown(const Reference& reference, const ReferenceTarget& target, int current) const {
  if (reference.law.kind == LawMention::Kind::kUnread) return false;
  if (!reference.article.empty()) return true;
  if (target.status != ReferenceTarget::Status::kFound) return false;
  for (const int volume : VolumesOf(baseNames_, current)) {
    if (volume == target.code) return false;
  }
  return true;
}

std::string ReferenceResolver::FirstLine(int code, const std::string& key) const {
  Code& state = *state_[code];
  if (!state.dataTried) {
    state.dataTried = true;
    state.data = OpenDataSetFromFolder(folder_, codes_[code].baseName);
  }
  // The key is of the table's files: a text replaced since then has nothing to say of it.
  if (state.tableTried && state.data.stamp != state.tableStamp) return {};
  platform::RichText rich;
  PrepareTopic(rich, ExtractTopic(state.data.dataText, state.data.headerText, key), std::nullopt);
  const std::string text = rich.Text();
  // The first line holds the label; what follows it there is the text, unless it is the
  // article's heading in italics, in which case the text begins on the next line.
  std::size_t lineStart = 0;
  // Up to three lines are tried; the first one with text left after removing the label, an italic
  // heading and the trailing notes is returned.
  for (int line = 0; line < 3 && lineStart < text.size(); ++line) {
    std::size_t lineEnd = text.find("\r\n", lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    std::string_view body = std::string_view(text).substr(lineStart, lineEnd - lineStart);
    std::size_t skip = 0;
    if (line == 0) {
      // Past "Art. 47", then blanks and a dash or dot.
      const std::string_view upper = body.substr(0, 3);
      // On the first line the skip passes "Art", the number, then blanks, hyphens, byte 96 and
      // dots. Example: "Art. 47 - Da pena" resumes at "Da pena".
      if (SameName(upper, "ART")) {
        std::size_t p = 3;
        while (p < body.size() && !IsBlankChar(body[p])) ++p;
        while (p < body.size() && IsBlankChar(body[p])) ++p;
        while (p < body.size() && !IsBlankChar(body[p])) ++p;
        while (p < body.size() && (IsBlankChar(body[p]) || body[p] == '-' || body[p] == '\x96' || body[p] == '.')) ++p;
        skip = p;
        // A heading in italics is no text.
        rich.SetSelStart(static_cast<int>(lineStart + skip));
        rich.SetSelLength(1);
        if (skip < body.size() && rich.SelFormat().styles.italic) skip = body.size();
      }
    }
    const std::string_view rest = WithoutTrailingNotes(body.substr(std::min(skip, body.size())));
    // The + 2 steps over the CRLF; `more` asks Cut for the ellipsis when any text follows this
    // line.
    const bool more = lineEnd + 2 < text.size();
    if (!rest.empty()) return Cut(rest, kTooltipChars, more);
    lineStart = lineEnd + 2;
  }
  return {};
}

std::string ReferenceResolver::Tooltip(const ReferenceTarget& target) const {
  using Status = ReferenceTarget::Status;
  const std::string dash(kSpacedDash);
  switch (target.status) {
    case Status::kOutsideLibrary:
      return target.law + dash + "n\xE3o est\xE1 na biblioteca";
    case Status::kNotFound:
      return target.title + dash + "n\xE3o encontrado no " + ShortName(target.code);
    case Status::kFound:
      break;
  }
  // A found code with no key shows only its short name; otherwise the tip is the short name, the
  // label and the first line of the article's text.
  if (target.key.empty()) return ShortName(target.code);
  std::string label = target.title;
  const std::string normalized = NormalizeTitleArticle(label);
  // "Art. 47" from a title "Art. 47 - Da pena".
  if (!normalized.empty()) {
    // The label keeps the title up to the first blank, tab or hyphen after its second word.
    // Example: "Art. 47 - Da pena" gives "Art. 47".
    std::size_t p = 0;
    while (p < label.size() && IsBlankChar(label[p])) ++p;
    std::size_t q = label.find_first_of(" \t", p);
    if (q != std::string::npos) q = label.find_first_of(" \t-", label.find_first_not_of(" \t", q));
    label = std::string(Trim(std::string_view(label).substr(p, q == std::string::npos ? std::string::npos : q - p)));
  }
  std::string tip = ShortName(target.code) + ", " + label;
  const std::string line = FirstLine(target.code, target.key);
  if (!line.empty()) tip += dash + line;
  return tip;
}

std::string ReferenceResolver::TargetText(const ReferenceTarget& target, const std::vector<CodeEntry>& codes) {
  using Status = ReferenceTarget::Status;
  switch (target.status) {
    case Status::kOutsideLibrary:
      return std::string("fora da biblioteca: ").append(target.law);
    case Status::kNotFound:
      return "n\xE3o encontrado";
    case Status::kFound:
      break;
  }
  // The catalogue is passed in because the method is static and holds no codes_ of its own.
  if (target.key.empty()) return target.base + " " + codes[target.code].displayName;
  return target.base + " " + target.key + " " + target.title;
}

std::string TopicPlainText(std::string_view topicDocument) {
  platform::RichText rich;
  PrepareTopic(rich, topicDocument, std::nullopt);
  return rich.Text();
}

void ForEachTopicDocument(const DataSet& dataSet,
                          const std::function<bool(std::string_view key, const std::string& document)>& call) {
  const std::string_view data = dataSet.dataText;
  std::unordered_set<std::string_view> seen;
  std::string document;
  // A key runs from '[' to a line end or the next '['; its body runs to the next '['. Each key is
  // reported once, at its first marker, and only if it is a topic key with a title.
  for (std::size_t at = data.find('['); at != std::string_view::npos;) {
    std::size_t keyEnd = at + 1;
    while (keyEnd < data.size() && data[keyEnd] != '\r' && data[keyEnd] != '\n' && data[keyEnd] != '[') ++keyEnd;
    const std::size_t next = data.find('[', keyEnd);
    const std::string_view key = data.substr(at + 1, keyEnd - at - 1);
    const std::string_view body = data.substr(keyEnd, (next == std::string_view::npos ? data.size() : next) - keyEnd);
    // The first marker of a key is the one the reader shows.
    if (IsTopicKey(key) && seen.insert(key).second && !TopicTitle(dataSet, key).empty()) {
      // The document is the header text, then the body, then a closing brace; a callback that
      // returns false stops the walk.
      document.assign(dataSet.headerText).append(body).push_back('}');
      if (!call(key, document)) return;
    }
    at = next;
  }
}

}  // namespace qv::datasets
