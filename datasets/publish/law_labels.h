#pragma once

// The labels a block of a law page may start with: an article's ("Art. 1º"), a device's inside
// an article ("§ 2º", "IV -", "a)", "1.") and a heading's ("TÍTULO II", "Seção IV-A - Do ...").

#include <cstddef>
#include <string>
#include <string_view>

#include "law_import_text.h"

namespace qv::datasets::law_import {

// Heading kinds by rank: 0 PARTE, 1 LIVRO, 2 TÍTULO, 3 SUBTÍTULO, 4 CAPÍTULO, 5 Seção, 6 Subseção.
constexpr int kKindCount = 7;
constexpr int kTopRank = -1;  // the Constitution's ADCT: a top-level part of its own

struct ArticleLabel {
  std::string label;    // normalised: "Art. 1º", "Art. 10", "Art. 1.368-C"
  long long order = 0;  // the number, then the letters, for comparing places
  bool stop = false;    // the page put a full stop after the label
  string_view dash;     // the dash the page put after it, if any
  string_view rest;     // the text after the label
};

bool ParseArticle(string_view s, ArticleLabel& out);

// Devices inside an article, by rank: 1 paragraph, 2 inciso, 3 alínea, 4 item.
struct Device {
  int rank = 0;  // 0 when the block opens no device
  std::string key;
  std::size_t end = 0;  // where the label ends in the block
};

Device ParseDevice(string_view s);
// Nothing but the label: what a page leaves of a device whose text it struck.
bool IsBare(string_view s, const Device& device);

struct HeadingLabel {
  int rank = 0;
  std::string designation;  // "TÍTULO II", as the page writes it
  string_view name;         // the name on the same block, if any
};

// "TÍTULO II", "CAPÍTULO I DA COMPRA E VENDA", "Seção IV-A - Do ...", "PARTE GERAL".
bool ParseHeading(string_view s, HeadingLabel& out);
// The text to read a heading from: letter spacing undone, and a stray ">" of broken markup
// left out.
std::string HeadingText(string_view s);

// The length of the ordinal mark at s[i] after a number (º, °, ª, a plain "o" standing for a
// raised one, the same after a full stop), or 0.
std::size_t OrdinalAt(string_view s, std::size_t i);

}  // namespace qv::datasets::law_import
