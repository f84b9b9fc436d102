#pragma once

// How topic keys are spelled: the one place of that layout, for the index, the catalogue's
// entry numbers, the search and the checker.

#include <span>
#include <string>
#include <string_view>

#include "profile.h"

namespace qv::datasets {

// The index file of a code (".idx"), and the search's results file laid out the same: in
// section "indice", each topic key with its title (or each result's number with its key). The
// one place of that layout, for the reader, the search, the writer and the checker.
struct IndexFile {
  static constexpr std::string_view kSection = "indice";
  // The line that opens the section, as the writer puts it.
  static constexpr std::string_view kSectionLine = "[indice]\r\n";
  // The section as a message names it: "[indice]".
  static std::string SectionHeader();

  // Keys match as the reader's lookups match them: without the blanks around them, letters
  // upper-cased. FoldKeyChar folds one character of a key that is already without them.
  static std::string FoldKey(std::string_view key);
  static char FoldKeyChar(char c);
  static constexpr bool IsKeyBlank(char c) { return platform::IsIniBlank(c); }

  // The key of child `n` of `prefix` ("" for the top level).
  static std::string ChildKey(std::string_view prefix, long long n);
  // The key of the topic at these 1-based positions, level by level.
  static std::string JoinKey(std::span<const int> positions);
};

// A key without the blanks and control characters around it.
std::string_view StripControls(std::string_view key);

// IndexFile's joining under the names the windows call.
inline std::string ChildKey(std::string_view prefix, long long n) { return IndexFile::ChildKey(prefix, n); }
// The number of components of a key, blanks and control characters around it ignored.
int KeyDepth(std::string_view key);

inline std::string ComposeKey(std::span<const int> positions) { return IndexFile::JoinKey(positions); }

// True for a key spelled as the reader composes keys: one or more positive decimal numbers
// without leading zeros or sign, joined by "-". A key spelled any other way is never looked up.
bool IsTopicKey(std::string_view key);

// 1-based position of the last `ch` in `s`, 0 when there is none.
int LastCharPos(char ch, std::string_view s);
int CountChar(char ch, std::string_view s);

}  // namespace qv::datasets
