/*
 * Exercises the "exibe" command, which prints one topic of a code from a data folder, either as
 * plain text with --texto or as RTF. A fixture writes a small code named "lei" with its catalogue,
 * header, topic data, index and search files. The tests run the tool on it and parse the RTF back
 * with RichText to check the text, colours and styles of runs. Marks given with --marca turn
 * matches bold and green. Bad arguments exit with 2 and unusable data with 1. One test reads a
 * real code from QV_CF2020_DIR.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rich_text.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

using ToolRun = qv::test::ProgramRun;

ToolRun RunExibe(const qv::test::TempDir&, std::vector<std::string> args) {
  args.insert(args.begin(), "exibe");
  return qv::test::RunQuorvelaDados(args);
}

class DadosExibe : public ::testing::Test {
 protected:
  // The code has two topics, written with CR LF line ends. Topic 1 opens with empty and tab-only
  // paragraphs before an italic word. Topic 2 holds nothing but paragraph breaks.
  void SetUp() override {
    dir_.Write("dados/Codigos.ini", "[codigos]\r\nnome1=Lei\r\narquivo1=lei\r\n");
    dir_.Write("dados/lei.hdr",
               "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n\\pard\\f0\\fs20 ");
    dir_.Write("dados/lei.dat",
               "[1\r\n\\par \\tab\\par {\\i A\\'e7\\'e3o} da lei e das leis.\\par\r\n"
               "[2\r\n\\par\\par\r\n");
    dir_.Write("dados/lei.idx", "[indice]\r\n1=Um\r\n2=Dois\r\n");
    dir_.Write("dados/lei.prc", "[1\r\nA\xC7\xC3O DA LEI\r\n");
  }
  std::string Folder() const { return dir_.Path() + "dados"; }

  qv::test::TempDir dir_;
};

TEST_F(DadosExibe, PlainTextWithoutLeadingBlankLines) {
  const ToolRun run = RunExibe(dir_, {Folder(), "lei", "1", "--texto"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The leading paragraph breaks and the tab are dropped, and the text ends with CR LF. Topic 2,
  // all breaks, prints nothing at all.
  EXPECT_EQ(run.out, "Ação da lei e das leis.\r\n");
  const ToolRun empty = RunExibe(dir_, {Folder(), "lei", "2", "--texto"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");
}

TEST_F(DadosExibe, RtfWithMarksInBoldGreen) {
  const ToolRun run = RunExibe(dir_, {Folder(), "lei", "1", "--marca", "LEI"});
  ASSERT_EQ(run.status, 0) << run.err;
  // rfind at position 0 checks that the output starts with the RTF header.
  EXPECT_EQ(run.out.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u);
  qv::platform::RichText rich;
  rich.LoadFromString(run.out);
  EXPECT_EQ(rich.Text(), "A\xE7\xE3o da lei e das leis.\r\n");
  std::vector<std::u16string> marked;
  for (const qv::platform::Run& part : rich.document().paragraphs.at(0).runs) {
    // Only marked runs carry a colour, and each must be bold alone, without the source's italic.
    if (part.format.color == qv::platform::kGreen) {
      EXPECT_EQ(part.format.styles, (qv::platform::FontStyles{true, false, false, false}));
      marked.push_back(part.text);
    }
  }
  // "lei" occurs as a word and at the start of "leis", and two marked runs are expected, so a
  // match inside a longer word is marked too.
  EXPECT_EQ(marked, (std::vector<std::u16string>{u"lei", u"lei"}));

  // A word in UTF-8 with an accent, upper-cased or not, matches its Windows-1252 text.
  const ToolRun accented = RunExibe(dir_, {Folder(), "lei", "1", "--marca", "AÇÃO"});
  ASSERT_EQ(accented.status, 0) << accented.err;
  rich.LoadFromString(accented.out);
  // The first run is exactly the source's italic word, now green and no longer italic: the mark's
  // format replaces the source's.
  EXPECT_EQ(rich.document().paragraphs.at(0).runs.at(0).text, u"A\u00E7\u00E3o");
  EXPECT_EQ(rich.document().paragraphs[0].runs[0].format.color, qv::platform::kGreen);
  EXPECT_FALSE(rich.document().paragraphs[0].runs[0].format.styles.italic);
}

TEST_F(DadosExibe, WithoutMarksNoFormatChanges) {
  const ToolRun run = RunExibe(dir_, {Folder(), "lei", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  qv::platform::RichText rich;
  rich.LoadFromString(run.out);
  // Without marks, the first run keeps the source's italic and no run gets a colour.
  EXPECT_EQ(rich.document().paragraphs.at(0).runs.at(0).format.styles,
            (qv::platform::FontStyles{false, true, false, false}));
  for (const auto& paragraph : rich.document().paragraphs) {
    for (const auto& part : paragraph.runs) EXPECT_FALSE(part.format.color.has_value());
  }
}

TEST_F(DadosExibe, MissingTopicShowsTheErrorDocument) {
  const ToolRun run = RunExibe(dir_, {Folder(), "lei", "7", "--texto"});
  // An absent key is not an error: the status is 0 and the output is a fixed error text.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Erro no arquivo de dados");
}

TEST_F(DadosExibe, UsageAndUnusableData) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Status 2 covers argument errors, including a mark that is missing, empty, given twice or made
  // of characters the tool refuses. Status 1 covers a missing folder, an unknown base and a base
  // written as a path. Each failure prints nothing on standard output and something on standard
  // error.
  const std::vector<Case> cases = {
      {{}, 2},
      {{Folder(), "lei"}, 2},
      {{Folder(), "lei", "1", "extra"}, 2},
      {{Folder(), "lei", "1", "--marca"}, 2},
      {{Folder(), "lei", "1", "--marca", ""}, 2},
      {{Folder(), "lei", "1", "--marca", "a", "--marca", "b"}, 2},
      {{Folder(), "lei", "1", "--desconhecida"}, 2},
      {{Folder(), "lei", "1", "--marca", "\xCE\x94"}, 2},
      {{Folder(), "lei", "1", "--marca", "\xFF"}, 2},
      {{dir_.Path() + "nenhuma", "lei", "1"}, 1},
      {{Folder(), "outra", "1"}, 1},
      {{Folder(), "../dados/lei", "1"}, 1},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunExibe(dir_, c.args);
    EXPECT_EQ(run.status, c.status) << (c.args.empty() ? "" : c.args.back());
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.err.empty());
  }
  const ToolRun help = RunExibe(dir_, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Uso: quorvela-dados exibe PASTA BASE CHAVE"), std::string::npos);
}

// The accented, lower-case UTF-8 mark must match the stored text of topic 2 of a real code,
// leaving at least one green run.
TEST(DadosExibeConstitution2020, ShowsATopicOfARealCode) {
  qv::test::TempDir dir;
  const ToolRun run = RunExibe(dir, {std::string(QV_CF2020_DIR), "constituicao", "2", "--marca", "república"});
  ASSERT_EQ(run.status, 0) << run.err;
  qv::platform::RichText rich;
  rich.LoadFromString(run.out);
  EXPECT_EQ(rich.Text().rfind("Art. 1\xBA A Rep\xFA"
                              "blica Federativa",
                              0),
            0u);
  bool marked = false;
  for (const auto& paragraph : rich.document().paragraphs) {
    for (const auto& part : paragraph.runs) marked = marked || part.format.color == qv::platform::kGreen;
  }
  EXPECT_TRUE(marked);
}

}  // namespace
