/*
 * Tests the finder that picks law references out of Windows-1252 text, and the resolver that maps
 * each reference to a published code and topic. FindReferences turns text into ordered Reference
 * spans, each with an article label, a LawMention (kind, known-law index, act, part) and an inNote
 * flag. ParseAct normalises act citations on its own. LibraryTest publishes eight fixture pieces
 * once into a temporary folder. Its tests then pass references through ReferenceResolver::Resolve,
 * Shown, TargetText and Tooltip, and KeyOf reads topic keys from the .idx files PublishLaw wrote,
 * so those tests depend on SetUpTestSuite having run first.
 */
#include "references.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "article_lookup.h"
#include "dataset_writer.h"
#include "reference_resolver.h"
#include "topic_text.h"
#include "ansi.h"
#include "profile.h"
#include "temp_dir.h"

namespace qv::datasets {
namespace {

using Kind = LawMention::Kind;

// A reference as the tables write it: the words it covers, the label and the law.
struct Seen {
  // The exact bytes between the reference's begin and end, so a wrong span boundary fails the
  // comparison even when the label is right.
  std::string words;
  // The label as the finder normalises it: in the cases, "1.368-C" becomes "1368-C" and "art. 5º"
  // becomes "5". It is empty for a bare act mention such as a note's law.
  std::string article;
  // The default matches a reference with no law named, so cases only need to spell out the kind
  // when it differs.
  Kind law = Kind::kThisCode;
  std::string lawText;  // the known law's first name or the act's text
  // True for acts read inside a parenthetical note such as "(Redação dada pela Lei ...)";
  // aggregate cases that omit it leave it false.
  bool inNote = false;
  // Defaulted memberwise equality over all five fields lets EXPECT_EQ compare whole vectors and
  // report any field that differs.
  friend bool operator==(const Seen&, const Seen&) = default;
};

// Gives gtest a readable form of a mismatching Seen; the kind prints as its underlying integer and
// a note adds ", nota".
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{\"" << s.words << "\", " << s.article << ", " << static_cast<int>(s.law) << ", " << s.lawText
             << (s.inNote ? ", nota" : "") << "}";
}

// Reduces each Reference to a Seen. A known law becomes the first name in its KnownLaws entry, an
// act becomes its Text(), and any other kind gets an empty lawText. The output keeps
// FindReferences' order.
std::vector<Seen> Find(const std::string& text) {
  std::vector<Seen> seen;
  for (const Reference& r : FindReferences(text)) {
    std::string lawText;
    // The known index is used directly as a subscript, so the finder must give a valid KnownLaws
    // index whenever the kind is kKnown.
    if (r.law.kind == Kind::kKnown) lawText = std::string(KnownLaws()[r.law.known].names.front());
    if (r.law.kind == Kind::kAct) lawText = r.law.act.Text();
    // substr takes a length, hence end minus begin; this relies on begin <= end <= text.size().
    seen.push_back(Seen{text.substr(r.begin, r.end - r.begin), r.article, r.law.kind, lawText, r.inNote});
  }
  return seen;
}

// One input text and every reference it must yield, in the order of their spans.
struct FormCase {
  const char* text;  // Windows-1252, cut from the codes of fontes/
  std::vector<Seen> expected;
};

// Covers phrasings taken from the codes. "deste Código" and "desta Lei" mean the code on screen, a
// named code is a known law, and numbered acts and note acts are also checked.
TEST(ReferencesTest, FormsOfTheCodes) {
  // The first name KnownLaws gives the Penal Code, which is what Find writes for it.
  const std::string cp =
      "C\xF3"
      "digo Penal";
  // Worked example from the first case: "inciso III do art. 47 deste Código" yields article "47"
  // of this code. The note's "Lei nº 7.209, de 11.7.1984" yields an act with an empty article,
  // inNote true, and Text "Lei nº 7.209/1984", which keeps only the year of the date. The
  // constitutional amendment in a note yields nothing, and lower-case "cp" is not taken for the
  // Penal Code.
  const std::vector<FormCase> cases = {
      // Penal Code, Art. 57
      {"A pena de interdi\xE7\xE3o, prevista no inciso III do art. 47 deste C\xF3"
       "digo, aplica-se aos crimes "
       "culposos de tr\xE2nsito. (Reda\xE7\xE3o dada pela Lei n\xBA 7.209, de 11.7.1984)",
       {{"inciso III do art. 47 deste C\xF3"
         "digo",
         "47", Kind::kThisCode, "", false},
        {"Lei n\xBA 7.209, de 11.7.1984", "", Kind::kAct, "Lei n\xBA 7.209/1984", true}}},
      // Criminal Procedure Code, Art. 555: both articles are of the Penal Code
      {"qualquer dos fatos previstos no art. 14 ou no art. 27 do C\xF3"
       "digo Penal, aplicar-lhe-\xE1",
       {{"art. 14", "14", Kind::kKnown, cp, false},
        {"art. 27 do C\xF3"
         "digo Penal",
         "27", Kind::kKnown, cp, false}}},
      // Penal Code, Art. 55
      {"ressalvado o disposto no \xA7 4\xBA do art. 46. (Reda\xE7\xE3o dada pela Lei n\xBA 9.714, de 1998)",
       {{"\xA7 4\xBA do art. 46", "46", Kind::kThisCode, "", false},
        {"Lei n\xBA 9.714, de 1998", "", Kind::kAct, "Lei n\xBA 9.714/1998", true}}},
      // Civil Code, Arts. 161 and 175
      {"A a\xE7\xE3o, nos casos dos arts. 158 e 159, poder\xE1 ser intentada",
       {{"arts. 158", "158", Kind::kThisCode, "", false}, {"159", "159", Kind::kThisCode, "", false}}},
      {"nos termos dos arts. 172 a 174, importa a extin\xE7\xE3o",
       {{"arts. 172", "172", Kind::kThisCode, "", false}, {"174", "174", Kind::kThisCode, "", false}}},
      // Civil Code, Art. 1.368-D
      {"a que se refere o \xA7 2\xBA do art. 1.368-C desta Lei, estabelecer:",
       {{"\xA7 2\xBA do art. 1.368-C desta Lei", "1368-C", Kind::kThisCode, "", false}}},
      // Penal Code, Art. 92
      {"nos termos do \xA7 1\xBA do art. 121-A deste C\xF3"
       "digo; (Reda\xE7\xE3o dada pela Lei n\xBA 14.994, de 2024)",
       {{"\xA7 1\xBA do art. 121-A deste C\xF3"
         "digo",
         "121-A", Kind::kThisCode, "", false},
        {"Lei n\xBA 14.994, de 2024", "", Kind::kAct, "Lei n\xBA 14.994/2024", true}}},
      // Constitution, Art. 220 and Art. 28
      {"observado o disposto no art. 5\xBA, IV, V, X, XIII e XIV.",
       {{"art. 5\xBA, IV, V, X, XIII e XIV", "5", Kind::kThisCode, "", false}}},
      {"o disposto no art. 77 desta Constitui\xE7\xE3o. (Reda\xE7\xE3o dada pela Emenda Constitucional n\xBA 111, de "
       "2021)",
       {{"art. 77 desta Constitui\xE7\xE3o", "77", Kind::kThisCode, "", false}}},
      {"conceder-se-\xE1 habeas corpus, nos termos do art. 5\xBA, LXVIII, da Constitui\xE7\xE3o Federal",
       {{"art. 5\xBA, LXVIII, da Constitui\xE7\xE3o Federal", "5", Kind::kKnown, "Constitui\xE7\xE3o Federal", false}}},
      // Statute of the Child, Art. 244-B: "n o" as the page writes it
      {"no rol do art. 1\xBA da Lei n o 8.072, de 25 de julho de 1990 . (Inclu\xED"
       "do pela Lei n\xBA 12.015, de 2009)",
       {{"art. 1\xBA da Lei n o 8.072, de 25 de julho de 1990", "1", Kind::kAct, "Lei n\xBA 8.072/1990", false},
        {"Lei n\xBA 12.015, de 2009", "", Kind::kAct, "Lei n\xBA 12.015/2009", true}}},
      {"crimes previstos no art. 2\xBA da Lei n\xBA 8.072/1990",
       {{"art. 2\xBA da Lei n\xBA 8.072/1990", "2", Kind::kAct, "Lei n\xBA 8.072/1990", false}}},
      // Consumer Code, Art. 78: a comma before the law
      {"observado odisposto nos arts. 44 a 47, do C\xF3"
       "digo Penal:",
       {{"arts. 44", "44", Kind::kKnown, cp, false},
        {"47, do C\xF3"
         "digo Penal",
         "47", Kind::kKnown, cp, false}}},
      // Tax Code, Art. 217: "arts" without its dot, the CLT by its name, a law without "nº"
      {"de que tratam os arts 578 e seguintes, da Consolida\xE7\xE3o das Leis do Trabalho, sem preju\xED"
       "zo",
       {{"arts 578 e seguintes, da Consolida\xE7\xE3o das Leis do Trabalho", "578", Kind::kKnown,
         "Consolida\xE7\xE3o das Leis do Trabalho", false}}},
      {"o disposto no art. 16 da Lei 4.589, de 11 de dezembro de 1964;",
       {{"art. 16 da Lei 4.589, de 11 de dezembro de 1964", "16", Kind::kAct, "Lei n\xBA 4.589/1964", false}}},
      {"nos termos do art. 80 do C\xF3"
       "digo de Processo Civil. Se o r\xE9u",
       {{"art. 80 do C\xF3"
         "digo de Processo Civil",
         "80", Kind::kKnown,
         "C\xF3"
         "digo de Processo Civil",
         false}}},
      {"a que se refere o art. 577 da Consolida\xE7\xE3o das Leis do Trabalho",
       {{"art. 577 da Consolida\xE7\xE3o das Leis do Trabalho", "577", Kind::kKnown,
         "Consolida\xE7\xE3o das Leis do Trabalho", false}}},
      {"artigo 180 da Constitui\xE7\xE3o, decreta:",
       {{"artigo 180 da Constitui\xE7\xE3o", "180", Kind::kKnown, "Constitui\xE7\xE3o Federal", false}}},
      // A longer name is not taken for a shorter one.
      {"o art. 9\xBA do C\xF3"
       "digo Penal Militar",
       {{"art. 9\xBA do C\xF3"
         "digo Penal Militar",
         "9", Kind::kKnown,
         "C\xF3"
         "digo Penal Militar",
         false}}},
      {"nos termos do art. 33 da Lei de Drogas e do art. 7\xBA da Lei Maria da Penha",
       {{"art. 33 da Lei de Drogas", "33", Kind::kKnown, "Lei de Drogas", false},
        {"art. 7\xBA da Lei Maria da Penha", "7", Kind::kKnown, "Lei Maria da Penha", false}}},
      {"o disposto no art. 5\xBA deste Decreto-Lei e no art. 59 da CLT",
       {{"art. 5\xBA deste Decreto-Lei", "5", Kind::kThisCode, "", false},
        {"art. 59 da CLT", "59", Kind::kKnown, "Consolida\xE7\xE3o das Leis do Trabalho", false}}},
      {"nos arts. 312 e 313 do CPP, e no art. 112 da Lei de Execu\xE7\xE3o Penal",
       {{"arts. 312", "312", Kind::kKnown,
         "C\xF3"
         "digo de Processo Penal",
         false},
        {"313 do CPP", "313", Kind::kKnown,
         "C\xF3"
         "digo de Processo Penal",
         false},
        {"art. 112 da Lei de Execu\xE7\xE3o Penal", "112", Kind::kKnown, "Lei de Execu\xE7\xE3o Penal", false}}},
      // An abbreviation counts only in capitals.
      {"o art. 3\xBA do cp", {{"art. 3\xBA", "3", Kind::kThisCode, "", false}}},
      {"previsto no art. 302 do CTB e no art. 28 da LGPD",
       {{"art. 302 do CTB", "302", Kind::kKnown,
         "C\xF3"
         "digo de Tr\xE2nsito Brasileiro",
         false},
        {"art. 28 da LGPD", "28", Kind::kKnown, "Lei Geral de Prote\xE7\xE3o de Dados Pessoais", false}}},
      {"no Artigo 1.368-C, par\xE1grafo \xFAnico, do Decreto-Lei n\xBA 2.848, de 7 de dezembro de 1940",
       {{"Artigo 1.368-C, par\xE1grafo \xFAnico, do Decreto-Lei n\xBA 2.848, de 7 de dezembro de 1940", "1368-C",
         Kind::kAct, "Decreto-Lei n\xBA 2.848/1940", false}}},
  };
  // The failure message converts the text to UTF-8 so the console shows the accented words
  // legibly.
  for (const FormCase& c : cases) {
    EXPECT_EQ(Find(c.text), c.expected) << platform::Utf8From1252(c.text);
  }
}

// Each text must yield no reference. These include an article's own heading at line start, "neste
// artigo" with no number, a number too long to be an article, spelled-out numbers, and a "Lei"
// with no usable number or year.
TEST(ReferencesTest, WordsThatAreNoReference) {
  for (const char* text : {
           "Art. 47 - As penas de interdi\xE7\xE3o",  // an article's own heading
           "  Art. 5\xBA Todos s\xE3o iguais",
           "o disposto neste artigo e no artigo anterior",
           "art. art. art.",
           "art. 1234567890123",  // no article has such a number
           "a arte 5 e o artigo quinto",
           "Lei de 1990, Lei n\xBA, Lei n\xBA x",
           "art.5x e arts. -",
       }) {
    // The message prints the raw Windows-1252 text, unlike the converted message in the forms
    // test.
    EXPECT_EQ(Find(text), std::vector<Seen>{}) << text;
  }
  // The heading of the next line after a reference is no reference either.
  EXPECT_EQ(Find("o art. 10.\r\nArt. 11 Texto").size(), 1u);
}

// Six references in one sentence: three from "arts. 1º, 2º e 3º", the inciso of art. 4º, the
// alínea of art. 5º, and the note's act. Each span must be non-empty, lie inside the text, and
// start at or after the previous span's end.
TEST(ReferencesTest, SpansLieInTheTextInOrder) {
  const std::string text =
      "nos arts. 1\xBA, 2\xBA e 3\xBA desta Lei, no inciso II do \xA7 1\xBA do art. 4\xBA e na al\xED"
      "nea a do "
      "inciso I do art. 5\xBA do C\xF3"
      "digo Civil (Vide Lei n\xBA 8.112, de 1990)";
  // The spans are checked against Reference directly, without Find's conversion, so their raw
  // offsets are seen.
  const std::vector<Reference> found = FindReferences(text);
  // ASSERT rather than EXPECT, because the indexed checks below would read past the vector if
  // fewer were found.
  ASSERT_EQ(found.size(), 6u);
  // Holds the previous span's end; requiring each begin to be at least this value means spans
  // never overlap and stay in text order.
  std::size_t last = 0;
  for (const Reference& r : found) {
    EXPECT_LE(last, r.begin);
    EXPECT_LT(r.begin, r.end);
    EXPECT_LE(r.end, text.size());
    last = r.end;
  }
  // Index 3 is the fourth reference, the one that ends at "art. 4º".
  EXPECT_EQ(found[3].article, "4");
  EXPECT_EQ(text.substr(found[3].begin, found[3].end - found[3].begin), "inciso II do \xA7 1\xBA do art. 4\xBA");
  // "no inciso II ... do art. 4º e na alínea a ... do art. 5º do Código Civil": one law for both.
  EXPECT_EQ(found[3].law.kind, Kind::kKnown);
  EXPECT_EQ(found[4].law, found[3].law);
  // Index 5 is the parenthetical "(Vide Lei nº 8.112, de 1990)", the last reference in the text.
  EXPECT_TRUE(found[5].inNote);
  EXPECT_EQ(found[5].law.act.Text(), "Lei n\xBA 8.112/1990");
}

// ParseAct normalises citations to "kind nº number/year". A two-digit year such as "90" or a date
// such as "25.7.90" becomes 1990, and "no", "n.º" and "n°" become "nº". "Decreto-lei" gains a
// capital L, a missing year drops the "/year", and a missing number gives empty Text().
TEST(ReferencesTest, ActsByNumber) {
  struct ActCase {
    const char* text;
    const char* act;  // as Text() writes it; empty when none
  };
  for (const ActCase& c : std::vector<ActCase>{
           {"Lei n\xBA 8.072, de 25 de julho de 1990", "Lei n\xBA 8.072/1990"},
           {"Lei n\xBA 8.072, de 25.7.90", "Lei n\xBA 8.072/1990"},
           {"Lei n\xBA 8.072/90", "Lei n\xBA 8.072/1990"},
           {"Lei n.\xBA 13.964, de 2019", "Lei n\xBA 13.964/2019"},
           {"Lei no 11.343, de 23 de agosto de 2006", "Lei n\xBA 11.343/2006"},
           {"Decreto-Lei n\xBA 2.848, de 7 de dezembro de 1940", "Decreto-Lei n\xBA 2.848/1940"},
           {"Decreto-lei n\xB0 27, de 1966", "Decreto-Lei n\xBA 27/1966"},
           {"Lei Complementar n\xBA 123, de 14 de dezembro de 2006", "Lei Complementar n\xBA 123/2006"},
           {"Lei 8.112", "Lei n\xBA 8.112"},
           {"Lei", ""},
           {"Lei n\xBA", ""},
           {"Lei Org\xE2nica", ""},
       }) {
    // The message shows which citation failed, in its raw form.
    EXPECT_EQ(ParseAct(c.text).Text(), c.act) << c.text;
  }
  // A citation without a year matches the same number with any year. Differing years do not match,
  // and a Lei and a Decreto-Lei with the same number are different acts.
  EXPECT_TRUE(ParseAct("Lei n\xBA 8.072/1990").SameAct(ParseAct("Lei 8.072")));
  EXPECT_FALSE(ParseAct("Lei n\xBA 8.072/1990").SameAct(ParseAct("Lei 8.072/1991")));
  EXPECT_FALSE(ParseAct("Lei n\xBA 2.848").SameAct(ParseAct("Decreto-Lei 2.848")));
}

// A law named after words not understood is no law of the code on screen: the reference is
// left plain. Cut from the CLT (Art. 918) and made from it.
TEST(ReferencesTest, TheLawAfterAQuotedAlineaOrABlankBeforeTheComma) {
  // The expected Text for the decree-law when its year is read.
  const std::string dl3710 = "Decreto-Lei n\xBA 3.710/1941";
  // A quoted or plain "alínea c" between the article and "do Decreto-lei" is looked past, so the
  // article belongs to that act. Curly-quoted letters or "letra a" are not understood: the article
  // gets kUnread and the act is listed on its own with an empty article. A full stop, a bracket or
  // another article instead leaves the article as this code's.
  const std::vector<FormCase> cases = {
      {"com apoio no art. 1\xBA , al\xEDnea \"c\", do Decreto-lei n\xBA 3.710, de 14 de outubro de 1941, cabendo "
       "recurso "
       "de suas decis\xF5"
       "es nos termos do disposto no art. 734, al\xEDnea \"b\", desta Consolida\xE7\xE3o.",
       {{"art. 1\xBA , al\xEDnea \"c\", do Decreto-lei n\xBA 3.710, de 14 de outubro de 1941", "1", Kind::kAct, dl3710},
        {"art. 734, al\xEDnea \"b\", desta Consolida\xE7\xE3o", "734", Kind::kThisCode, ""}}},
      {"no art. 1\xBA, al\xEDnea c, do Decreto-lei n\xBA 3.710, de 14 de outubro de 1941",
       {{"art. 1\xBA, al\xEDnea c, do Decreto-lei n\xBA 3.710, de 14 de outubro de 1941", "1", Kind::kAct, dl3710}}},
      {"no art. 1\xBA, \x93"
       "c\x94, do Decreto-lei n\xBA 3.710, de 1941",
       {{"art. 1\xBA", "1", Kind::kUnread, ""}, {"Decreto-lei n\xBA 3.710, de 1941", "", Kind::kAct, dl3710}}},
      {"no art. 2\xBA, letra a, do Decreto-lei n\xBA 3.710",
       {{"art. 2\xBA", "2", Kind::kUnread, ""},
        {"Decreto-lei n\xBA 3.710", "", Kind::kAct, "Decreto-Lei n\xBA 3.710"}}},
      {"nos arts. 2\xBA e 3\xBA, letra a, da Lei n\xBA 1.234",
       {{"arts. 2\xBA", "2", Kind::kUnread, ""},
        {"3\xBA", "3", Kind::kUnread, ""},
        {"Lei n\xBA 1.234", "", Kind::kAct, "Lei n\xBA 1.234"}}},
      // A stop, a bracket or another article ends the words looked past.
      {"no art. 2\xBA. O Decreto-lei n\xBA 3.710",
       {{"art. 2\xBA", "2", Kind::kThisCode, ""},
        {"Decreto-lei n\xBA 3.710", "", Kind::kAct, "Decreto-Lei n\xBA 3.710"}}},
      {"no art. 2\xBA (ver o Decreto n\xBA 10)",
       {{"art. 2\xBA", "2", Kind::kThisCode, ""}, {"Decreto n\xBA 10", "", Kind::kAct, "Decreto n\xBA 10"}}},
      {"o art. 14 ou no art. 27 do C\xF3"
       "digo Penal",
       {{"art. 14", "14", Kind::kKnown,
         "C\xF3"
         "digo Penal"},
        {"art. 27 do C\xF3"
         "digo Penal",
         "27", Kind::kKnown,
         "C\xF3"
         "digo Penal"}}},
  };
  // These cases omit inNote, so every expected reference has it false.
  for (const FormCase& c : cases) EXPECT_EQ(Find(c.text), c.expected) << c.text;
}

// The part a reference asks for: the transitional act by its names, the part read in by
// "deste Ato" or by no words, the body by a law's name.
TEST(ReferencesTest, PartsOfTheConstitution) {
  using Part = LawMention::Part;
  // The expected law kind, part kind and part name for the single reference in the text.
  struct PartCase {
    const char* text;
    Kind law;
    Part part;
    const char* partName;
  };
  // The transitional act named in full or as "ADCT" gives kNamed "ADCT". "deste Ato" or no law
  // words give kAsRead, meaning the part of the topic being read. The Constitution's body and a
  // numbered act give kBody with an empty name.
  for (const PartCase& c : std::vector<PartCase>{
           {"de que trata o art. 54 deste Ato das Disposi\xE7\xF5"
            "es Constitucionais Transit\xF3rias",
            Kind::kThisCode, Part::kNamed, "ADCT"},
           {"a que se refere o art. 84 deste Ato", Kind::kThisCode, Part::kAsRead, ""},
           {"a que se refere o art. 84", Kind::kThisCode, Part::kAsRead, ""},
           {"o art. 54 do ADCT", Kind::kKnown, Part::kNamed, "ADCT"},
           {"o art. 60 do Ato das Disposi\xE7\xF5"
            "es Constitucionais Transit\xF3rias",
            Kind::kKnown, Part::kNamed, "ADCT"},
           {"conforme o art. 100 da Constitui\xE7\xE3o Federal", Kind::kKnown, Part::kBody, ""},
           {"o art. 77 desta Constitui\xE7\xE3o", Kind::kThisCode, Part::kBody, ""},
           {"o art. 16 da Lei 4.589, de 1964", Kind::kAct, Part::kBody, ""},
       }) {
    const std::vector<Reference> found = FindReferences(c.text);
    // ASSERT because found[0] is read next; each text holds exactly one reference.
    ASSERT_EQ(found.size(), 1u) << c.text;
    EXPECT_EQ(found[0].law.kind, c.law) << c.text;
    EXPECT_EQ(found[0].law.part, c.part) << c.text;
    EXPECT_EQ(found[0].law.partName, c.partName) << c.text;
    // The known index is only meaningful for kKnown, so it is checked only there.
    if (c.law == Kind::kKnown) {
      EXPECT_EQ(found[0].law.known, 0) << c.text;  // the Constitution
    }
  }
}

// Each unit is repeated until the text passes 200,000 bytes. The text ends on a whole unit, so
// "art. " leaves the last article without a number and the note unit leaves its year unread. The
// test checks that every span stays inside the text.
TEST(ReferencesTest, CraftedTextEndsWithBoundedReferences) {
  // Worst bytes for each road: every one reads a bounded stretch.
  for (const std::string& unit : {std::string("art. "), std::string("9"), std::string("arts. 1, "),
                                  std::string("\xA7 1\xBA do "), std::string("(Vide Lei n\xBA 1.111, de ")}) {
    std::string text;
    while (text.size() < 200'000) text += unit;
    // A finder that rescanned unboundedly on these inputs would make this call run very long; the
    // loop checks only span ends.
    const std::vector<Reference> found = FindReferences(text);
    for (const Reference& r : found) ASSERT_LE(r.end, text.size());
  }
}

// A library of pieces cut from the codes of fontes/, built as quorvela-dados monta builds them.
class LibraryTest : public ::testing::Test {
 protected:
  // Runs once before the suite's first test. It creates the temporary folder and publishes each
  // fixture piece there under its base name. Display names are given in UTF-8, while the resolver
  // later returns Windows-1252 text.
  static void SetUpTestSuite() {
    dir_ = new test::TempDir();
    // source is the fixture file under remissoes/, base is the published file stem that CodeIndex
    // and KeyOf use, and name is the code's title.
    struct Piece {
      const char* source;
      const char* base;
      const char* name;
    };
    for (const Piece& piece : {
             Piece{"cf.md", "cf", "Constitui\xC3\xA7\xC3\xA3o Federal de 1988 \xE2\x80\x94 texto de 18/07/2025"},
             Piece{"cc-1.md", "cc-1",
                   "C\xC3\xB3"
                   "digo Civil (Lei n\xC2\xBA 10.406/2002) \xE2\x80\x94 volume 1"},
             Piece{"cc-2.md", "cc-2",
                   "C\xC3\xB3"
                   "digo Civil (Lei n\xC2\xBA 10.406/2002) \xE2\x80\x94 volume 2"},
             Piece{"cp.md", "cp",
                   "C\xC3\xB3"
                   "digo Penal (Decreto-Lei n\xC2\xBA 2.848/1940) \xE2\x80\x94 texto de 18/07/2025"},
             Piece{"cpp.md", "cpp",
                   "C\xC3\xB3"
                   "digo de Processo Penal (Decreto-Lei n\xC2\xBA 3.689/1941) \xE2\x80\x94 texto de 18/07/2025"},
             Piece{"eca.md", "eca",
                   "Estatuto da Crian\xC3\xA7"
                   "a e do Adolescente (Lei n\xC2\xBA 8.069/1990) \xE2\x80\x94 texto de 18/07/2025"},
             Piece{"hediondos.md", "hediondos", "Lei dos Crimes Hediondos (Lei n\xC2\xBA 8.072/1990)"},
             Piece{"clt.md", "clt",
                   "Consolida\xC3\xA7\xC3\xA3o das Leis do Trabalho (Decreto-Lei n\xC2\xBA 5.452/1943) \xE2\x80\x94 "
                   "texto "
                   "de 18/07/2025"},
         }) {
      PublishRequest request;
      // QV_FIXTURES_DIR comes from the build, so the fixtures are found regardless of the working
      // directory.
      request.sourcePath = std::string(QV_FIXTURES_DIR) + "/remissoes/" + piece.source;
      request.folder = Folder();
      request.baseName = piece.base;
      request.nameUtf8 = piece.name;
      // An empty error string is how PublishResult reports success; a failed ASSERT returns from
      // setup and leaves later pieces unpublished.
      const PublishResult result = PublishLaw(request);
      ASSERT_EQ(result.error, "") << piece.source;
    }
  }
  // Runs after the suite's last test; deleting the TempDir releases the folder, and resetting the
  // pointer keeps Folder() from reaching a freed object.
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // Dereferences dir_, so it is usable only between SetUpTestSuite and TearDownTestSuite.
  static std::string Folder() { return dir_->Path() + "dados/"; }

  // The key of the topic titled `title` in `base`.
  static std::string KeyOf(const std::string& base, std::string_view label) {
    // Looks the label up in the base's .idx with FindArticle; a label not found gives an empty
    // key. Labels such as "ADCT 54" or "ato 1" reach articles in a part.
    const platform::IniFile index(CodeFilePathInFolder(Folder(), base, ".idx"));
    return FindArticle(index, label);
  }

  // The references of a topic as the tool lists them: words, a tab, the target.
  static std::vector<std::string> Listed(ReferenceResolver& library, const std::string& base, const std::string& key) {
    // Reproduces the listing. It opens the data set, extracts the topic by key, flattens it to
    // plain text and finds references there. Each reference is resolved from this code with key as
    // the topic being read, and only those Shown accepts are kept. Found targets print as "base
    // key Art. label", misses as "não encontrado", and outside acts as "fora da biblioteca: act".
    const DataSet dataSet = OpenDataSetFromFolder(Folder(), base);
    const std::string text = TopicPlainText(ExtractTopic(dataSet.dataText, dataSet.headerText, key));
    std::vector<std::string> lines;
    for (const Reference& r : FindReferences(text)) {
      const ReferenceTarget target = library.Resolve(r, library.CodeIndex(base), key);
      if (!library.Shown(r, target, library.CodeIndex(base))) continue;
      lines.push_back(text.substr(r.begin, r.end - r.begin) + "\t" +
                      ReferenceResolver::TargetText(target, library.Codes()));
    }
    return lines;
  }

  // Owned by the suite and shared by all its tests; created in SetUpTestSuite and deleted in
  // TearDownTestSuite.
  static test::TempDir* dir_;
};
test::TempDir* LibraryTest::dir_ = nullptr;

// ShortName keeps the title before the parenthesis and dash, and CodeAct parses the act in the
// parentheses, so the Constitution, with none, has an empty act.
TEST_F(LibraryTest, CodesKnownByTheirNames) {
  ReferenceResolver library(Folder());
  ASSERT_EQ(library.Codes().size(), 8u);
  EXPECT_EQ(library.ShortName(library.CodeIndex("cp")),
            "C\xF3"
            "digo Penal");
  EXPECT_EQ(library.CodeAct(library.CodeIndex("cp")).Text(), "Decreto-Lei n\xBA 2.848/1940");
  EXPECT_EQ(library.ShortName(library.CodeIndex("cf")), "Constitui\xE7\xE3o Federal de 1988");
  EXPECT_TRUE(library.CodeAct(library.CodeIndex("cf")).Empty());
  // The Constitution by its usual name, the Civil Code by its first volume.
  const auto& laws = KnownLaws();
  // Builds a known-law mention for the KnownLaws entry whose first name matches, or a default
  // LawMention when none does.
  auto known = [&](std::string_view name) {
    for (std::size_t k = 0; k < laws.size(); ++k) {
      if (laws[k].names.front() == name)
        return LawMention{Kind::kKnown, static_cast<int>(k), {}, LawMention::Part::kBody, {}};
    }
    return LawMention{};
  };
  // With -1 as the reading code, the Civil Code maps to its first volume cc-1. The drug law, which
  // has no published piece, gives -1.
  EXPECT_EQ(library.CodeOfLaw(known("Constitui\xE7\xE3o Federal"), -1), library.CodeIndex("cf"));
  EXPECT_EQ(library.CodeOfLaw(known("C\xF3"
                                    "digo Civil"),
                              -1),
            library.CodeIndex("cc-1"));
  EXPECT_EQ(library.CodeOfLaw(known("Lei dos Crimes Hediondos"), -1), library.CodeIndex("hediondos"));
  EXPECT_EQ(library.CodeOfLaw(known("Lei de Drogas"), -1), -1);
}

// A law added under its page's title has no act in parentheses: the name itself begins with
// it.
TEST(ReferenceResolverTest, TheActOfACodeComesFromItsName) {
  // The folder does not exist; the codes come only from the {name, base} list. Code 0 names itself
  // by its act, code 1 carries the act in parentheses, and code 2 has no act.
  const ReferenceResolver library("pasta-que-nao-existe/",
                                  {{"Lei n\xBA 9.099, de 26 de setembro de 1995 \x97 texto de 2026-01-02", "l9099"},
                                   {"Juizados Especiais (Lei n\xBA 9.099/1995)", "juizados"},
                                   {"Lei de Drogas \x97 texto de 18/07/2025", "drogas"}});
  EXPECT_EQ(library.CodeAct(0).Text(), "Lei n\xBA 9.099/1995");
  // The short name stops before the dash and the date that follows it.
  EXPECT_EQ(library.ShortName(0), "Lei n\xBA 9.099, de 26 de setembro de 1995");
  EXPECT_EQ(library.CodeAct(1).Text(), "Lei n\xBA 9.099/1995");
  EXPECT_TRUE(library.CodeAct(2).Empty());
  const LawMention law{LawMention::Kind::kAct, -1, ParseAct("Lei n\xBA 9.099, de 1995"), LawMention::Part::kBody, {}};
  // Read from code 2, the act 9.099/1995 resolves to code 0, not to code 1, which carries the same
  // act.
  EXPECT_EQ(library.CodeOfLaw(law, 2), 0);
}

// Each case lists what the listing shows for one topic. Art. 77 of the Constitution shows nothing,
// and acts resolve to the code that carries them, as 8.072 does to hediondos. In hediondos, "art.
// 121" with no law named reads as hediondos' own article, which is not found.
TEST_F(LibraryTest, EachFormResolvesToItsCodeAndArticle) {
  ReferenceResolver library(Folder());
  struct TopicCase {
    const char* base;
    const char* article;  // the topic whose text is read
    std::vector<std::string> expected;
  };
  // The target text the Penal Code's Art. 57 listing is expected to print for its reference to
  // Art. 47.
  const std::string cp47 = "cp " + KeyOf("cp", "47") + " Art. 47";
  const std::vector<TopicCase> cases = {
      {"cp",
       "57",
       {"inciso III do art. 47 deste C\xF3"
        "digo\t" +
        cp47}},
      {"cpp",
       "555",
       {"art. 14\tcp " + KeyOf("cp", "14") + " Art. 14",
        "art. 27 do C\xF3"
        "digo Penal\tcp " +
            KeyOf("cp", "27") + " Art. 27"}},
      {"cp",
       "55",
       {"incisos III, IV, V e VI do art. 43\tn\xE3o encontrado",
        "\xA7 4\xBA do art. 46\tcp " + KeyOf("cp", "46") + " Art. 46"}},
      {"cc-1",
       "161",
       {"arts. 158\tcc-1 " + KeyOf("cc-1", "158") + " Art. 158", "159\tcc-1 " + KeyOf("cc-1", "159") + " Art. 159"}},
      {"cc-1",
       "175",
       {"arts. 172\tcc-1 " + KeyOf("cc-1", "172") + " Art. 172", "174\tcc-1 " + KeyOf("cc-1", "174") + " Art. 174"}},
      {"cc-2", "1.368-D", {"\xA7 2\xBA do art. 1.368-C desta Lei\tcc-2 " + KeyOf("cc-2", "1368-C") + " Art. 1.368-C"}},
      {"cf", "77", {}},
      {"eca",
       "244-B",
       {"art. 1\xBA da Lei n o 8.072, de 25 de julho de 1990\thediondos " + KeyOf("hediondos", "1") + " Art. 1o"}},
      // The Penal Code by its act, a whole law: in the library, so shown.
      {"hediondos",
       "1",
       {"Decreto-Lei no 2.848, de 7 de dezembro de 1940\tcp C\xF3"
        "digo Penal (Decreto-Lei n\xBA 2.848/1940) \x97 texto "
        "de 18/07/2025",
        // With no law named, the code on screen: the words before do not carry over.
        "art. 121\tn\xE3o encontrado",
        "art. 121, \xA7 2\xBA, incisos I, II, III, IV, V, VI, VII, VIII e IX\tn\xE3o encontrado"}},
  };
  for (const TopicCase& c : cases) {
    const std::string key = KeyOf(c.base, c.article);
    // A missing key would make Listed read an unrelated topic, so the test stops for that case.
    ASSERT_FALSE(key.empty()) << c.base << " " << c.article;
    EXPECT_EQ(Listed(library, c.base, key), c.expected) << c.base << " Art. " << c.article;
  }
}

// "deste Ato" in the transitional act leads into it, never to the body's article of that label.
TEST_F(LibraryTest, TheTransitionalActRefersToItself) {
  ReferenceResolver library(Folder());
  // The ADCT's Art. 54 has its own key, distinct from the body's Art. 54.
  const std::string adct54 = KeyOf("cf", "ADCT 54");
  ASSERT_FALSE(adct54.empty());
  ASSERT_NE(adct54, KeyOf("cf", "54"));
  // Read from ADCT Art. 54-A, "art. 54 deste Ato das Disposições..." resolves to the ADCT article,
  // not the body's.
  EXPECT_EQ(Listed(library, "cf", KeyOf("cf", "ADCT 54-A")),
            (std::vector<std::string>{"art. 54 deste Ato das Disposi\xE7\xF5"
                                      "es Constitucionais Transit\xF3rias\tcf " +
                                      adct54 + " Art. 54"}));
  // Read elsewhere: "do ADCT" in another code, and a bare or "deste Ato" reference in each part.
  const auto target = [&](const std::string& text, const std::string& base, const std::string& readKey) {
    const std::vector<Reference> found = FindReferences(text);
    EXPECT_EQ(found.size(), 1u) << text;
    return found.empty() ? std::string() : library.Resolve(found[0], library.CodeIndex(base), readKey).key;
  };
  // Another code's "do ADCT" reaches the ADCT article, while naming the Constitution reaches the
  // body.
  EXPECT_EQ(target("o art. 54 do ADCT", "cp", KeyOf("cp", "47")), adct54);
  EXPECT_EQ(target("o art. 54 da Constitui\xE7\xE3o Federal", "cp", KeyOf("cp", "47")), KeyOf("cf", "54"));
  EXPECT_EQ(target("o art. 54 deste Ato", "cf", KeyOf("cf", "ADCT 54-A")), adct54);
  // A bare reference follows the part being read: from ADCT 54-A it reaches ADCT 54, and from body
  // Art. 28 it reaches the body's 54.
  EXPECT_EQ(target("o art. 54", "cf", KeyOf("cf", "ADCT 54-A")), adct54);
  EXPECT_EQ(target("o art. 54 desta Constitui\xE7\xE3o", "cf", KeyOf("cf", "ADCT 54-A")), KeyOf("cf", "54"));
  EXPECT_EQ(target("o art. 54", "cf", KeyOf("cf", "28")), KeyOf("cf", "54"));
  // The transitional act has no Art. 28: none, rather than the body's.
  EXPECT_EQ(target("o art. 28 deste Ato", "cf", KeyOf("cf", "ADCT 54")), "");
}

// The CLT's Art. 918 names a decree-law outside the library: not the CLT's own Art. 1º, nor the
// Art. 1º of the decree that approves it.
TEST_F(LibraryTest, AnArticleOfAnotherActIsNotThisCodes) {
  // The decree-law 3.710 is not among the published codes, so its article is listed as outside the
  // library rather than as the CLT's Art. 1º. The CLT's own "art. 734" reads as not found.
  ReferenceResolver library(Folder());
  EXPECT_EQ(Listed(library, "clt", KeyOf("clt", "918")),
            (std::vector<std::string>{
                "art. 1\xBA , al\xEDnea \"c\", do Decreto-lei n\xBA 3.710, de 14 de outubro de 1941\tfora da "
                "biblioteca: Decreto-Lei n\xBA 3.710/1941",
                "art. 734, al\xEDnea \"b\", desta Consolida\xE7\xE3o\tn\xE3o encontrado"}));
  // The CLT's own Art. 1º is its body's, the decree's is reached by its part.
  EXPECT_NE(KeyOf("clt", "1"), KeyOf("clt", "ato 1"));
  // Articles gives the code's label table, which records each topic's part.
  const ArticleTable* table = library.Articles(library.CodeIndex("clt"));
  ASSERT_NE(table, nullptr);
  // A body article has an empty part name, while the approving decree's "ato 1" belongs to
  // kOpeningPart.
  EXPECT_EQ(table->PartOf(KeyOf("clt", "1")), "");
  EXPECT_EQ(table->PartOf(KeyOf("clt", "ato 1")), kOpeningPart);
}

TEST_F(LibraryTest, ConstitutionArticleTwentyEight) {
  ReferenceResolver library(Folder());
  // Lists the references in the Constitution's Art. 28 in text order.
  const std::vector<std::string> listed = Listed(library, "cf", KeyOf("cf", "28"));
  ASSERT_FALSE(listed.empty());
  // The first listed reference resolves to the Constitution's own Art. 77.
  EXPECT_EQ(listed.front(), "art. 77 desta Constitui\xE7\xE3o\tcf " + KeyOf("cf", "77") + " Art. 77");
  // "art. 38, I, IV e V": the piece has no Art. 38.
  EXPECT_EQ(listed[1], "art. 38, I, IV e V\tn\xE3o encontrado");
}

TEST_F(LibraryTest, LawsOutsideTheLibrary) {
  ReferenceResolver library(Folder());
  // A hand-built reference to Art. 13 of an act that no published code carries.
  Reference reference;
  reference.article = "13";
  reference.law =
      LawMention{Kind::kAct, -1, ParseAct("Lei n\xBA 7.347, de 24 de julho de 1985"), LawMention::Part::kBody, {}};
  const ReferenceTarget target = library.Resolve(reference, library.CodeIndex("cdc"));
  // Resolving gives kOutsideLibrary, and both the listing text and the tooltip name the act with
  // its year.
  EXPECT_EQ(target.status, ReferenceTarget::Status::kOutsideLibrary);
  EXPECT_EQ(ReferenceResolver::TargetText(target, library.Codes()), "fora da biblioteca: Lei n\xBA 7.347/1985");
  EXPECT_EQ(library.Tooltip(target), "Lei n\xBA 7.347/1985 \x97 n\xE3o est\xE1 na biblioteca");
  // An article of an outside act is still shown, here with the Penal Code as the reading code.
  EXPECT_TRUE(library.Shown(reference, target, library.CodeIndex("cp")));
  // A note's law outside the library is no reference at all.
  reference.article.clear();
  // With the article cleared, the reference is a bare act mention like a note's law, and an
  // outside act in that form is not shown.
  EXPECT_FALSE(library.Shown(reference, library.Resolve(reference, 0), 0));
}

TEST_F(LibraryTest, VolumesAreSearchedTogether) {
  ReferenceResolver library(Folder());
  Reference reference;
  reference.article = "1368-C";
  // Read from cc-1, article 1368-C is found in cc-2: both volumes are searched as one code.
  const ReferenceTarget target = library.Resolve(reference, library.CodeIndex("cc-1"));
  ASSERT_EQ(target.status, ReferenceTarget::Status::kFound);
  EXPECT_EQ(target.base, "cc-2");
  EXPECT_EQ(target.key, KeyOf("cc-2", "1368-C"));
  // From another code, the Civil Code by its act.
  reference.law = LawMention{Kind::kAct, -1, ParseAct("Lei n\xBA 10.406/2002"), LawMention::Part::kBody, {}};
  // From the Penal Code, the Civil Code's act leads to the volume that holds the article, here
  // cc-2.
  EXPECT_EQ(library.Resolve(reference, library.CodeIndex("cp")).base, "cc-2");
}

TEST_F(LibraryTest, TooltipsSayTheCodeLabelAndFirstLine) {
  ReferenceResolver library(Folder());
  Reference reference;
  reference.article = "47";
  // The tooltip joins the short name, the article label and the topic's first line, cut with an
  // ellipsis.
  EXPECT_EQ(library.Tooltip(library.Resolve(reference, library.CodeIndex("cp"))),
            "C\xF3"
            "digo Penal, Art. 47 \x97 As penas de interdi\xE7\xE3o tempor\xE1ria de direitos s\xE3o: \x85");
  reference.article = "57";
  const std::string tip = library.Tooltip(library.Resolve(reference, library.CodeIndex("cp")));
  EXPECT_TRUE(
      tip.starts_with("C\xF3"
                      "digo Penal, Art. 57 \x97 A pena de interdi\xE7\xE3o, prevista no inciso III"))
      << tip;
  // The tooltip is cut near kTooltipChars; the 40 extra bytes leave room for the code name and
  // label before the text.
  EXPECT_LE(tip.size(), ReferenceResolver::kTooltipChars + 40);
  reference.article = "999";
  // A label the code lacks gives a not-found tooltip naming the code instead of a text line.
  EXPECT_EQ(library.Tooltip(library.Resolve(reference, library.CodeIndex("cp"))),
            "Art. 999 \x97 n\xE3o encontrado no C\xF3"
            "digo Penal");
}

// ArticleTable is built from the same .idx that FindArticle reads. For each typed label, including
// dotted forms and a missing "999", the table's topic key, or empty when Find returns null, must
// equal FindArticle's answer.
TEST_F(LibraryTest, ArticleTableAnswersAsFindArticle) {
  for (const char* base : {"cp", "cc-1", "cc-2", "cf"}) {
    const platform::IniFile index(CodeFilePathInFolder(Folder(), base, ".idx"));
    const ArticleTable table(index);
    EXPECT_GT(table.Size(), 0u);
    for (const char* typed : {"14", "27", "47", "121-A", "158", "1.368-C", "77", "1", "999", "5"}) {
      const ArticleTable::Topic* topic = table.Find(typed);
      EXPECT_EQ(topic ? topic->key : std::string(), FindArticle(index, typed)) << base << " " << typed;
    }
  }
}

}  // namespace
}  // namespace qv::datasets
