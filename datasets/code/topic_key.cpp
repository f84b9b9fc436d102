/*
 * Handles the dash-joined numeric keys of the index, such as "3" and "3-1-2": it builds child and
 * joined keys, counts depth, validates keys and trims control bytes. Folding of keys and
 * characters is handed to the platform's INI name folding.
 */
#include "topic_key.h"

#include <string>

#include "profile.h"

namespace qv::datasets {

std::string_view StripControls(std::string_view key) {
  while (!key.empty() && static_cast<unsigned char>(key.front()) <= 32) key.remove_prefix(1);
  while (!key.empty() && static_cast<unsigned char>(key.back()) <= 32) key.remove_suffix(1);
  return key;
}

std::string IndexFile::SectionHeader() {
  // Built piece by piece: GCC 12 at -O2 warns falsely (-Wrestrict) on "[" + std::string + "]".
  std::string header(1, '[');
  header += kSection;
  header += ']';
  return header;
}

std::string IndexFile::FoldKey(std::string_view key) { return platform::FoldIniName(key); }

char IndexFile::FoldKeyChar(char c) { return platform::FoldIniChar(c); }

std::string IndexFile::ChildKey(std::string_view prefix, long long n) {
  // An empty prefix is the root: ChildKey("", 4) is "4", and ChildKey("3-1", 4) is "3-1-4".
  if (prefix.empty()) return std::to_string(n);
  std::string key(prefix);
  key += '-';
  key += std::to_string(n);
  return key;
}

int KeyDepth(std::string_view key) {
  key = StripControls(key);
  if (key.empty()) return 0;
  // The depth is the number of dashes plus one, so "3-1-2" gives 3 and an empty or all-control key
  // gives 0.
  return CountChar('-', key) + 1;
}

std::string IndexFile::JoinKey(std::span<const int> positions) {
  std::string key;
  for (const int position : positions) {
    if (!key.empty()) key += '-';
    key += std::to_string(position);
  }
  return key;
}

bool IsTopicKey(std::string_view key) {
  // Accepts positive numbers without leading zeros joined by single dashes. "1-20" passes, while
  // "", "01", "-1", "1-" and "1--2" fail.
  bool atStart = true;  // of a component
  for (const char c : key) {
    if (c == '-') {
      if (atStart) return false;
      atStart = true;
    } else if (c >= '0' && c <= '9') {
      if (atStart && c == '0') return false;
      atStart = false;
    } else {
      return false;
    }
  }
  // Ending at the start of a component rejects both empty text and a trailing dash.
  return !atStart;
}

int LastCharPos(char ch, std::string_view s) {
  const std::size_t pos = s.rfind(ch);
  // The result is the 1-based position of the last `ch`, or 0 when it is absent; LastCharPos('-',
  // "3-1-2") gives 4.
  return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

int CountChar(char ch, std::string_view s) {
  int count = 0;
  for (const char c : s) count += c == ch ? 1 : 0;
  return count;
}

}  // namespace qv::datasets
