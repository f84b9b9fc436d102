/*
 * Exercises the "monta" command, which builds a code in a data folder from a Markdown law and adds
 * or updates its entry in the Codigos.ini catalogue. The result is read back with "codigos",
 * "arvore", "procura" and "verifica". Generated laws of many large titles test the size limit of
 * one code and the --volumes split. That split breaks a law at top-level titles into codes named
 * "<base>-N", which take the place of the old entry. A parameterised suite checks usage errors
 * with status 2, and input or write errors with status 1, and that no failed run leaves a
 * catalogue behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "run_program.h"
#include "system.h"
#include "temp_dir.h"

namespace {

using qv::test::ProgramRun;
using qv::test::RunQuorvelaDados;

// A law of `titles` top-level titles of 200 articles, about 166 kB of data text each: seven
// titles pass the 1,000,001 bytes of one code. Articles are numbered on from `firstArticle`.
std::string GeneratedLaw(int titles, int firstArticle = 1) {
  std::string law = "# Lei Grande\n\n";
  std::string text;
  // 60 copies of the 13-character "texto da lei " make a body of 780 characters for every article.
  for (int i = 0; i < 60; ++i) text += "texto da lei ";
  int article = firstArticle;
  for (int t = 1; t <= titles; ++t) {
    law += "## T\xC3\xADtulo " + std::to_string(t) + "\n\n";
    // Article numbers run on across titles: with the default start, title 2 holds articles 201 to
    // 400.
    for (int a = 0; a < 200; ++a) law += "**Art. " + std::to_string(article++) + "** " + text + "\n\n";
  }
  return law;
}

// One title alone larger than a code.
std::string OneHugeTitle() {
  std::string law = "# Lei\n\n## Um\n\n**Art. 1** x\n\n## Enorme\n\n";
  const std::string line = "**Art. 2** " + std::string(1000, 'y') + "\n\n";
  for (int i = 0; i < 1100; ++i) law += line;
  return law;
}

TEST(DadosMonta, BuildsACodeThatTheOtherCommandsRead) {
  const qv::test::TempDir dir;
  const std::string source = dir.Write("lei.md",
                                       "# Lei da Pra\xC3\xA7"
                                       "a\n\n## T\xC3\xADtulo I\n\n**Art. 1\xC2\xBA** Texto.\n");
  const std::string folder = dir.Path() + "dados";
  const ProgramRun run = RunQuorvelaDados({"monta", source, folder, "praca"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Two topics: the title and its one article. The "#" heading becomes the code's name in the
  // catalogue, not a topic.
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
  // A search in composed UTF-8 finds the article whose source had the decomposed form, reported
  // with key 1-1 and its title.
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
  std::string err;         // part of standard error
  std::string inTheWay{};  // a folder made first where a file of the code goes
};

class DadosMontaStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(DadosMontaStatus, ExitStatusAndMessage) {
  const qv::test::TempDir dir;
  dir.Write("lei.md", "## T\n");
  dir.Write("ruim.md", "## T\n\n\xFF\n");
  // Writing a file inside inTheWay makes that path a folder, so the staged code file cannot be
  // renamed onto it.
  if (!GetParam().inTheWay.empty()) dir.Write(GetParam().inTheWay + "/x", "x");
  for (const std::string& arg : GetParam().args) {
    // The large sources are written only for the cases that use them.
    if (arg == "@grande.md") dir.Write("grande.md", GeneratedLaw(7));
    if (arg == "@enorme.md") dir.Write("enorme.md", OneHugeTitle());
  }
  // This case needs an argument that is not UTF-8, so it is skipped unless kByteArguments is
  // available.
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
  // A failed build must not create a catalogue, so no partial code is ever listed.
  if (GetParam().status != 0) {
    EXPECT_FALSE(dir.Exists("dados/Codigos.ini"));
  }
}

// Usage errors give 2, and input, base and write failures give 1. In VolumeBaseTooLong the base is
// 49 characters, under 50 by itself, so it fails only because each volume's name is longer than
// its base.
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
                    StatusCase{"UnsafeBase", {"@lei.md", "@dados", "a/b"}, 1, "separador"},
                    // Renaming the staged file into place fails: the catalogue is not written.
                    StatusCase{"AFileCannotBePutInPlace",
                               {"@lei.md", "@dados", "a"},
                               1,
                               "a.prc: n\xC3\xA3o foi poss\xC3\xADvel p\xC3\xB4r o arquivo no lugar",
                               "dados/a.prc"},
                    StatusCase{"VolumesTwice", {"@lei.md", "@dados", "a", "--volumes", "--volumes"}, 2, "Uso:"},
                    StatusCase{"TooLargeWithoutVolumes", {"@grande.md", "@dados", "a"}, 1, "monte-a com --volumes"},
                    StatusCase{"TitleTooLargeForAVolume",
                               {"@enorme.md", "@dados", "a", "--volumes"},
                               1,
                               "enorme.md, linha 7: o t\xC3\xB3pico de primeiro n\xC3\xADvel \xC2\xAB"
                               "Enorme\xC2\xBB sozinho"},
                    StatusCase{"VolumeBaseTooLong",
                               {"@grande.md", "@dados", std::string(49, 'b'), "--volumes"},
                               1,
                               "mais de 50 caracteres"}),
    [](const testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

// The volumes replace, in place, the code or the volumes of an earlier run, and leave no
// entry or file of a longer split behind.
TEST(DadosMonta, VolumesTakeTheirPlaceInTheCatalogue) {
  const qv::test::TempDir dir;
  const std::string folder = dir.Path() + "dados";
  const std::string other = dir.Write("outra.md", "## T\n\n**Art. 1** x\n");
  const std::string law = dir.Path() + "grande.md";
  // Builds code "base" under the given --nome. Only base "g" reads the large law; every other base
  // reads the small "outra.md".
  const auto monta = [&](const std::string& base, const std::string& name, const std::vector<std::string>& more) {
    std::vector<std::string> args{"monta", base == "g" ? law : other, folder, base, "--nome", name};
    args.insert(args.end(), more.begin(), more.end());
    const ProgramRun run = RunQuorvelaDados(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  };
  const auto codes = [&] { return RunQuorvelaDados({"codigos", folder}).out; };

  dir.Write("grande.md", GeneratedLaw(3));
  monta("antes", "Antes", {});
  // 3 titles of 200 articles fit one code: 3 + 600 = 603 topics. "g" takes catalogue position 2,
  // between "antes" and "depois".
  EXPECT_EQ(monta("g", "Lei", {"--volumes"}),
            "g: 603 t\xC3\xB3picos, c\xC3\xB3"
            "digo 2 do cat\xC3\xA1logo (Lei)\n");
  monta("depois", "Depois", {});
  EXPECT_EQ(codes(), "Antes\tantes\nLei\tg\nDepois\tdepois\n");

  // Just over the limit: the fewest volumes, each named after its first and last article.
  dir.Write("grande.md", GeneratedLaw(13));
  // 13 titles make 2600 articles. A volume takes at most six titles, since seven pass one code, so
  // 13 titles need three volumes of 6, 6 and 1. The first two hold 6 + 1200 = 1206 topics each,
  // with arts. 1 to 1200 and 1201 to 2400. The third holds 1 + 200 = 201 topics, arts. 2401 to
  // 2600. The volumes fill positions 2 to 4.
  EXPECT_EQ(monta("g", "Lei", {"--volumes"}),
            "g-1: 1206 t\xC3\xB3picos, c\xC3\xB3"
            "digo 2 do cat\xC3\xA1logo (Lei \xE2\x80\x94 arts. 1 a 1200)\n"
            "g-2: 1206 t\xC3\xB3picos, c\xC3\xB3"
            "digo 3 do cat\xC3\xA1logo (Lei \xE2\x80\x94 arts. 1201 a 2400)\n"
            "g-3: 201 t\xC3\xB3picos, c\xC3\xB3"
            "digo 4 do cat\xC3\xA1logo (Lei \xE2\x80\x94 arts. 2401 a 2600)\n");
  EXPECT_EQ(codes(),
            "Antes\tantes\nLei \xE2\x80\x94 arts. 1 a 1200\tg-1\nLei \xE2\x80\x94 arts. 1201 a 2400\tg-2\n"
            "Lei \xE2\x80\x94 arts. 2401 a 2600\tg-3\nDepois\tdepois\n");
  // The single code's files go once volumes replace it.
  EXPECT_FALSE(dir.Exists("dados/g.dat"));
  // Each volume numbers its titles from 1.
  EXPECT_EQ(RunQuorvelaDados({"arvore", folder, "g-3"}).out.rfind("1\tT\xC3\xADtulo 13\n1-1\tArt. 2401\n", 0), 0u);
  const ProgramRun verified = RunQuorvelaDados({"verifica", folder});
  EXPECT_EQ(verified.status, 0) << verified.out;

  // A shorter law: two volumes; the third's entry and files go.
  dir.Write("grande.md", GeneratedLaw(8));
  monta("g", "Lei", {"--volumes"});
  EXPECT_EQ(codes(),
            "Antes\tantes\nLei \xE2\x80\x94 arts. 1 a 1200\tg-1\nLei \xE2\x80\x94 arts. 1201 a 1600\tg-2\n"
            "Depois\tdepois\n");
  EXPECT_FALSE(dir.Exists("dados/g-3.dat"));
  EXPECT_EQ(RunQuorvelaDados({"verifica", folder}).status, 0);

  // One that fits again is the one code g, where its volumes stood.
  dir.Write("grande.md", GeneratedLaw(1));
  // 1 title fits, so even with --volumes a single code "g" is built at the old position, and the
  // volume files go.
  monta("g", "Lei", {"--volumes"});
  EXPECT_EQ(codes(), "Antes\tantes\nLei\tg\nDepois\tdepois\n");
  EXPECT_FALSE(dir.Exists("dados/g-1.dat"));
  EXPECT_TRUE(dir.Exists("dados/g.dat"));
}

// Nothing is written when a law cannot be split: the catalogue and the codes stay as they were.
TEST(DadosMonta, AFailedSplitChangesNothing) {
  const qv::test::TempDir dir;
  const std::string folder = dir.Path() + "dados";
  ASSERT_EQ(RunQuorvelaDados({"monta", dir.Write("lei.md", "## T\n\n**Art. 1** x\n"), folder, "g"}).status, 0);
  const std::string catalogue = dir.Read("dados/Codigos.ini");
  const std::string data = dir.Read("dados/g.dat");
  // The split fails before anything is written, so the catalogue and g.dat keep their bytes.
  const ProgramRun run = RunQuorvelaDados({"monta", dir.Write("enorme.md", OneHugeTitle()), folder, "g", "--volumes"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(dir.Read("dados/Codigos.ini"), catalogue);
  EXPECT_EQ(dir.Read("dados/g.dat"), data);
  EXPECT_FALSE(dir.Exists("dados/g-1.dat"));
}

TEST(DadosMonta, Help) {
  const ProgramRun help = RunQuorvelaDados({"monta", "--help"});
  EXPECT_EQ(help.status, 0);
  // The usage line must also list the options --nome, --volumes and --endereco.
  EXPECT_EQ(help.out.rfind("Uso: quorvela-dados monta FONTE.md PASTA BASE [--nome NOME] [--volumes] [--endereco ENDEREÇO]\n", 0), 0u);
  const ProgramRun all = RunQuorvelaDados({"--help"});
  EXPECT_NE(all.out.find("  monta "), std::string::npos) << all.out;
}

}  // namespace
