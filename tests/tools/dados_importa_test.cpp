/*
 * Exercises the "importa" command, which turns a saved legislation page into a Markdown source
 * file. When QV_HAS_LAW_PAGE is defined, the DadosImporta fixture imports a page from the fixtures
 * folder and builds it with "monta" into a data folder. It then reads the result back through
 * "arvore", "exibe" and "procura", so each test checks the topic tree, shown text and search hits
 * that the import leads to. Without that definition, the command is expected to refuse with status
 * 1. A parameterised suite checks exit statuses and messages for bad arguments under either build.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "run_program.h"
#include "temp_dir.h"

namespace {

using qv::test::ProgramRun;
using qv::test::RunQuorvelaDados;

// Pages are read from the "planalto" folder under QV_FIXTURES_DIR.
std::string Fixture(std::string_view name) { return std::string(QV_FIXTURES_DIR) + "/planalto/" + std::string(name); }

#ifdef QV_HAS_LAW_PAGE

// Imports a page cut from the legislation site and builds the code from it, as the build does.
class DadosImporta : public ::testing::Test {
 protected:
  // Imports the page into "<base>.md" in the temporary folder and builds code "base" from it in
  // the "dados" folder. Both steps must succeed with nothing on standard output and, for "monta",
  // nothing on standard error. The import's run is returned so a test can read its summary from
  // standard error.
  ProgramRun Import(std::string_view page, const std::string& base) {
    const std::string source = dir_.Path() + base + ".md";
    ProgramRun run = RunQuorvelaDados({"importa", Fixture(page), source});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const ProgramRun monta = RunQuorvelaDados({"monta", source, Folder(), base});
    EXPECT_EQ(monta.status, 0) << monta.err;
    EXPECT_EQ(monta.err, "");
    return run;
  }

  std::string Folder() const { return dir_.Path() + "dados"; }

  // The topic tree as "key<TAB>title" lines.
  std::vector<std::string> Tree(const std::string& base) const {
    std::vector<std::string> lines;
    std::istringstream in(RunQuorvelaDados({"arvore", Folder(), base}).out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Returns the key of the first tree line whose title matches exactly. When none does, the test
  // is marked failed and "0" is returned so the caller can still go on.
  std::string KeyOf(const std::string& base, std::string_view title) const {
    for (const std::string& line : Tree(base)) {
      const std::size_t tab = line.find('\t');
      if (tab != std::string::npos && line.substr(tab + 1) == title) return line.substr(0, tab);
    }
    ADD_FAILURE() << "no topic " << title;
    return "0";
  }

  std::string Shown(const std::string& base, std::string_view title) const {
    return RunQuorvelaDados({"exibe", Folder(), base, KeyOf(base, title), "--texto"}).out;
  }

  // The titles of the topics the word search finds, in order.
  std::vector<std::string> Found(const std::string& base, const std::string& word) const {
    std::vector<std::string> titles;
    std::istringstream in(RunQuorvelaDados({"procura", Folder(), base, word}).out);
    // Each search line ends in a tab and the topic's title, so the text after the last tab is
    // kept. A line without a tab is kept whole, since rfind gives npos and npos + 1 wraps to 0.
    for (std::string line; std::getline(in, line);) titles.push_back(line.substr(line.rfind('\t') + 1));
    return titles;
  }

  qv::test::TempDir dir_;
};

// The summary on standard error counts the articles, the top-level titles, the struck passages
// left out, the repeated labels settled and the unrecognised blocks.
TEST_F(DadosImporta, PenalCodeEpigraphsAndStruckText) {
  const ProgramRun run = Import("importa-cp.htm", "cp");
  EXPECT_NE(run.err.find(": 4 artigos, 2 títulos, 3 trechos riscados omitidos, 0 rótulos repetidos resolvidos, "
                         "0 blocos não reconhecidos\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Tree("cp"), (std::vector<std::string>{
                            "1\tPreâmbulo",
                            "2\tPARTE GERAL",
                            "2-1\tTÍTULO I — DA APLICAÇÃO DA LEI PENAL (Redação dada pela Lei nº 7.209, de 11.7.1984)",
                            "2-1-1\tArt. 1º",
                            "2-1-2\tArt. 121",
                            "2-1-3\tArt. 121-A",
                            "2-1-4\tArt. 361",
                            "2-1-5\tData e assinaturas",
                        }));
  // The epigraph comes first in the article it heads.
  EXPECT_TRUE(Shown("cp", "Art. 121").starts_with("Art. 121. Homicídio simples\r\nMatar alguem:\r\n"))
      << Shown("cp", "Art. 121");
  EXPECT_EQ(Found("cp", "feminicídio"), (std::vector<std::string>{"Art. 121", "Art. 121-A"}));
  // Inciso VI of § 2 was struck when Art. 121-A replaced it.
  EXPECT_TRUE(Found("cp", "contra a mulher por").empty());
  // The site's furniture stays out; the enacting clause opens the code.
  EXPECT_TRUE(Found("cp", "Casa Civil").empty());
  EXPECT_EQ(Found("cp", "decreta a seguinte Lei"), (std::vector<std::string>{"Preâmbulo"}));
  EXPECT_EQ(Found("cp", "GETÚLIO VARGAS"), (std::vector<std::string>{"Data e assinaturas"}));
  // "verifica" on the built folder must also pass.
  EXPECT_EQ(RunQuorvelaDados({"verifica", Folder()}).status, 0);
}

TEST_F(DadosImporta, ConstitutionPreambleAndTransitionalAct) {
  Import("importa-cf.htm", "cf");
  const std::vector<std::string> tree = Tree("cf");
  // The transitional act becomes top-level topic 3, at index 5 of the tree, and its first article
  // is keyed 3-1.
  ASSERT_EQ(tree.size(), 7u);
  EXPECT_EQ(tree[0], "1\tPreâmbulo");
  EXPECT_EQ(tree[1], "2\tTÍTULO I — Dos Princípios Fundamentais");
  EXPECT_EQ(tree[5],
            "3\tATO DAS DISPOSIÇÕES CONSTITUCIONAIS TRANSITÓRIAS (Vide Emenda Constitucional nº 132, de "
            "2023) Vigência");
  EXPECT_EQ(tree[6], "3-1\tArt. 1º");
  EXPECT_EQ(Found("cf", "habeas"), (std::vector<std::string>{"Art. 5º"}));
  EXPECT_EQ(Found("cf", "Nós, representantes do povo"), (std::vector<std::string>{"Preâmbulo"}));
}

// The page repeats a label. The later article is kept and the earlier one dropped, leaving two
// articles after the preamble.
TEST_F(DadosImporta, TheLaterOfARepeatedLabelIsKept) {
  const ProgramRun run = Import("importa-clt.htm", "clt");
  // Only the phrase is checked here, not the count.
  EXPECT_NE(run.err.find(" rótulos repetidos resolvidos"), std::string::npos);
  EXPECT_EQ(Tree("clt"), (std::vector<std::string>{"1\tPreâmbulo", "2\tArt. 47", "3\tArt. 47-A"}));
  const std::string shown = Shown("clt", "Art. 47");
  // The text in force names art. 41; the superseded one, which stood unmarked before it, did not.
  EXPECT_NE(shown.find("nos termos do art. 41 desta Consolidação"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("nos termos do desta Consolidação"), std::string::npos) << shown;
  // find and rfind agree only when "§ 1º" appears at most once, so the superseded version's
  // paragraph is not shown beside the one in force.
  EXPECT_EQ(shown.find("§ 1º"), shown.rfind("§ 1º")) << shown;
  EXPECT_TRUE(Found("clt", "Fica sujeito à aplicação").empty());
}

TEST_F(DadosImporta, AGluedLabelAndASupersededRunOfArticles) {
  const ProgramRun run = Import("importa-habitos.htm", "lei");
  EXPECT_NE(run.err.find(": 7 artigos, 2 títulos, 0 trechos riscados omitidos, 2 rótulos repetidos resolvidos, "
                         "0 blocos não reconhecidos\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Tree("lei"), (std::vector<std::string>{
                             "1\tPreâmbulo",
                             "2\tCAPÍTULO I — DA ASSISTÊNCIA",
                             "2-1\tArt. 26",
                             "2-2\tArt. 27",
                             "2-3\tArt. 28",
                             "3\tCAPÍTULO II — DA AUTORIDADE",
                             "3-1\tArt. 55-A",
                             "3-2\tArt. 55-B",
                             "3-3\tArt. 55-C",
                             "3-4\tArt. 56",
                             "3-5\tData e assinaturas",
                         }));
  EXPECT_EQ(Shown("lei", "Art. 27"),
            "Art. 27. O serviço de assistência colaborará com o egresso na obtenção de trabalho.\r\n");
  // The article in force, not the version of the provisional measure shown before it.
  EXPECT_EQ(Found("lei", "autarquia"), (std::vector<std::string>{"Art. 55-A"}));
  EXPECT_TRUE(Found("lei", "sem aumento de despesa").empty());
  EXPECT_TRUE(Found("lei", "transitória").empty());
}

TEST_F(DadosImporta, APageInWindows1252) {
  Import("importa-cc.htm", "cc");
  EXPECT_EQ(Found("cc", "nascituro"), (std::vector<std::string>{"Art. 2º"}));
  // A page in Windows-1252 still yields searchable text, and the key of Art. 1 is five levels
  // deep.
  EXPECT_EQ(KeyOf("cc", "Art. 1º"), "2-1-1-1-1");
}

TEST_F(DadosImporta, UnrecognisedBlocksAreWarnedWithTheirLine) {
  const std::string page = dir_.Write("pagina.htm",
                                      "<p>LEI Nº 1, DE 2000</p>\n<p>CAPÍTULO I</p>\n<p>Das Coisas</p>\n"
                                      "<p>Texto solto.</p>\n<p>Art. 1º Um.</p>\n");
  const ProgramRun run = RunQuorvelaDados({"importa", page, dir_.Path() + "lei.md"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("aviso: " + page + ", linha 4: texto fora de artigo: «Texto solto.»\n"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("1 blocos não reconhecidos"), std::string::npos) << run.err;
}

TEST_F(DadosImporta, APageSavedAsUtf16) {
  // "<p>Art. 1º Um.</p>" in UTF-16LE after its byte-order mark: the zero bytes are text.
  std::string bytes = "\xFF\xFE";
  // Each byte is followed by a zero byte, which is the UTF-16LE form of code units below 256.
  // "\xFF\xFE" in front is the little-endian byte-order mark.
  for (const char c : std::string("<p>Art. 1\xBA Um.</p>")) {
    bytes += c;
    bytes += '\0';
  }
  const std::string page = dir_.Write("pagina.htm", bytes);
  const ProgramRun run = RunQuorvelaDados({"importa", page, dir_.Path() + "lei.md"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The page was UTF-16, but the Markdown written must hold the article as UTF-8.
  EXPECT_NE(dir_.Read("lei.md").find("**Art. 1º** Um."), std::string::npos);
}

TEST_F(DadosImporta, NothingIsWrittenWhenThePageHasNoArticle) {
  const std::string page = dir_.Write("pagina.htm", "<p>Casa Civil</p><p>Texto.</p>");
  dir_.Write("lei.md", "antes");
  // The page has no article, so the import fails with 1, and the earlier content of lei.md must
  // survive.
  const ProgramRun run = RunQuorvelaDados({"importa", page, dir_.Path() + "lei.md"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("nenhum artigo"), std::string::npos) << run.err;
  EXPECT_EQ(dir_.Read("lei.md"), "antes");
}

#else

TEST(DadosImporta, NotAvailableWithoutThePageReader) {
  const qv::test::TempDir dir;
  // Without the page reader, the command fails with 1 and no cp.md is created.
  const ProgramRun run = RunQuorvelaDados({"importa", Fixture("importa-cp.htm"), dir.Path() + "cp.md"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("não está disponível"), std::string::npos) << run.err;
  EXPECT_FALSE(dir.Exists("cp.md"));
}

#endif

struct StatusCase {
  const char* name;
  std::vector<std::string> args;  // "@" stands for the test's folder
  int status;
  std::string err;  // part of standard error
};

class DadosImportaStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(DadosImportaStatus, ExitStatusAndMessage) {
  const qv::test::TempDir dir;
  std::vector<std::string> args = GetParam().args;
  for (std::string& arg : args) {
    if (arg.starts_with("@")) arg = dir.Path() + arg.substr(1);
    // "@" names a path in the temporary folder and "%" a page in the fixtures folder.
    if (arg.starts_with("%")) arg = Fixture(arg.substr(1));
  }
  args.insert(args.begin(), "importa");
  const ProgramRun run = RunQuorvelaDados(args);
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_NE(run.err.find(GetParam().err), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

// Usage errors give 2 under either build. The file cases depend on the page reader: a missing
// page, a folder given as the page, or a source under the absent folder "falta" give 1. Without
// the reader, any import gives 1.
const StatusCase kStatusCases[] = {
    {"NoArguments", {}, 2, "Uso: quorvela-dados importa PAGINA.htm FONTE.md"},
    {"OneArgument", {"%importa-cp.htm"}, 2, "Uso:"},
    {"ThreeArguments", {"%importa-cp.htm", "@a.md", "@b.md"}, 2, "Uso:"},
    {"AnOption", {"-x", "@a.md"}, 2, "Uso:"},
#ifdef QV_HAS_LAW_PAGE
    {"MissingPage", {"@nada.htm", "@a.md"}, 1, "nada.htm: o arquivo não existe"},
    {"PageIsAFolder", {"@", "@a.md"}, 1, ": o arquivo não é um arquivo comum"},
    {"UnwritableSource", {"%importa-cp.htm", "@falta/a.md"}, 1, "não pode ser gravado"},
#else
    {"NotAvailable", {"%importa-cp.htm", "@a.md"}, 1, "não está disponível"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Cases, DadosImportaStatus, testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return info.param.name; });

TEST(DadosImportaHelp, HelpAndTheToolsList) {
  const ProgramRun help = RunQuorvelaDados({"importa", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Uso: quorvela-dados importa PAGINA.htm FONTE.md\n")) << help.out;
  EXPECT_NE(RunQuorvelaDados({"--help"}).out.find("  importa "), std::string::npos);
}

}  // namespace
