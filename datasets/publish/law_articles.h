// The articles of a law's text in Markdown, each keyed by its part and label and with its text
// in canonical form, as the comparison of two texts of a law reads them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv::datasets::law_text {

struct Article {
  std::string key;    // the part's key and the label's
  std::string part;   // as shown
  std::string label;  // as shown
  std::string text;   // canonical
  bool inForce = false;
  bool kept = false;  // the last of its label in its part
};

struct LawText {
  std::vector<Article> articles;
  std::size_t distinct = 0;
  std::string title;
  std::string error;
  int errorLine = 0;
};

// The law's articles in the order of the text, with its title; an error when the text is no law.
LawText ReadText(std::string_view markdown);

}  // namespace qv::datasets::law_text
