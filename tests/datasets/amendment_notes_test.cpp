/*
 * Checks how amendment notes are taken out of lines of law. A table of UTF-8 lines goes through
 * AmendmentNoteRanges, and the ranges it gives are cut out to yield the text the reader shows. Two
 * further cases run HideAmendmentNotes over an RTF document. One checks the paragraphs left, the
 * count returned and that blanked paragraphs go. The other checks that a text without notes saves
 * back unchanged.
 */
#include "amendment_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansi.h"
#include "rich_text.h"

namespace qv::datasets {
namespace {

// A line with no Windows-1252 form becomes empty, so such a case can only match an empty shown
// text.
std::string To1252(const std::string& utf8) { return platform::Utf8To1252(utf8).value_or(std::string()); }

// The line as it reads with its notes taken out.
std::string WithoutNotes(const std::string& utf8) {
  const std::string line = To1252(utf8);
  std::string kept;
  std::size_t at = 0;
  // The loop expects the ranges in order without overlap: it keeps what lies between the end of
  // one range and the start of the next.
  for (const Range& note : AmendmentNoteRanges(line)) {
    kept += line.substr(at, note.start - at);
    at = note.start + note.length;
  }
  // The tail after the last range is kept, and the result goes back to UTF-8 so it can be compared
  // with the table.
  return platform::Utf8From1252(kept + line.substr(at));
}

// name labels the case, line is the input in UTF-8, and shown is what must remain once the notes
// are out.
struct NoteCase {
  const char* name;
  std::string line;
  std::string shown;
};

// Lines cut from the codes of the library.
const std::vector<NoteCase> kNoteCases = {
    {"redacao", "Pena - reclusão, de 12 (doze) a 30 (trinta) anos. (Redação dada pela Lei nº 13.104, de 2015)",
     "Pena - reclusão, de 12 (doze) a 30 (trinta) anos."},
    {"incluido", "VI - contra a mulher por razões da condição de sexo feminino: (Incluído pela Lei nº 13.104, de 2015)",
     "VI - contra a mulher por razões da condição de sexo feminino:"},
    {"incluida", "Parágrafo único. (Incluída pela Lei nº 9.459, de 1997)", "Parágrafo único."},
    {"two notes and vigencia", "I - texto; (Redação dada pela Lei nº 13.964, de 2019) (Vigência)", "I - texto;"},
    {"bare vigencia after a note", "I - texto; (Redação dada pela Lei nº 13.964, de 2019) Vigência", "I - texto;"},
    {"vide", "Art. 5º (Vide Lei nº 13.979, de 2020) Todos são iguais", "Art. 5º Todos são iguais"},
    {"regulamento", "Art. 7º São direitos dos trabalhadores: (Regulamento)", "Art. 7º São direitos dos trabalhadores:"},
    {"nested parentheses", "§ 2º (Incluído pela Lei nº 1 (texto) de 2000) fim", "§ 2º fim"},
    {"revocation stays", "III - (Revogado pela Lei nº 13.964, de 2019)",
     "III - (Revogado pela Lei nº 13.964, de 2019)"},
    {"plain parentheses stay", "de 6 (seis) meses a 2 (dois) anos", "de 6 (seis) meses a 2 (dois) anos"},
    {"heading keeps its vigencia", "Da Vigência", "Da Vigência"},
    {"vigencia in a sentence stays", "a vigência da lei", "a vigência da lei"},
    {"a line of its own", "(Vigência)", ""},
    {"bare vigencia alone", "Vigência", ""},
    {"bare vigencia alone after a blank", " Vigência", ""},
    {"vigencia encerrada alone", "Vigência encerrada", ""},
    {"short notes alone", "Regulamento Vigência", ""},
    {"short notes before a note", "Regulamento (Vide Decreto nº 11.034, de 2022)", ""},
    {"vigencia encerrada after a note", "Art. 12 - texto. (Redação dada pela Lei nº 1) Vigência encerrada",
     "Art. 12 - texto."},
    {"vigencia after a revocation", "(Revogado pela Lei nº 12.010, de 2009) Vigência",
     "(Revogado pela Lei nº 12.010, de 2009)"},
    {"vigencia opening a heading stays", "Vigência da Legislação Tributária", "Vigência da Legislação Tributária"},
    {"vigencia opening a sentence with a note", "Vigência desta Lei (Incluído pela Lei nº 1)", "Vigência desta Lei"},
    {"vigencia encerrada inside a line stays", "A Vigência encerrada", "A Vigência encerrada"},
    {"regulamento in a sentence stays", "Regulamento do imposto", "Regulamento do imposto"},
    {"unclosed stays", "texto (Redação dada pela Lei nº 1", "texto (Redação dada pela Lei nº 1"},
    {"empty", "", ""},
};

class NoteTable : public ::testing::TestWithParam<NoteCase> {};

TEST_P(NoteTable, TakesOutOnlyTheAmendmentNotes) { EXPECT_EQ(WithoutNotes(GetParam().line), GetParam().shown); }

// Test names may hold only letters, digits and underscores, so blanks in the case names become
// underscores.
INSTANTIATE_TEST_SUITE_P(Lines, NoteTable, ::testing::ValuesIn(kNoteCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name) c = c == ' ' ? '_' : c;
  return name;
});

// An RTF opening with code page 1252 and one font. Each test appends its body and the closing
// brace.
const std::string kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs20 ";

TEST(HideAmendmentNotes, DropsNotesAndTheParagraphsTheyLeaveBlankAndCountsTheWordThere) {
  platform::RichText text;
  text.LoadFromString(
      kHeader +
      To1252("Art. 121. Matar algu\\'e9m: {\\b Pena} - reclus\\'e3o. (Reda\\'e7\\'e3o dada pela Lei n\\'ba 1, "
             "de 2015)\\par\n(Vig\\'eancia)\\par\nVig\\'eancia encerrada\\par\nfeminic\\'eddio (Inclu\\'eddo pela Lei "
             "do feminic\\'eddio)"
             "\\par\nIII - (Revogado)}"));
  // Paragraphs left holding only a note, such as the bare Vigência lines, vanish whole. The count
  // of 1 is the word's one occurrence inside the hidden notes, while the word in the text stays.
  const int hidden = HideAmendmentNotes(text, To1252("FEMINICÍDIO"));
  EXPECT_EQ(hidden, 1);
  // Paragraph ends read back as CR LF, and the bold group keeps its word with no markup in Text().
  EXPECT_EQ(platform::Utf8From1252(text.Text()),
            "Art. 121. Matar alguém: Pena - reclusão.\r\nfeminicídio\r\nIII - (Revogado)");
}

TEST(HideAmendmentNotes, LeavesATextWithoutNotesAsItWas) {
  platform::RichText text;
  text.LoadFromString(kHeader + "Art. 1\\'ba N\\'e3o h\\'e1 crime sem lei anterior.}");
  const std::string before = text.SaveToString();
  // With nothing to hide, the count is zero and the saved RTF matches what was saved before the
  // call.
  EXPECT_EQ(HideAmendmentNotes(text, "CRIME"), 0);
  EXPECT_EQ(text.SaveToString(), before);
}

}  // namespace
}  // namespace qv::datasets
