/*
 * Exercises the "compara" command of the quorvela-dados tool end to end. Each test writes law
 * texts into a temporary folder, runs the tool through RunQuorvelaDados, and checks its exit
 * status, standard output and standard error. Standard output carries one "kind: label" line per
 * changed article, and standard error carries a one-line summary, so two equal texts give empty
 * output. A parameterised suite maps bad arguments to exit status 2 and unreadable files to status
 * 1. Where QV_HAS_LAW_PAGE is defined, two saved legislation pages are first turned into sources
 * with "importa" and then compared.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "os.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

using qv::test::ProgramRun;
using qv::test::RunQuorvelaDados;

// The older text has four articles under the law's heading plus one under a second top-level
// heading, so the summary counts 5 articles in it.
constexpr std::string_view kBefore =
    "# LEI Nº 1.000, DE 1º DE JANEIRO DE 2000\n\n"
    "**Art. 1º** Texto um. (Redação dada pela Lei nº 2, de 2001)\n\n"
    "**Art. 2º** Texto dois.\n\n"
    "**Art. 3º** Texto três.\n\n"
    "**Art. 4º** Texto quatro.\n\n"
    "# ATO DAS DISPOSIÇÕES CONSTITUCIONAIS TRANSITÓRIAS\n\n"
    "**Art. 1º** Disposição.\n";

// Against kBefore, Art. 1 differs only in its label spelling, a dash and its amendment note, and
// the expected output reports nothing for it. Art. 2 is reworded, Art. 2º-A and the ADCT's Art.
// 137 are new, Art. 3 is now a revocation note, Art. 4 is gone, and Art. 5 appears only as
// revoked. The new text has 7 articles.
constexpr std::string_view kAfter =
    "# LEI Nº 1.000, DE 1º DE JANEIRO DE 2000\n\n"
    "**Art. 1o** - Texto um. (Redação dada pela Lei nº 3, de 2026)\n\n"
    "**Art. 2º** Texto dois, mudado.\n\n"
    "**Art. 2º-A** Novo.\n\n"
    "**Art. 3º** (Revogado pela Lei nº 3, de 2026)\n\n"
    "**Art. 5º** (Revogado pela Lei nº 3, de 2026)\n\n"
    "# ATO DAS DISPOSIÇÕES CONSTITUCIONAIS TRANSITÓRIAS\n\n"
    "**Art. 1º** Disposição.\n\n"
    "**Art. 137.** Nova disposição.\n";

TEST(DadosCompara, OneLinePerChangeAndASummary) {
  const qv::test::TempDir dir;
  const std::string before = dir.Write("antigo.md", kBefore);
  const std::string after = dir.Write("novo.md", kAfter);
  const ProgramRun run = RunQuorvelaDados({"compara", before, after});
  EXPECT_EQ(run.status, 0) << run.err;
  // Lines follow the new text's order, with removals after them, so Art. 4 comes last. The ADCT
  // article is prefixed with its section and loses the trailing dot of "137.". Art. 5, new but
  // already revoked, gets no line, though it is among the 7 counted.
  EXPECT_EQ(run.out,
            "alterado: Art. 2º\n"
            "incluído: Art. 2º-A\n"
            "revogado: Art. 3º\n"
            "incluído: ADCT, Art. 137\n"
            "removido: Art. 4º\n");
  // The summary pluralises by count: "2 incluídos" but "1 alterado". Zero counts take the plural,
  // as the next test shows.
  EXPECT_EQ(run.err,
            "quorvela-dados compara: 2 incluídos, 1 alterado, 1 revogado, 1 removido; artigos: 5 no texto antigo, 7 "
            "no novo\n");
}

TEST(DadosCompara, SameTextNoLines) {
  const qv::test::TempDir dir;
  const std::string before = dir.Write("antigo.md", kBefore);
  // Comparing a file with itself yields no change lines, but the summary is still written to
  // standard error.
  const ProgramRun run = RunQuorvelaDados({"compara", before, before});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("0 incluídos, 0 alterados, 0 revogados, 0 removidos; artigos: 5 no texto antigo, 5 no novo"),
            std::string::npos)
      << run.err;
}

TEST(DadosCompara, OtherLawIsSaid) {
  const qv::test::TempDir dir;
  const std::string before = dir.Write("antigo.md", kBefore);
  // A different title in the new text is only a warning on standard error: the status stays 0.
  const std::string after = dir.Write("novo.md", "# LEI Nº 9.999, DE 2 DE MAIO DE 2010\n\n**Art. 1º** Texto um.\n");
  const ProgramRun run = RunQuorvelaDados({"compara", before, after});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("aviso: os títulos diferem: \"LEI Nº 1.000, DE 1º DE JANEIRO DE 2000\" e \"LEI Nº 9.999, DE 2 "
                         "DE MAIO DE 2010\""),
            std::string::npos)
      << run.err;
}

struct StatusCase {
  const char* name;
  std::vector<std::string> args;  // "@" stands for the test's folder, where "a.md" is a law
  int status;
  std::string err;  // part of standard error
};

class DadosComparaStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(DadosComparaStatus, ExitStatusAndMessage) {
  const qv::test::TempDir dir;
  dir.Write("a.md", kBefore);
  dir.Write("latin1.md", "# LEI\n\n**Art. 1\xBA** Um.\n");
  dir.Write("vazio.md", "");
  std::vector<std::string> args = GetParam().args;
  for (std::string& arg : args) {
    // An argument of "@" alone becomes the folder itself, which the AFolder case uses to pass a
    // directory where a file is expected.
    if (arg.starts_with("@")) arg = dir.Path() + arg.substr(1);
  }
  args.insert(args.begin(), "compara");
  const ProgramRun run = RunQuorvelaDados(args);
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_NE(run.err.find(GetParam().err), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

// Argument errors, including a stray option or an empty name, exit with 2 and the usage text.
// Files that are absent, not regular, not UTF-8 or without any topic exit with 1, and the message
// names the file.
const StatusCase kStatusCases[] = {
    {"NoArguments", {}, 2, "Uso: quorvela-dados compara ANTIGO.md NOVO.md"},
    {"OneArgument", {"@a.md"}, 2, "Uso:"},
    {"ThreeArguments", {"@a.md", "@a.md", "@a.md"}, 2, "Uso:"},
    {"AnOption", {"@a.md", "-x"}, 2, "Uso:"},
    {"EmptyName", {"@a.md", ""}, 2, "Uso:"},
    {"MissingOld", {"@velho.md", "@a.md"}, 1, "velho.md: o arquivo não existe"},
    {"MissingNew", {"@a.md", "@nada.md"}, 1, "nada.md: o arquivo não existe"},
    {"AFolder", {"@", "@a.md"}, 1, ": o arquivo não é um arquivo comum"},
    {"NotUtf8", {"@a.md", "@latin1.md"}, 1, "latin1.md, linha 3: texto que não é UTF-8 válido na coluna 9"},
    {"NoTopic", {"@vazio.md", "@a.md"}, 1, "vazio.md: o texto não tem nenhum tópico"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DadosComparaStatus, testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return info.param.name; });

TEST(DadosComparaHelp, HelpAndTheToolsList) {
  const ProgramRun help = RunQuorvelaDados({"compara", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Uso: quorvela-dados compara ANTIGO.md NOVO.md\n")) << help.out;
  EXPECT_NE(RunQuorvelaDados({"--help"}).out.find("  compara "), std::string::npos);
}

#ifdef QV_HAS_LAW_PAGE

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The folder of the saved law pages beside the project (or beside a work tree of it).
std::string PlanaltoFolder() {
  // The folder is looked for one and two levels above QV_SOURCE_DIR and accepted only when both
  // saved pages are regular files there. Otherwise the empty string tells the test to skip.
  for (const char* relative : {"/../shared/data/planalto/", "/../../shared/data/planalto/"}) {
    const std::string folder = std::string(QV_SOURCE_DIR) + relative;
    if (qv::platform::os::KindOf(folder + "cp-2026-09-15.htm") == qv::platform::os::EntryKind::kRegularFile &&
        qv::platform::os::KindOf(folder + "cp.htm") == qv::platform::os::EntryKind::kRegularFile)
      return folder;
  }
  return {};
}

// The Penal Code of July 2025 and of September 2026, both imported from the site's pages.
TEST(DadosCompara, PenalCodePagesOfTwoYears) {
  const std::string folder = PlanaltoFolder();
  if (folder.empty()) GTEST_SKIP() << "the saved pages of the Penal Code are not at hand";
  const qv::test::TempDir dir;
  const std::string before = dir.Path() + "cp-2025.md";
  const std::string after = dir.Path() + "cp-2026.md";
  // ASSERT stops the test here, so the comparison never runs on a missing or partial import.
  ASSERT_EQ(RunQuorvelaDados({"importa", folder + "cp.htm", before}).status, 0);
  ASSERT_EQ(RunQuorvelaDados({"importa", folder + "cp-2026-09-15.htm", after}).status, 0);

  const ProgramRun run = RunQuorvelaDados({"compara", before, after});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = LinesOf(run.out);
  const auto has = [&](std::string_view line) {
    for (const std::string& l : lines) {
      if (l == line) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("incluído: Art. 121-B")) << run.out;
  // Theft's penalty was raised; the articles the page now shows only as revoked were revoked
  // long before, and the first articles did not change.
  EXPECT_TRUE(has("alterado: Art. 155")) << run.out;
  EXPECT_FALSE(has("incluído: Art. 188")) << run.out;
  EXPECT_FALSE(has("alterado: Art. 1º")) << run.out;
  // Every line must be one of the four change kinds followed directly by "Art. ", so no
  // ADCT-prefixed line is expected from these pages.
  for (const std::string& line : lines) {
    EXPECT_TRUE(line.starts_with("incluído: Art. ") || line.starts_with("alterado: Art. ") ||
                line.starts_with("revogado: Art. ") || line.starts_with("removido: Art. "))
        << line;
  }
  // A tenth of the code at most: the rest is the page's form.
  EXPECT_LT(lines.size(), 80u) << run.out;

  // The imported text compared with itself must give no lines, so every line above comes from the
  // two pages differing.
  const ProgramRun same = RunQuorvelaDados({"compara", after, after});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out, "");
}

#endif

}  // namespace
