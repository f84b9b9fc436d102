// Runs the built quorvela-dados verifica on the bundled data and on small folders made for each case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "system.h"
#include "temp_dir.h"

namespace {

using Result = qv::test::ProgramRun;

// Both code "c" and the extra code use this index of two topics, "1" and "2".
const std::string kIndex = "[indice]\r\n1=Um\r\n2=Dois\r\n";

// A data folder with one code "c" whose search text lacks topic 2's text when `warn` is set,
// and whose data text lacks topic 2 when `broken` is set.
std::string WriteFolder(const qv::test::TempDir& dir, bool broken, bool warn) {
  dir.Write("dados/Codigos.ini",
            "[codigos]\r\nnome1=C\xf3"
            "digo\r\narquivo1=c\r\n");
  dir.Write("dados/c.idx", kIndex);
  dir.Write("dados/c.hdr", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\r\n");
  // `broken` drops the "[2" block from c.dat, and `warn` drops it from c.prc; every other file is
  // the same in all cases.
  dir.Write("dados/c.dat", broken ? "[1\r\num\\par\r\n" : "[1\r\num\\par\r\n[2\r\ndois\\par\r\n");
  dir.Write("dados/c.prc", warn ? "[1\r\num\r\n" : "[1\r\num\r\n[2\r\ndois\r\n");
  // The folder path is returned for the tests to pass to `verifica`.
  return dir.Path() + "dados";
}

TEST(DadosVerifica, BundledDataHasNoFinding) {
  // Adjacent string literals join at compile time, giving the data folder next to the binary.
  const Result result = qv::test::RunQuorvelaDados({"verifica", QV_BIN_DIR "/dados"});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  // A clean check prints this one line and leaves standard error empty.
  EXPECT_EQ(result.out, "Nenhum problema encontrado.\n");
  EXPECT_EQ(result.err, "");
}

TEST(DadosVerifica, EachProblemOnALineAndASumAtTheEnd) {
  const qv::test::TempDir dir;
  const std::string folder = WriteFolder(dir, true, false);
  // The result must be the same for the whole folder and for base "c" alone, and a trailing "/" on
  // the folder changes nothing.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"verifica", folder}, std::vector<std::string>{"verifica", folder + "/", "c"}}) {
    const Result result = qv::test::RunQuorvelaDados(args);
    EXPECT_EQ(result.status, 1) << result.err;
    // A finding names the file and topic, what is wrong, and what the reader does about it. The
    // last line counts problems and warnings, with singular and plural forms.
    EXPECT_EQ(result.out,
              "c.dat: tópico 2: não tem marcador «[2»: o leitor mostra o documento de erro\n"
              "1 problema e 0 avisos.\n");
  }
}

TEST(DadosVerifica, WarningsAloneLeaveTheStatusAtZero) {
  const qv::test::TempDir dir;
  // A warning alone is still printed and counted, but it does not fail the run.
  const Result result = qv::test::RunQuorvelaDados({"verifica", WriteFolder(dir, false, true)});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "c.prc: tópico 2: aviso: não tem texto de busca: a busca nunca o acha\n"
            "0 problemas e 1 aviso.\n");
}

TEST(DadosVerifica, ACodeOutsideTheCatalogueAndOneWithoutFiles) {
  const qv::test::TempDir dir;
  const std::string folder = WriteFolder(dir, false, false);
  dir.Write("dados/extra.idx", kIndex);
  dir.Write("dados/extra.hdr", "{\\rtf1{\\fonttbl{\\f0 A;}}");
  dir.Write("dados/extra.dat", "[1\r\num\r\n[2\r\ndois\r\n");
  dir.Write("dados/extra.prc", "[1\r\num\r\n[2\r\ndois\r\n");
  // "extra" is not in Codigos.ini, but when named as a base it is checked all the same. Its
  // differing header and its text without "\par" raise no finding.
  Result result = qv::test::RunQuorvelaDados({"verifica", folder, "extra"});
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.out, "Nenhum problema encontrado.\n");
  result = qv::test::RunQuorvelaDados({"verifica", folder, "nenhum"});
  // A base with no files fails with status 1, and its missing .dat is reported.
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("nenhum.dat: o arquivo não existe: o leitor o vê vazio\n"), std::string::npos)
      << result.out;
}

TEST(DadosVerifica, UsageAndUnusableFolders) {
  const qv::test::TempDir dir;
  const std::string folder = WriteFolder(dir, false, false);
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Status 2 is for usage: no folder, too many arguments, option-like "-x" or "--c", or an empty
  // folder or base. Status 1 is for a folder that does not exist, a file given as the folder, or a
  // base written as a path.
  const Case cases[] = {
      {{"verifica"}, 2},
      {{"verifica", folder, "c", "d"}, 2},
      {{"verifica", "-x"}, 2},
      {{"verifica", ""}, 2},
      {{"verifica", folder, "--c"}, 2},
      {{"verifica", folder, ""}, 2},
      {{"verifica", folder + "/nao-existe"}, 1},
      {{"verifica", folder + "/c.idx"}, 1},
      {{"verifica", folder, "../dados/c"}, 1},
  };
  for (const Case& c : cases) {
    const Result result = qv::test::RunQuorvelaDados(c.args);
    EXPECT_EQ(result.status, c.status) << c.args.back();
    // Failures print nothing to standard output; the last argument labels each case.
    EXPECT_EQ(result.out, "") << c.args.back();
    EXPECT_FALSE(result.err.empty()) << c.args.back();
  }
  const Result help = qv::test::RunQuorvelaDados({"verifica", "--help"});
  EXPECT_EQ(help.status, 0);
  // The usage text must begin with this exact line.
  EXPECT_TRUE(help.out.starts_with("Uso: quorvela-dados verifica PASTA [BASE]\n")) << help.out;
}

TEST(DadosVerifica, AFailedWriteIsAFailure) {
  QV_SKIP_WITHOUT(kFullDevice);
  const qv::test::TempDir dir;
  const std::string folder = WriteFolder(dir, false, false);
  // The folder reaches the shell as an argument, never as part of the command text.
  const Result result = qv::test::RunProgram(
      "/bin/sh", {"-c", "exec \"$0\" verifica \"$1\" > /dev/full", QV_BIN_DIR "/quorvela-dados", folder});
  EXPECT_EQ(result.status, 1);
  // The failed write must give status 1 and this message on standard error.
  EXPECT_NE(result.err.find("falha ao escrever na saída padrão"), std::string::npos) << result.err;
}

}  // namespace
