#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv::platform {

// The INI format as the profile functions read it, for whoever writes or checks such a file.
// A value holds at most this many characters, as the profile functions' buffers allow.
inline constexpr std::size_t kMaxIniValueChars = 2047;

// The blanks trimmed from both ends of section names, key names and values.
constexpr bool IsIniBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
std::string_view TrimIniBlanks(std::string_view s);

// Section and key names match as folded: without the blanks around them, letters upper-cased
// (accented ones too), character by character.
char FoldIniChar(char c);
std::string FoldIniName(std::string_view name);

// The value to write so that the reader gives `value` (one line) back unchanged: a value that
// begins and ends with the same quote gets one more pair, since the reader takes one away.
std::string QuotedIniValue(std::string_view value);

// An INI text read with the rules of Windows profile files: lines end at LF (a CR before it
// is dropped, a lone CR is part of the line); a line of blanks or one that begins with ';' is
// skipped; a line that begins with '[' and holds a ']' opens a section named by what lies
// between the '[' and the last ']'; any other line of a section with an '=' is a key line.
// Section and key names match without regard to letter case, values come back trimmed of
// blanks and of one pair of surrounding quotes and cut to 2047 characters, and the first
// matching section and key win. The text is read whole, zero bytes included: IniFile hands it
// its file up to the first one, a checker can read what lies beyond.
class IniText {
 public:
  IniText() = default;
  explicit IniText(std::string_view text);

  // The value, or nothing when the section or key is absent.
  const std::string* Find(std::string_view section, std::string_view key) const;

  // One key line of a section, as a checker of data files needs to see it.
  struct Entry {
    std::size_t line = 0;        // 1-based line of the text
    std::string key;             // the name as written, without surrounding blanks
    std::string value;           // as a lookup yields it
    std::size_t valueChars = 0;  // of the value before the cut to 2047 characters
    bool shadowed = false;       // an earlier line of the section has the same name: never read
  };
  struct SectionEntries {
    std::size_t sections = 0;    // sections of that name; only the first is ever read
    std::vector<Entry> entries;  // the key lines of the first one, in text order
  };
  // Lookups never list keys; this does, for the first section named `section`.
  SectionEntries Entries(std::string_view section) const;

 private:
  friend class IniFile;
  struct Key {
    std::size_t line;  // index in `lines_`
    std::string value;
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const;
  };
  struct Section {
    std::unordered_map<std::string, Key, NameHash, std::equal_to<>> keys;  // folded name; the first wins
    std::size_t longestKey = 0;
    std::string name;                   // folded
    std::vector<std::size_t> keyLines;  // every key line, in text order
    std::size_t lastLine = 0;           // last non-blank line of the section, header included
  };

  void Parse(std::string_view text);
  void AddLine(std::size_t i);
  const Section* FindSection(std::string_view section) const;

  std::vector<std::string> lines_;                             // the text's lines without their line ends
  std::vector<Section> sections_;                              // in text order, duplicates included
  std::unordered_map<std::string, std::size_t> sectionIndex_;  // folded name -> first section
  bool endsWithLineEnd_ = true;                                // an append then starts a line of its own
};

// An INI file read and written with the rules of IniText, where a missing file reads as a file
// without keys.
// Creating a reader opens nothing; the file is parsed on the first lookup and kept, since
// the data folder does not change while the program runs. Writes reach the file at once.
class IniFile {
 public:
  explicit IniFile(std::string path);
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  const std::string& Path() const { return path_; }

  // The value, or `fallback` when the section or key is absent.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback = {}) const;

  using Entry = IniText::Entry;
  using SectionEntries = IniText::SectionEntries;
  SectionEntries Entries(std::string_view section) const;

  // Sets the value and rewrites the file (CR LF line ends), creating file and section when
  // needed. False when the file cannot be written; the file is then left as it was.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);

 private:
  struct Parsed;
  const Parsed& Load() const;

  std::string path_;
  mutable std::unique_ptr<Parsed> parsed_;
};

}  // namespace qv::platform
