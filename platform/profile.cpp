#include "profile.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ansi.h"
#include "files.h"

namespace qv::platform {

namespace {

constexpr std::size_t kMaxValueChars = kMaxIniValueChars;

std::string_view Trim(std::string_view s) { return TrimIniBlanks(s); }

bool IsQuoted(std::string_view value) {
  return value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
}

// Names match without regard to letter case, accented letters included.
std::string Fold(std::string_view name) { return UpperCase1252(Trim(name)); }

bool IsFolded(std::string_view name) {
  for (const char c : name) {
    if (UpperChar1252(c) != c) return false;
  }
  return true;
}

// Lets a map of folded names be searched with a view, without a copy of the name.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// The value before the cut to kMaxValueChars.
std::string_view WholeValue(std::string_view raw) {
  std::string_view value = Trim(raw);
  if (IsQuoted(value)) value = value.substr(1, value.size() - 2);
  return value;
}

std::string CleanValue(std::string_view raw) { return std::string(WholeValue(raw).substr(0, kMaxValueChars)); }

enum class ReadResult { kOk, kMissing, kFailed };

// `out` ends at the file's first zero byte; `wholeFile` tells whether it is all of the file.
ReadResult ReadFile(const std::string& path, std::string& out, bool& wholeFile) {
  FileStatus status = FileStatus::kUnreadable;
  std::optional<FileText> text = ReadFileText(path, kMaxTextFileBytes, &status);
  wholeFile = text && text->end == TextEnd::kEndOfFile;
  // A file past the cap is no profile anyone wrote: it reads as one that cannot be read.
  if (!text || text->end == TextEnd::kLimit) {
    out.clear();
    return !text && status == FileStatus::kMissing ? ReadResult::kMissing : ReadResult::kFailed;
  }
  out = std::move(text->bytes);
  return ReadResult::kOk;
}

}  // namespace

std::string_view TrimIniBlanks(std::string_view s) {
  while (!s.empty() && IsIniBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsIniBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string QuotedIniValue(std::string_view value) {
  std::string out(value);
  if (IsQuoted(value)) {
    out.insert(out.begin(), value.front());
    out.push_back(value.front());
  }
  return out;
}

struct IniFile::Parsed {
  struct Key {
    std::size_t line;  // index in `lines`
    std::string value;
  };
  struct Section {
    std::unordered_map<std::string, Key, NameHash, std::equal_to<>> keys;  // folded name; the first wins
    std::size_t longestKey = 0;
    std::string name;                   // folded
    std::vector<std::size_t> keyLines;  // every key line, in file order
    std::size_t lastLine = 0;           // last non-blank line of the section, header included
  };

  std::vector<std::string> lines;                             // the file's lines without their line ends
  std::vector<Section> sections;                              // in file order, duplicates included
  std::unordered_map<std::string, std::size_t> sectionIndex;  // folded name -> first section
  bool unreadable = false;      // the file exists but could not be read: never overwrite it
  bool endsWithLineEnd = true;  // an append then starts a line of its own
  // The size of the file that `lines` stand for; an append is safe only while the file still
  // has it (nothing past a zero byte, no change by others).
  static constexpr std::size_t kNoAppend = static_cast<std::size_t>(-1);
  std::size_t fileBytes = 0;

  // `text` is the file's text; `wholeFile` when it is all of the file.
  void Parse(std::string_view text, bool wholeFile) {
    fileBytes = wholeFile ? text.size() : kNoAppend;
    lines.clear();
    sections.clear();
    sectionIndex.clear();
    endsWithLineEnd = text.empty() || text.back() == '\n';
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines.emplace_back(line);
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) AddLine(i);
  }

  void AddLine(std::size_t i) {
    const std::string_view line = Trim(lines[i]);
    if (line.empty() || line.front() == ';') return;
    if (line.front() == '[') {
      const std::size_t close = line.rfind(']');
      if (close != std::string_view::npos) {
        sections.emplace_back();
        sections.back().lastLine = i;
        sections.back().name = Fold(line.substr(1, close - 1));
        sectionIndex.emplace(sections.back().name, sections.size() - 1);
        return;
      }
    }
    if (sections.empty()) return;  // keys before the first section belong to none
    sections.back().lastLine = i;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return;
    sections.back().keyLines.push_back(i);
    std::string name = Fold(line.substr(0, equals));
    sections.back().longestKey = std::max(sections.back().longestKey, name.size());
    sections.back().keys.emplace(std::move(name), Key{i, CleanValue(line.substr(equals + 1))});
  }
};

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

IniFile::~IniFile() = default;

const IniFile::Parsed& IniFile::Load() const {
  if (!parsed_) {
    parsed_ = std::make_unique<Parsed>();
    std::string text;
    bool wholeFile = false;
    const ReadResult result = ReadFile(path_, text, wholeFile);
    parsed_->unreadable = result == ReadResult::kFailed;
    parsed_->Parse(text, wholeFile || result == ReadResult::kMissing);
  }
  return *parsed_;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
  const Parsed& parsed = Load();
  const auto found = parsed.sectionIndex.find(Fold(section));
  if (found == parsed.sectionIndex.end()) return std::string(fallback);
  // Lookups come with every cut of a found topic's key: a name longer than any in the section
  // is missing without hashing it, and one already folded is looked up without a copy.
  const Parsed::Section& target = parsed.sections[found->second];
  const std::string_view name = Trim(key);
  if (name.size() > target.longestKey) return std::string(fallback);
  const auto entry = IsFolded(name) ? target.keys.find(name) : target.keys.find(UpperCase1252(name));
  if (entry == target.keys.end()) return std::string(fallback);
  return entry->second.value;
}

IniFile::SectionEntries IniFile::Entries(std::string_view section) const {
  const Parsed& parsed = Load();
  SectionEntries result;
  const std::string folded = Fold(section);
  for (const Parsed::Section& each : parsed.sections) result.sections += each.name == folded ? 1 : 0;
  const auto found = parsed.sectionIndex.find(folded);
  if (found == parsed.sectionIndex.end()) return result;
  const Parsed::Section& target = parsed.sections[found->second];
  result.entries.reserve(target.keyLines.size());
  for (const std::size_t i : target.keyLines) {
    const std::string_view line = Trim(parsed.lines[i]);
    const std::size_t equals = line.find('=');
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = WholeValue(line.substr(equals + 1));
    const auto read = target.keys.find(Fold(key));
    result.entries.push_back(Entry{i + 1, std::string(key), std::string(value.substr(0, kMaxValueChars)), value.size(),
                                   read == target.keys.end() || read->second.line != i});
  }
  return result;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string foldedSection = Fold(section);
  const std::string foldedKey = Fold(key);
  const std::string newLine = std::string(Trim(key)) + "=" + std::string(value);
  {
    Load();
    Parsed& parsed = *parsed_;
    const auto found = parsed.sectionIndex.find(foldedSection);

    // A new key in the file's last section goes to the end of the file: a list of numbered
    // results written one by one then costs one append per entry, not a rewrite.
    if (found != parsed.sectionIndex.end() && found->second + 1 == parsed.sections.size() &&
        !parsed.sections.back().keys.contains(foldedKey) &&
        parsed.sections.back().lastLine + 1 == parsed.lines.size() && parsed.endsWithLineEnd) {
      const AppendStatus appended = AppendToFile(path_, parsed.fileBytes, newLine + "\r\n");
      if (appended == AppendStatus::kFailed) return false;
      if (appended == AppendStatus::kAppended) {
        parsed.fileBytes += newLine.size() + 2;
        parsed.lines.push_back(newLine);
        parsed.AddLine(parsed.lines.size() - 1);
        return true;
      }
      // The file went away, changed, or holds more than was parsed: rewrite it whole.
    }
  }

  // Rewrite from the file as it is now, so that what others wrote since it was parsed stays.
  parsed_.reset();
  Load();
  Parsed& parsed = *parsed_;
  if (parsed.unreadable) return false;
  const auto found = parsed.sectionIndex.find(foldedSection);

  std::vector<std::string> lines = parsed.lines;
  if (found == parsed.sectionIndex.end()) {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    std::string header = "[";
    header.append(Trim(section));
    header += ']';
    lines.push_back(std::move(header));
    lines.push_back(newLine);
  } else {
    const Parsed::Section& target = parsed.sections[found->second];
    const auto entry = target.keys.find(foldedKey);
    if (entry != target.keys.end()) {
      lines[entry->second.line] = newLine;
    } else {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(target.lastLine + 1), newLine);
    }
  }
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }

  // A failure leaves the old file whole.
  if (!WriteFileAtomically(path_, text)) return false;
  const std::size_t zero = text.find('\0');
  parsed.Parse(std::string_view(text).substr(0, zero), zero == std::string::npos);
  return true;
}

}  // namespace qv::platform
