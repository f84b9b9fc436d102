#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv::platform {

// The INI format as the profile functions read it, for whoever writes or checks such a file.
// A value holds at most this many characters, as the profile functions' buffers allow.
inline constexpr std::size_t kMaxIniValueChars = 2047;

// The blanks trimmed from both ends of section names, key names and values.
constexpr bool IsIniBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
std::string_view TrimIniBlanks(std::string_view s);

// The value to write so that the reader gives `value` (one line) back unchanged: a value that
// begins and ends with the same quote gets one more pair, since the reader takes one away.
std::string QuotedIniValue(std::string_view value);

// An INI file read and written with the rules of Windows profile files: section and key
// names match without regard to letter case, values come back trimmed of blanks and of one
// pair of surrounding quotes and cut to 2047 characters, the first matching section and key
// win, ';' comment lines are ignored, and a missing file reads as a file without keys.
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

  // One key line of a section, as a checker of data files needs to see it.
  struct Entry {
    std::size_t line = 0;        // 1-based line of the file
    std::string key;             // the name as written, without surrounding blanks
    std::string value;           // as ReadString yields it
    std::size_t valueChars = 0;  // of the value before the cut to 2047 characters
    bool shadowed = false;       // an earlier line of the section has the same name: never read
  };
  struct SectionEntries {
    std::size_t sections = 0;    // sections of that name; only the first is ever read
    std::vector<Entry> entries;  // the key lines of the first one, in file order
  };
  // Lookups never list keys; this does, for the first section named `section`.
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
