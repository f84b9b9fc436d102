#pragma once

// References to articles and laws found in a topic's plain text, without the library: what the
// words say, not where they lead (see reference_resolver.h for that).
//
//   std::string text = richText.Text();                  // Windows-1252, lines end in CR LF
//   for (const Reference& r : FindReferences(text)) {
//     // text.substr(r.begin, r.end - r.begin) is the link; r.article the label ("47", "1368-C"),
//     // r.law which law: the code on screen, a law by its usual name, or an act by its number.
//   }
//
// Forms read: "art. 59", "arts. 155 e 157", "arts. 33 a 37" (one reference per number written),
// "artigo 5º", "art. 1.368-C", "art. 121-A"; narrowing words before the article ("inciso III do
// art. 47", "§ 4º do art. 46") and after it ("art. 5º, LXVIII", "art. 49 e seus parágrafos"),
// which the span covers; the law after it: "deste Código", "desta Lei", "desta Constituição",
// "deste Decreto-Lei" (the code on screen), "do Código Penal", "da Constituição Federal", "da
// CLT" and the other usual names of KnownLaws(), "da Lei nº 8.072, de 25 de julho de 1990",
// "da Lei nº 8.072/1990"; the Constitution's transitional act: "deste Ato", "do ADCT", "do Ato
// das Disposições Constitucionais Transitórias". References joined by "e", "ou" or a comma ("no
// art. 14 ou no art. 27 do Código Penal") share the law named after the last one. An act named
// by its number with no article ("(Redação dada pela Lei nº 13.964, de 2019)") is a reference
// to the whole law; the resolver shows those only when the library has the law. Where words
// not understood stand between an article and a law named after them ("art. 2º, letra a, do
// Decreto-Lei nº 3.710"), the law is taken for unknown (kUnread): a wrong link is worse than none.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::datasets {

// A law named by the kind and number of its act: "Lei nº 8.072/1990".
struct ActNumber {
  enum class Kind { kNone, kLei, kLeiComplementar, kDecretoLei, kDecreto, kMedidaProvisoria };
  Kind kind = Kind::kNone;
  std::string number;  // digits, no thousands dots, no leading zeros ("8072")
  int year = 0;        // four digits; 0 when not written

  bool Empty() const { return kind == Kind::kNone; }
  // Same kind and number, and same year when both are known.
  bool SameAct(const ActNumber& other) const;
  // "Lei nº 8.072/1990", "Decreto-Lei nº 2.848/1940", "Lei nº 8.112" (Windows-1252).
  std::string Text() const;
  friend bool operator==(const ActNumber&, const ActNumber&) = default;
};

// The act written in `text` from its start ("Lei nº 8.072, de 25 de julho de 1990",
// "Decreto-Lei nº 2.848/1940", "Lei 8.112"); Empty() when the text does not begin with one.
// Reads at most a few dozen bytes.
ActNumber ParseAct(std::string_view text1252);

// A law the references may name by its usual name: the names (Windows-1252; the first is the
// one shown) and its act, when it has one (the Constitution has none).
struct KnownLaw {
  std::vector<std::string_view> names;
  ActNumber act;
};
// The codes of the library and a few other laws that texts name, in one table.
std::span<const KnownLaw> KnownLaws();

struct LawMention {
  enum class Kind {
    kThisCode,  // no law named ("art. 59"), or "deste Código", "desta Lei", ...
    kKnown,     // a usual name: KnownLaws()[known]
    kAct,       // an act by its number: act
    kUnread,    // words not understood before a law named after them: the law is not known
  };
  // Which part of the law (see ArticleTable): the part the text is read in ("art. 59", "deste
  // Ato"), its body ("desta Constituição", any law named), or a part by its name ("do ADCT",
  // "deste Ato das Disposições Constitucionais Transitórias").
  enum class Part { kAsRead, kBody, kNamed };
  Kind kind = Kind::kThisCode;
  int known = -1;
  ActNumber act;
  Part part = Part::kAsRead;
  std::string partName;  // kNamed: as ArticleTable::PartNamed reads it ("ADCT")
  friend bool operator==(const LawMention&, const LawMention&) = default;
};

struct Reference {
  std::size_t begin = 0;  // byte offsets into the text: [begin, end) is the link
  std::size_t end = 0;
  std::string article;  // as NormalizeTypedArticle has it ("47", "1368-C"); empty for a whole law
  LawMention law;
  bool inNote = false;  // inside an amendment note: "(Redação dada pela ...)", "(Vide ...)"
};

// Every reference of `text`, in text order, spans not overlapping. One pass, linear in the
// text whatever it holds: each reference reads a bounded stretch past what it covers.
std::vector<Reference> FindReferences(std::string_view text1252);

}  // namespace qv::datasets
