#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue.h"
#include "profile.h"

namespace qv::datasets {

// An article label reduced to the form in which a typed label and an index title are compared:
// the number without thousands dots or leading zeros, then "-" and the letter suffix in capitals
// when there is one ("121", "121-A", "1368-C"). Empty when the text is no article label.
//
// Typed labels are read leniently: "121", "art. 1.368-C", "Artigo 5º", "1368c", "121 - a".
std::string NormalizeTypedArticle(std::string_view typed1252);

// The label that begins an index title ("Art. 121", "Art. 1º-A - Da pena", "ARTIGO 1.368-C."),
// or empty when the title does not begin with one. A suffix must touch the number ("121-A",
// "121A"), so the words of a title after a dash are never taken for one.
std::string NormalizeTitleArticle(std::string_view title1252);

// The key of the topic whose title names the article `typed`, looked up in section "indice"
// of a code's index in one walk; among several (an annex that numbers its own articles), the
// first in the order of the tree. Empty when the code has none or `typed` is no label.
std::string FindArticle(const platform::IniFile& index, std::string_view typed1252);

// Every article label of a code's index with the topic FindArticle gives it, made in one walk
// of the index: for looking many labels up in one code (the references of a whole code).
class ArticleTable {
 public:
  struct Topic {
    std::string key;
    std::string title;
  };
  explicit ArticleTable(const platform::IniFile& index);
  // The same topic as FindArticle(index, typed); nullptr when it finds none.
  const Topic* Find(std::string_view typed1252) const;
  // The same for a label already normalized ("47", "1368-C").
  const Topic* FindNormalized(const std::string& label) const;
  std::size_t Size() const { return topics_.size(); }

 private:
  std::unordered_map<std::string, Topic> topics_;
};

// The STEM of a volume's base name "STEM-n" (n a positive number without leading zeros), else
// empty: the one rule for the volumes of a law.
std::string_view VolumeStem(std::string_view baseName);

// The codes of the catalogue that are volumes of the same law as `codes[current]`: consecutive
// entries whose base names are STEM-1, STEM-2, ... with one STEM. The current code comes
// first, then the others in catalogue order; a code that is no volume is alone.
std::vector<int> VolumesOf(const std::vector<std::string>& baseNames, int current);

}  // namespace qv::datasets
