/*
 * Tests the `topico` and `procura` commands of quorvela-dados on a one-code folder written by each
 * test, and on the real Constitution fixture. DadosTest::WriteCode writes the catalogue, header,
 * data, index and search files of the code "lei"; each test writes them first, then runs the tool
 * and compares status and standard output byte for byte. The expected output of `topico` is the
 * header file, then a topic's text, then a closing brace. The expected output of `procura` is one
 * "number\tkey\ttitle" line per hit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "temp_dir.h"

namespace {

using ToolRun = qv::test::ProgramRun;

ToolRun RunTool(const qv::test::TempDir&, const std::vector<std::string>& args) {
  return qv::test::RunQuorvelaDados(args);
}

// Written as lei.hdr; every `topico` output expected below starts with exactly these bytes.
const std::string kHeader = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\r\n";
// What follows the header when the key has no topic at all in the data text, as in case "3" and
// key 999 on the real code.
const std::string kErrorBody = "\\f0\\fs28\\b Erro no arquivo de dados\\b0}";

// A data folder with one code, "lei", whose files the test gives.
class DadosTest : public ::testing::Test {
 protected:
  void WriteCode(const std::string& dat, const std::string& idx, const std::string& prc) {
    // The catalogue lists the single code "lei", with CRLF line ends like the other files.
    dir_.Write("dados/Codigos.ini", "[codigos]\r\nnome1=Lei de teste\r\narquivo1=lei\r\n");
    dir_.Write("dados/lei.hdr", kHeader);
    dir_.Write("dados/lei.dat", dat);
    // The "[indice]" section line is prepended, so tests pass only the key=title entries.
    dir_.Write("dados/lei.idx", "[indice]\r\n" + idx);
    dir_.Write("dados/lei.prc", prc);
  }
  std::string Folder() const { return dir_.Path() + "dados"; }

  qv::test::TempDir dir_;
};

TEST_F(DadosTest, TopicoWritesTheDocumentByteForByte) {
  // Topic markers "[1", "[1-1" and "[2" split the data text; the last topic has no line end after
  // it.
  WriteCode(
      "[1\r\n{\\b T\xCDTULO}\r\n[1-1\r\nArt. 1\xBA \x93"
      "a\xE7\xE3o\x94\\par\r\n[2\r\nfim",
      "1=T\r\n1-1=A\r\n2=F\r\n", "");
  struct Case {
    const char* key;
    std::string expected;
  };
  // Traced from the data above: "1" has a child and shows the text under "[1-1"; "2" runs to the
  // end of the file; the unknown child "1-9" shows its parent's own text; "3" gets the error body;
  // the empty key gives everything after the first "[", starting with its "1". Every case ends
  // with an appended "}".
  const Case cases[] = {
      {"1", kHeader + "\r\nArt. 1\xBA \x93"
                      "a\xE7\xE3o\x94\\par\r\n}"},
      {"2", kHeader + "\r\nfim}"},
      {"1-9", kHeader + "\r\n{\\b T\xCDTULO}\r\n}"},
      {"3", kHeader + kErrorBody},
      {"", kHeader + "1\r\n{\\b T\xCDTULO}\r\n}"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunTool(dir_, {"topico", Folder(), "lei", c.key});
    EXPECT_EQ(run.status, 0) << c.key << run.err;
    EXPECT_EQ(run.out, c.expected) << c.key;
  }
}

TEST_F(DadosTest, TopicoFailures) {
  // A small valid code, so that only the arguments make each case fail.
  WriteCode("[1\r\nx", "1=T\r\n", "[1\r\nx\r\n");
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Status 2 is for usage: too few or too many arguments, or a key made of the byte 0xFF. Status 1
  // is for a missing folder, an unknown code, or a base written as a path even though it leads to
  // the same files.
  const Case cases[] = {
      {{"topico"}, 2},
      {{"topico", Folder(), "lei"}, 2},
      {{"topico", Folder(), "lei", "1", "2"}, 2},
      {{"topico", Folder(), "lei", "\xFF"}, 2},
      {{"topico", dir_.Path() + "nada", "lei", "1"}, 1},
      {{"topico", Folder(), "outra", "1"}, 1},
      {{"topico", Folder(), "../dados/lei", "1"}, 1},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunTool(dir_, c.args);
    // A failure writes nothing to standard output and always explains itself on standard error;
    // the argument count labels the case.
    EXPECT_EQ(run.status, c.status) << c.args.size();
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "");
  }
  // "sem-prc" is not in Codigos.ini and has no .prc file; `topico` on it still ends with status 1.
  dir_.Write("dados/sem-prc.dat", "[1");
  dir_.Write("dados/sem-prc.idx", "");
  dir_.Write("dados/sem-prc.hdr", "");
  EXPECT_EQ(RunTool(dir_, {"topico", Folder(), "sem-prc", "1"}).status, 1);
}

TEST_F(DadosTest, Help) {
  for (const char* command : {"topico", "procura"}) {
    const ToolRun run = RunTool(dir_, {command, "--help"});
    EXPECT_EQ(run.status, 0);
    // rfind with position 0 can only match at the start, so this checks that the help begins with
    // the usage line.
    EXPECT_EQ(run.out.rfind(std::string("Uso: quorvela-dados ") + command, 0), 0u) << run.out;
  }
}

TEST_F(DadosTest, ProcuraPrintsNumberKeyAndTitle) {
  // Mixed line ends, a last line without one, a lower-case text, accents, missing keys.
  WriteCode("", "1=Primeiro\r\n2=Segundo\r\n2-1=A\xE7\xE3o penal\r\n3=Terceiro\r\n",
            "texto antes\r\n[1\r\nnada\n[2-1\ra\xE7\xE3o e A\xC7\xC3O\r\n\r\n[2-1-5\r\nA\xE7\xE3o\n[9\nA\xC7\xC3O\n"
            "[3\r\nacao\r\n[1\r\nem a\xE7\xE3o");
  // The expected hits are numbered from 1. There are two lines for 2-1. There are none for the
  // unindexed 9 or for the unaccented "acao" of topic 3. The third hit is the second "[1" block,
  // whose last line has no line end, and text before the first marker is never reported.
  const ToolRun run = RunTool(dir_, {"procura", Folder(), "lei", "AÇÃO"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "1\t2-1\tAção penal\n"
            "2\t2-1\tAção penal\n"
            "3\t1\tPrimeiro\n");
  // The lower-case query finds exactly the same hits.
  EXPECT_EQ(RunTool(dir_, {"procura", Folder(), "lei", "ação"}).out, run.out);
}

TEST_F(DadosTest, ProcuraWithoutResults) {
  WriteCode("", "1=Primeiro\r\n", "[1\r\nlei civil\r\n");
  // There are no hits for an empty word, a character outside the text's encoding, a word ending in
  // a lone byte 0xC3, a topic key, or a doubled space that the text lacks.
  for (const char* word : {"penal", "", "あ", "lei\xC3", "1", "LEI  CIVIL"}) {
    const ToolRun run = RunTool(dir_, {"procura", Folder(), "lei", word});
    EXPECT_EQ(run.status, 0) << word << run.err;
    EXPECT_EQ(run.out, "") << word;
  }
  // A word that starts with '-' is searched, not taken as an option.
  EXPECT_EQ(RunTool(dir_, {"procura", Folder(), "lei", "-CIVIL"}).status, 0);
  // A leading space is kept and still matches "lei civil" inside the text.
  EXPECT_EQ(RunTool(dir_, {"procura", Folder(), "lei", " CIVIL"}).out, "1\t1\tPrimeiro\n");
}

TEST_F(DadosTest, ProcuraReadsTheWholeSearchText) {
  // The hit lies past the size limit of the header and data texts.
  std::string prc = "[1\r\n" + std::string(1'200'000, 'x') + "\r\n[2\r\nachado\r\n";
  WriteCode("", "1=Um\r\n2=Dois\r\n", prc);
  const ToolRun run = RunTool(dir_, {"procura", Folder(), "lei", "ACHADO"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "1\t2\tDois\n");
}

TEST_F(DadosTest, ProcuraFailures) {
  WriteCode("", "1=Um\r\n", "[1\r\nx\r\n");
  // A missing word is a usage error (2), while a missing folder or an unknown code gives 1.
  EXPECT_EQ(RunTool(dir_, {"procura", Folder(), "lei"}).status, 2);
  EXPECT_EQ(RunTool(dir_, {"procura", dir_.Path() + "nada", "lei", "x"}).status, 1);
  EXPECT_EQ(RunTool(dir_, {"procura", Folder(), "outra", "x"}).status, 1);
}

TEST(DadosConstitution2020, TopicoAndProcuraOnARealCode) {
  const qv::test::TempDir dir;
  const std::string folder = std::string(QV_CF2020_DIR);
  const ToolRun topic = RunTool(dir, {"topico", folder, "constituicao", "1"});
  EXPECT_EQ(topic.status, 0);
  const ToolRun header = RunTool(dir, {"topico", folder, "constituicao", "999"});
  ASSERT_GT(header.out.size(), kErrorBody.size());
  // The header is recovered by cutting kErrorBody off the output for the absent key 999, after the
  // assertion above made sure that it is longer.
  const std::string headerText = header.out.substr(0, header.out.size() - kErrorBody.size());
  EXPECT_EQ(header.out.substr(headerText.size()), kErrorBody);
  EXPECT_EQ(topic.out.rfind(headerText, 0), 0u);
  EXPECT_GT(topic.out.size(), headerText.size() + 1);
  EXPECT_EQ(topic.out.back(), '}');
  // After the header, topic 1 must hold some text, end in "}", and contain no "[", so no marker of
  // the next topic leaks into it.
  EXPECT_EQ(topic.out.find('[', headerText.size()), std::string::npos);

  const ToolRun found = RunTool(dir, {"procura", folder, "constituicao", "soberania"});
  EXPECT_EQ(found.status, 0);
  // The first hit for "soberania" must be numbered 1, with key 2-1 and the title shown in the
  // expected string.
  EXPECT_EQ(found.out.rfind("1\t2-1\tArt. 1\xC2\xBA\n", 0), 0u) << found.out;
}

}  // namespace
