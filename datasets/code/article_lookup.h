#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue.h"
#include "profile.h"

namespace qv::datasets {

// An article label reduced to the form in which a typed label and an index title are compared:
// the number without thousands dots or leading zeros, then "-" and each group of letters of the
// suffix in capitals ("121", "121-A", "1368-C", "359-M-A"). Empty when the text is no label.
//
// Typed labels are read leniently: "121", "art. 1.368-C", "Artigo 5º", "1368c", "121 - a",
// "359-m-a".
std::string NormalizeTypedArticle(std::string_view typed1252);

// The label that begins an index title ("Art. 121", "Art. 1º-A - Da pena", "ARTIGO 1.368-C.",
// "Art. 359-M-A"), or empty when the title does not begin with one. A suffix must touch the
// number ("121-A", "121A"), so the words of a title after a dash are never taken for one.
std::string NormalizeTitleArticle(std::string_view title1252);

// An article is its part and its label. A code's articles fall into top-level parts: a
// top-level topic with children that is no division of the law (no PARTE, LIVRO, TÍTULO, ...)
// begins one ("ATO DAS DISPOSIÇÕES CONSTITUCIONAIS TRANSITÓRIAS", "CONSOLIDAÇÃO DAS LEIS DO
// TRABALHO", "ANEXO"), and what stands before the first is the opening part (the act that
// approves a code annexed to it). The part with the most articles is the code's body, and its
// part value is empty: a code of one part, the usual case, has only empty parts. Any other
// part's value is its title up to its notes, in capitals ("ATO DAS DISPOSIÇÕES CONSTITUCIONAIS
// TRANSITÓRIAS"), the opening part's kOpeningPart. Values are Windows-1252.
inline constexpr std::string_view kOpeningPart = "ATO DE APROVA\xC7\xC3O";

// The short name a part is typed and shown by: the initials of its words when there are three
// or more ("ADCT", "CLT"), else the part itself; empty for the body.
std::string ShortNameOfPart(std::string_view part1252);

// The key of the topic whose title names the article `typed` (as ArticleTable::Find reads it),
// in one walk of section "indice" of a code's index. Empty when the code has none.
std::string FindArticle(const platform::IniFile& index, std::string_view typed1252);

// Every article of a code's index by its part and label, made in one walk of the index: for
// looking many labels up in one code (the references of a whole code), and for telling which
// part a topic belongs to.
class ArticleTable {
 public:
  struct Topic {
    std::string key;
    std::string title;
    std::string part;  // empty for the body
  };
  explicit ArticleTable(const platform::IniFile& index);

  // A typed label ("54", "art. 1.368-C") is looked for as FindNormalized does; a part's short
  // name or the first words of its title before the label ("ADCT 54", "ato das disposições
  // 54") look only in that part. nullptr when there is no such article.
  const Topic* Find(std::string_view typed1252) const;
  // A label already normalized ("47", "1368-C"): in the body, else in the first part in the
  // order of the tree that has it (parts that go on numbering the body's articles).
  const Topic* FindNormalized(const std::string& label) const;
  // Only in `part` (empty: the body).
  const Topic* FindInPart(std::string_view part, const std::string& label) const;
  // The part of the topic `key` (of any depth); empty for the body and for keys of no part.
  const std::string& PartOf(std::string_view key) const;
  // The part a typed name gives: its short name or the first words of its title, case and
  // accents ignored ("adct", "Ato das Disposições"); nullptr when none.
  const std::string* PartNamed(std::string_view typed1252) const;
  // The part whose top-level title is `heading` up to its first note (as compara names a part;
  // empty for what stands before the first part); nullptr when the code has no such part.
  const std::string* PartHeaded(std::string_view heading1252) const;
  std::size_t Size() const { return topics_.size(); }

 private:
  struct Part {
    std::string value;
    std::string first;    // its first top-level key
    std::string heading;  // its title as PartValue has it; empty for the opening part
  };
  std::vector<Part> parts_;                        // in the order of the tree
  std::unordered_map<std::string, Topic> topics_;  // by part, '\n', label
};

// The STEM of a volume's base name "STEM-n" (n a positive number without leading zeros), else
// empty: the one rule for the volumes of a law.
std::string_view VolumeStem(std::string_view baseName);

// The codes of the catalogue that are volumes of the same law as `codes[current]`: consecutive
// entries whose base names are STEM-1, STEM-2, ... with one STEM. The current code comes
// first, then the others in catalogue order; a code that is no volume is alone.
std::vector<int> VolumesOf(const std::vector<std::string>& baseNames, int current);

}  // namespace qv::datasets
