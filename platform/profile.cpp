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

std::string Fold(std::string_view name) { return FoldIniName(name); }

bool IsFolded(std::string_view name) {
  for (const char c : name) {
    if (FoldIniChar(c) != c) return false;
  }
  return true;
}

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

char FoldIniChar(char c) { return UpperChar1252(c); }

std::string FoldIniName(std::string_view name) { return UpperCase1252(Trim(name)); }

std::string QuotedIniValue(std::string_view value) {
  std::string out(value);
  if (IsQuoted(value)) {
    out.insert(out.begin(), value.front());
    out.push_back(value.front());
  }
  return out;
}

std::size_t IniText::NameHash::operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }

IniText::IniText(std::string_view text) { Parse(text); }

void IniText::Parse(std::string_view text) {
  lines_.clear();
  sections_.clear();
  sectionIndex_.clear();
  endsWithLineEnd_ = text.empty() || text.back() == '\n';
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  for (std::size_t i = 0; i < lines_.size(); ++i) AddLine(i);
}

void IniText::AddLine(std::size_t i) {
  const std::string_view line = Trim(lines_[i]);
  if (line.empty() || line.front() == ';') return;
  if (line.front() == '[') {
    const std::size_t close = line.rfind(']');
    if (close != std::string_view::npos) {
      sections_.emplace_back();
      sections_.back().lastLine = i;
      sections_.back().name = Fold(line.substr(1, close - 1));
      sectionIndex_.emplace(sections_.back().name, sections_.size() - 1);
      return;
    }
  }
  if (sections_.empty()) return;  // keys before the first section belong to none
  sections_.back().lastLine = i;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  sections_.back().keyLines.push_back(i);
  std::string name = Fold(line.substr(0, equals));
  sections_.back().longestKey = std::max(sections_.back().longestKey, name.size());
  sections_.back().keys.emplace(std::move(name), Key{i, CleanValue(line.substr(equals + 1))});
}

const IniText::Section* IniText::FindSection(std::string_view section) const {
  const auto found = sectionIndex_.find(Fold(section));
  return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

const std::string* IniText::Find(std::string_view section, std::string_view key) const {
  const Section* target = FindSection(section);
  if (target == nullptr) return nullptr;
  // Lookups come with every cut of a found topic's key: a name longer than any in the section
  // is missing without hashing it, and one already folded is looked up without a copy.
  const std::string_view name = Trim(key);
  if (name.size() > target->longestKey) return nullptr;
  const auto entry = IsFolded(name) ? target->keys.find(name) : target->keys.find(FoldIniName(name));
  return entry == target->keys.end() ? nullptr : &entry->second.value;
}

IniText::SectionEntries IniText::Entries(std::string_view section) const {
  SectionEntries result;
  const std::string folded = Fold(section);
  for (const Section& each : sections_) result.sections += each.name == folded ? 1 : 0;
  const Section* target = FindSection(section);
  if (target == nullptr) return result;
  result.entries.reserve(target->keyLines.size());
  for (const std::size_t i : target->keyLines) {
    const std::string_view line = Trim(lines_[i]);
    const std::size_t equals = line.find('=');
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = WholeValue(line.substr(equals + 1));
    const auto read = target->keys.find(Fold(key));
    result.entries.push_back(Entry{i + 1, std::string(key), std::string(value.substr(0, kMaxValueChars)), value.size(),
                                   read == target->keys.end() || read->second.line != i});
  }
  return result;
}

struct IniFile::Parsed {
  IniText text;
  bool unreadable = false;  // the file exists but could not be read: never overwrite it
  // The size of the file that `text` stands for; an append is safe only while the file still
  // has it (nothing past a zero byte, no change by others).
  static constexpr std::size_t kNoAppend = static_cast<std::size_t>(-1);
  std::size_t fileBytes = 0;

  // `bytes` is the file's text; `wholeFile` when it is all of the file.
  void Parse(std::string_view bytes, bool wholeFile) {
    fileBytes = wholeFile ? bytes.size() : kNoAppend;
    text.Parse(bytes);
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
  const std::string* value = Load().text.Find(section, key);
  return value == nullptr ? std::string(fallback) : *value;
}

IniFile::SectionEntries IniFile::Entries(std::string_view section) const { return Load().text.Entries(section); }

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string foldedSection = Fold(section);
  const std::string foldedKey = Fold(key);
  const std::string newLine = std::string(Trim(key)) + "=" + std::string(value);
  {
    Load();
    Parsed& parsed = *parsed_;
    IniText& ini = parsed.text;
    const auto found = ini.sectionIndex_.find(foldedSection);

    // A new key in the file's last section goes to the end of the file: a list of numbered
    // results written one by one then costs one append per entry, not a rewrite.
    if (found != ini.sectionIndex_.end() && found->second + 1 == ini.sections_.size() &&
        !ini.sections_.back().keys.contains(foldedKey) && ini.sections_.back().lastLine + 1 == ini.lines_.size() &&
        ini.endsWithLineEnd_) {
      const AppendStatus appended = AppendToFile(path_, parsed.fileBytes, newLine + "\r\n");
      if (appended == AppendStatus::kFailed) return false;
      if (appended == AppendStatus::kAppended) {
        parsed.fileBytes += newLine.size() + 2;
        ini.lines_.push_back(newLine);
        ini.AddLine(ini.lines_.size() - 1);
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
  const IniText& ini = parsed.text;
  const auto found = ini.sectionIndex_.find(foldedSection);

  std::vector<std::string> lines = ini.lines_;
  if (found == ini.sectionIndex_.end()) {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    std::string header = "[";
    header.append(Trim(section));
    header += ']';
    lines.push_back(std::move(header));
    lines.push_back(newLine);
  } else {
    const IniText::Section& target = ini.sections_[found->second];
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
