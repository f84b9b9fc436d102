#pragma once

// How topic keys are spelled: the one place of that layout, for the index, the catalogue's
// entry numbers, the search and the checker.

#include <span>
#include <string>
#include <string_view>

namespace qv::datasets {

// The index file of a code (".idx"), and the search's results file laid out the same: in
// section "indice", each topic key with its title (or each result's number with its key). The
// one place of that layout, for the reader, the search, the writer and the checker.
struct IndexFile {
  static constexpr std::string_view kSection = "indice";
  // The line that opens the section, as the writer puts it.
  static constexpr std::string_view kSectionLine = "[indice]\r\n";
};

// A key without the blanks and control characters around it.
std::string_view StripControls(std::string_view key);

// The key of child `n` of `prefix` ("" for the top level).
std::string ChildKey(std::string_view prefix, long long n);
// The number of components of a key, blanks and control characters around it ignored.
int KeyDepth(std::string_view key);

std::string ComposeKey(std::span<const int> positions);

// True for a key spelled as the reader composes keys: one or more positive decimal numbers
// without leading zeros or sign, joined by "-". A key spelled any other way is never looked up.
bool IsTopicKey(std::string_view key);

// 1-based position of the last `ch` in `s`, 0 when there is none.
int LastCharPos(char ch, std::string_view s);
int CountChar(char ch, std::string_view s);

}  // namespace qv::datasets
