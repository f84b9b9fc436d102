#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/system.h"
#include "tests/support/temp_dir.h"

namespace {

using qv::test::ProgramRun;
using qv::test::RunQuorvelaDados;

TEST(DadosMonta, BuildsACodeThatTheOtherCommandsRead) {
  const qv::test::TempDir dir;
  const std::string source = dir.Write("lei.md",
                                       "# Lei da Pra\xC3\xA7"
                                       "a\n\n## T\xC3\xADtulo I\n\n**Art. 1\xC2\xBA** Texto.\n");
  const std::string folder = dir.Path() + "dados";
  const ProgramRun run = RunQuorvelaDados({"monta", source, folder, "praca"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("praca: 2 t\xC3\xB3picos"), std::string::npos) << run.out;
  EXPECT_EQ(RunQuorvelaDados({"codigos", folder}).out,
            "Lei da Pra\xC3\xA7"
            "a\tpraca\n");
  EXPECT_EQ(RunQuorvelaDados({"arvore", folder, "praca"}).out, "1\tT\xC3\xADtulo I\n1-1\tArt. 1\xC2\xBA\n");

  // --nome replaces the heading's name; the entry stays where it was.
  const ProgramRun renamed = RunQuorvelaDados({"monta", source, folder, "praca", "--nome", "Lei n\xC2\xBA 1"});
  ASSERT_EQ(renamed.status, 0) << renamed.err;
  EXPECT_EQ(RunQuorvelaDados({"codigos", folder}).out, "Lei n\xC2\xBA 1\tpraca\n");
}

TEST(DadosMonta, ACharacterOutsideTheCodePageIsAWarning) {
  const qv::test::TempDir dir;
  const std::string source = dir.Write("lei.md", "## T\n\n**Art. 1** \xE2\x89\xA0\n");
  const ProgramRun run = RunQuorvelaDados({"monta", source, dir.Path() + "dados", "lei"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("aviso: " + source + ", linha 3: o caractere U+2260"), std::string::npos) << run.err;
}

TEST(DadosMonta, DecomposedLettersAreComposed) {
  const qv::test::TempDir dir;
  // "Feminicídio" with the accent as a combining mark, as some law pages write it; "x" and an
  // acute have no letter in the code page.
  const std::string source = dir.Write("lei.md",
                                       "## T\n\n**Art. 121** Feminici\xCC\x81"
                                       "dio.\n\n**Art. 122** Fo\xCC\x81rmula x\xCC\x81.\n");
  const std::string folder = dir.Path() + "dados";
  const ProgramRun run = RunQuorvelaDados({"monta", source, folder, "lei"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("linha 3"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("aviso: " + source + ", linha 5: o caractere U+0301 (1 vez)"), std::string::npos) << run.err;
  EXPECT_EQ(RunQuorvelaDados({"procura", folder, "lei",
                              "feminic\xC3\xAD"
                              "dio"})
                .out,
            "1\t1-1\tArt. 121\n");
  EXPECT_EQ(RunQuorvelaDados({"procura", folder, "lei", "f\xC3\xB3rmula"}).out, "1\t1-2\tArt. 122\n");
}

struct StatusCase {
  const char* name;
  std::vector<std::string> args;  // "@" stands for the test's folder
  int status;
  std::string err;  // part of standard error
};

class DadosMontaStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(DadosMontaStatus, ExitStatusAndMessage) {
  const qv::test::TempDir dir;
  dir.Write("lei.md", "## T\n");
  dir.Write("ruim.md", "## T\n\n\xFF\n");
  if (std::string_view(GetParam().name) == "NameNotUtf8") QV_SKIP_WITHOUT(kByteArguments);
  std::vector<std::string> args = GetParam().args;
  for (std::string& arg : args) {
    if (arg.starts_with("@")) arg = dir.Path() + arg.substr(1);
  }
  args.insert(args.begin(), "monta");
  const ProgramRun run = RunQuorvelaDados(args);
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_NE(run.err.find(GetParam().err), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  if (GetParam().status != 0) {
    EXPECT_FALSE(dir.Exists("dados/Codigos.ini"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DadosMontaStatus,
    testing::Values(StatusCase{"NoArguments", {}, 2, "Uso: quorvela-dados monta FONTE.md PASTA BASE"},
                    StatusCase{"TooFew", {"@lei.md", "@dados"}, 2, "Uso:"},
                    StatusCase{"TooMany", {"@lei.md", "@dados", "a", "b"}, 2, "Uso:"},
                    StatusCase{"NameWithoutValue", {"@lei.md", "@dados", "a", "--nome"}, 2, "Uso:"},
                    StatusCase{"TwoNames", {"@lei.md", "@dados", "a", "--nome", "x", "--nome", "y"}, 2, "Uso:"},
                    StatusCase{"UnknownOption", {"@lei.md", "@dados", "a", "-x"}, 2, "Uso:"},
                    StatusCase{"NameNotUtf8", {"@lei.md", "@dados", "a", "--nome", "\xFF"}, 2, "UTF-8"},
                    StatusCase{"MissingSource", {"@nada.md", "@dados", "a"}, 1, "nada.md: o arquivo n\xC3\xA3o existe"},
                    StatusCase{"InvalidSource", {"@ruim.md", "@dados", "a"}, 1, "ruim.md, linha 3: "},
                    StatusCase{"UnsafeBase", {"@lei.md", "@dados", "a/b"}, 1, "separador"}),
    [](const testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

TEST(DadosMonta, Help) {
  const ProgramRun help = RunQuorvelaDados({"monta", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Uso: quorvela-dados monta FONTE.md PASTA BASE [--nome NOME]\n", 0), 0u);
  const ProgramRun all = RunQuorvelaDados({"--help"});
  EXPECT_NE(all.out.find("  monta "), std::string::npos) << all.out;
}

}  // namespace
