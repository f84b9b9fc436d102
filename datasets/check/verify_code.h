#pragma once

// Shared by the units of the check of one code; not part of its interface.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dataset.h"
#include "files.h"
#include "key_hash.h"
#include "verify_report.h"

namespace qv::datasets::verify {

inline constexpr std::size_t kNone = static_cast<std::size_t>(-1);
inline constexpr std::size_t kListedKeys = 10;

// A key of the index as the reader can look it up: its first line, with a title.
struct IndexKey {
  std::string key;     // as written, without surrounding blanks
  std::string folded;  // as lookups compare it
  bool valid = false;  // spelled as the reader composes keys
};

// A topic that the topic lists reach, in the order of the tree (pre-order).
struct Topic {
  std::string key;
  int depth = 0;
  int childEnd = 0;            // number of the first child missing; 0 when children are never looked for
  int firstMarker = -1;        // the first "[" at which "[" + key occurs
  int chainBest = -1;          // how many "-1" the reader's descent adds to the key
  int chainMarker = -1;        // where the deepest key of that descent first occurs
  int ownMarker = -1;          // the first marker of exactly this key
  bool hasSearchText = false;  // some searchable line of the search text leads to it
  bool Leaf() const { return childEnd <= 1; }
};

// One "[" of the data text and the run of key characters after it.
// Positions fit in 32 bits: the reader's text is at most 1,000,001 bytes.
struct Marker {
  std::uint32_t at = 0;
  std::uint32_t runLength = 0;
  std::uint32_t line = 0;
  int braceLow = 0;    // lowest group depth within the text after the run, up to the next "["
  int braceFinal = 0;  // group depth at its end
};

struct Code {
  std::string folder;
  std::string base;
  std::string idxFile, hdrFile, datFile, prcFile;
  DataSet dataSet;
  KeyHash hash;
  std::vector<IndexKey> keys;
  std::unordered_map<std::string, std::size_t> keysByFolded;
  std::unordered_map<std::string_view, std::size_t> validKeys;  // valid keys by `key`
  std::vector<Topic> topics;
  std::unordered_map<std::string_view, std::size_t> topicsByKey;
  std::unordered_map<std::uint64_t, std::size_t> topicsByHash;
  std::size_t longestTopicKey = 0;
  int rootChildEnd = 1;
  std::size_t headerChars = 0;
  std::string_view dataText;  // as the reader holds it
  std::vector<Marker> markers;
};

std::string CodeFile(const Code& code, std::string_view extension);
std::size_t LineOf(std::string_view text, std::size_t at);
// Up to kListedKeys keys, and how many more of `total` there are.
std::string KeyList(const std::vector<std::string>& keys, std::size_t total);
// A file's head with the state reported; nothing more is checked of a file that is not there.
bool ReadHead(const std::string& path, const std::string& file, std::size_t cap, Report& report,
              platform::FileHead& head);

// The search text: every marker line's key as the search resolves it, and every topic it reaches.
void CheckSearch(Code& code, Report& report);

}  // namespace qv::datasets::verify
