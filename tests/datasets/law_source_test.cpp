/*
 * Tests source records: LawSourceText writes a LawSource as text, and ReadLawSource reads such a
 * record back from a file or reports, in Portuguese, why it cannot. A round trip checks every
 * field, and malformed input checks the reasons given. Helpers for the day stamped into a code's
 * name, the file stem of a page address and the day format are checked directly. VerifyFolder is
 * run over a temporary folder holding a catalogue, empty code files and records, to see which
 * record problems it reports, all as warnings.
 */
#include "law_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "verify.h"
#include "temp_dir.h"

namespace qv::datasets {
namespace {

// Fills every field, including non-ASCII letters and a long dash in the name, a quoted ETag and an
// HTTP date, so the round trip exercises the encoding conversion.
LawSource Sample() {
  LawSource source;
  source.address = "https://www.planalto.gov.br/ccivil_03/leis/l8078compilado.htm";
  source.day = "18/07/2025";
  source.nameUtf8 = "Código de Defesa do Consumidor (Lei nº 8.078/1990) — texto de 18/07/2025";
  source.etag = "\"5f-abc\"";
  source.lastModified = "Fri, 18 Jul 2025 10:00:00 GMT";
  source.pageHash = PageHash("página");
  return source;
}

TEST(LawSource, ReadsBackWhatItWrites) {
  test::TempDir dir;
  const std::string text = LawSourceText(Sample());
  // Only the first line end is checked: its line feed must directly follow a carriage return.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  // The name must be stored as Windows-1252, where the accented letter is one byte rather than its
  // two UTF-8 bytes. ReadLawSource must then convert it back to the UTF-8 held in nameUtf8.
  EXPECT_NE(text.find("nome=C\xF3"
                      "digo de Defesa"),
            std::string::npos)
      << "Windows-1252";
  std::string problem;
  const std::optional<LawSource> read = ReadLawSource(dir.Write("cdc.fonte", text), &problem);
  ASSERT_TRUE(read) << problem;
  EXPECT_EQ(read->address, Sample().address);
  EXPECT_EQ(read->day, Sample().day);
  EXPECT_EQ(read->nameUtf8, Sample().nameUtf8);
  EXPECT_EQ(read->etag, Sample().etag);
  EXPECT_EQ(read->lastModified, Sample().lastModified);
  EXPECT_EQ(read->pageHash, Sample().pageHash);
}

TEST(LawSource, AHeaderCannotAddLines) {
  LawSource source = Sample();
  // Line breaks inside a header value must not reach the written text. Otherwise the value would
  // read back as a separate section with its own keys.
  source.etag = "\"a\"\r\n[codigos]\r\nnome1=X";
  const std::string text = LawSourceText(source);
  EXPECT_EQ(text.find("\n[codigos]"), std::string::npos);
}

TEST(LawSource, MalformedRecordsSayWhy) {
  struct Case {
    const char* bytes;
    const char* problem;
  };
  // Days are checked for shape and for a real month: the year-first form fails the DD/MM/AAAA
  // pattern, and month 13 fails even in the right shape. A file scheme fails the address check.
  // Each message need only start with the listed reason.
  const Case cases[] = {
      {"[fonte]\r\ndia=18/07/2025\r\n", "não tem endereco="},
      {"[fonte]\r\nendereco=file:///etc/passwd\r\ndia=18/07/2025\r\n", "o endereço não começa com http://"},
      {"[fonte]\r\nendereco=https://a/b.htm\r\ndia=2025-07-18\r\n", "o dia «2025-07-18» não é DD/MM/AAAA"},
      {"[fonte]\r\nendereco=https://a/b.htm\r\ndia=31/13/2025\r\n", "o dia «31/13/2025» não é DD/MM/AAAA"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_FALSE(ReadLawSource(dir.Write("x.fonte", c.bytes), &problem));
    EXPECT_TRUE(problem.starts_with(c.problem)) << problem;
  }
  std::string problem;
  EXPECT_FALSE(ReadLawSource(dir.Path() + "falta.fonte", &problem));
  EXPECT_EQ(problem, "o arquivo não existe");
}

TEST(LawSource, DayInNamesAndPageStems) {
  // NameWithDay replaces the day after an existing "texto de" suffix, or appends the suffix when
  // there is none. AddressFileStem drops the query and fragment, and gives an empty stem when the
  // address has no path. IsRecordDay demands two-digit day and month.
  EXPECT_EQ(NameWithDay("Código Penal — texto de 18/07/2025", "14/12/2026"), "Código Penal — texto de 14/12/2026");
  EXPECT_EQ(NameWithDay("Lei 9.099", "14/12/2026"), "Lei 9.099 — texto de 14/12/2026");
  EXPECT_EQ(AddressFileStem("https://www.planalto.gov.br/ccivil_03/leis/l11343.htm"), "l11343");
  EXPECT_EQ(AddressFileStem("https://www.planalto.gov.br/ccivil_03/leis/l11343.htm?x=1#art1"), "l11343");
  EXPECT_EQ(AddressFileStem("https://www.planalto.gov.br"), "");
  EXPECT_TRUE(IsRecordDay("01/12/2026"));
  EXPECT_FALSE(IsRecordDay("1/12/2026"));
}

// The findings of the check of records, each of which must be a warning: the reader reads the
// codes without them. (The codes here are empty files, which the check of codes finds fault with.)
std::vector<std::string> RecordFindings(const std::string& folder) {
  std::vector<std::string> lines;
  for (const Finding& finding : VerifyFolder(folder)) {
    // Only findings about source records, or about the .atualizacao folder, are kept. Findings
    // about the empty code files are skipped.
    if (finding.text.find("registro de fonte") == std::string::npos && !finding.file.starts_with(".atualizacao"))
      continue;
    EXPECT_EQ(finding.kind, Finding::Kind::kWarning) << finding.file << ": " << finding.text;
    lines.push_back(finding.file + ": " + (finding.place.empty() ? "" : finding.place + ": ") + finding.text);
  }
  return lines;
}

TEST(LawSource, VerifyWarnsOfRecordsThatCannotServe) {
  test::TempDir dir;
  const std::string folder = dir.Path();
  std::string catalogue = "[codigos]\r\n";
  // Four codes are listed as nome1 to nome4 with their arquivo entries, and each gets four empty
  // files, one per extension.
  for (const char* base : {"a", "b", "c-1", "c-2"}) {
    catalogue += std::string("nome") +
                 (base[0] == 'a'   ? "1"
                  : base[0] == 'b' ? "2"
                  : base[2] == '1' ? "3"
                                   : "4") +
                 "=Lei\r\narquivo" +
                 (base[0] == 'a'   ? "1"
                  : base[0] == 'b' ? "2"
                  : base[2] == '1' ? "3"
                                   : "4") +
                 "=" + base + "\r\n";
    for (const char* extension : {".idx", ".hdr", ".dat", ".prc"}) dir.Write(std::string(base) + extension, "");
  }
  dir.Write("Codigos.ini", catalogue);
  // Without any record the folder reads as it always did: nothing about records is said.
  EXPECT_TRUE(RecordFindings(folder).empty());
  // a has a valid record, c.fonte has an ftp address, z.fonte matches no listed code, and an
  // interrupted update has left a file behind. Neither c-1 nor c-2 draws a missing-record finding
  // while c.fonte exists; only b does.
  dir.Write("a.fonte", LawSourceText(Sample()));
  dir.Write("a.md", "# LEI\n");
  dir.Write("c.fonte", "[fonte]\r\nendereco=ftp://x\r\ndia=18/07/2025\r\n");
  dir.Write("z.fonte", LawSourceText(Sample()));
  dir.Write(".atualizacao/novo/a.dat", "meio");
  const std::vector<std::string> records = RecordFindings(folder);
  const std::vector<std::string> expected = {
      ".atualizacao/: restos de uma atualização interrompida; a próxima atualização os remove",
      "c.fonte: registro de fonte malformado: o endereço não começa com http:// nem https://; o código não pode ser "
      "atualizado",
      "z.fonte: registro de fonte de um código que o catálogo não lista",
      "Codigos.ini: código b: sem registro de fonte (b.fonte): o código não pode ser atualizado",
  };
  EXPECT_EQ(records, expected);
}

}  // namespace
}  // namespace qv::datasets
