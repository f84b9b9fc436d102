// quorvela-dados adiciona, atualiza and monta --endereco as people run them. What they do with
// the pages a server gives is tested on the library (library_update_test) and against the
// local test server.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "law_source.h"
#include "os.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

using qv::test::ProgramRun;
using qv::test::RunQuorvelaDados;

// A Markdown law with one chapter and two articles, the input to monta.
constexpr const char* kLaw =
    "# LEI Nº 99.999, DE 1º DE JANEIRO DE 2020\n\n## CAPÍTULO I\n\n**Art. 1º** Um.\n\n**Art. 2º** Dois.\n";
constexpr const char* kAddress = "https://www.planalto.gov.br/ccivil_03/leis/l99999.htm";

// Each case is a usage error: a missing or extra argument, a bad or missing option value, a
// repeated or unknown option, or a file address for --endereco. All must give status 2 and print
// nothing on stdout.
TEST(DadosAtualiza, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"atualiza"},
      {"atualiza", "dados", "--tempo-limite", "0"},
      {"atualiza", "dados", "--tempo-limite", "10s"},
      {"atualiza", "dados", "--espelho"},
      {"atualiza", "dados", "--forcar", "--forcar"},
      {"atualiza", "dados", "--outra"},
      {"adiciona", "dados"},
      {"adiciona", "dados", kAddress, "mais"},
      {"adiciona", "dados", kAddress, "--base"},
      {"adiciona", "dados", kAddress, "--nome", "a", "--nome", "b"},
      {"monta", "lei.md", "dados", "lei", "--endereco", "file:///etc/passwd"},
  };
  for (const std::vector<std::string>& args : cases) {
    const ProgramRun run = RunQuorvelaDados(args);
    // The argument count and the last argument identify the failing case.
    EXPECT_EQ(run.status, 2) << args.size() << " " << args.back() << run.err;
    EXPECT_TRUE(run.out.empty());
  }
}

// --nome carries a date, and the source record keeps that day apart from the name and the address.
TEST(DadosAtualiza, MontaRecordsTheSourceWithTheDayOfTheName) {
  const qv::test::TempDir dir;
  const std::string source = dir.Write("lei.md", kLaw);
  const std::string folder = dir.Path() + "dados";
  const ProgramRun run = RunQuorvelaDados(
      {"monta", source, folder, "l99999", "--nome", "Lei nº 99.999 — texto de 18/07/2025", "--endereco", kAddress});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string problem;
  const std::optional<qv::datasets::LawSource> record = qv::datasets::ReadLawSource(folder + "/l99999.fonte", &problem);
  ASSERT_TRUE(record) << problem;
  EXPECT_EQ(record->address, kAddress);
  EXPECT_EQ(record->day, "18/07/2025");
  EXPECT_EQ(record->nameUtf8, "Lei nº 99.999 — texto de 18/07/2025");
  // The Markdown is copied into the folder byte for byte.
  EXPECT_EQ(dir.Read("dados/l99999.md"), kLaw);
  const ProgramRun check = RunQuorvelaDados({"verifica", folder});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "Nenhum problema encontrado.\n");
}

#ifdef QV_HAS_LAW_PAGE
TEST(DadosAtualiza, ASecondRunEndsAtOnce) {
  const qv::test::TempDir dir;
  ASSERT_EQ(
      RunQuorvelaDados({"monta", dir.Write("lei.md", kLaw), dir.Path() + "dados", "l99999", "--endereco", kAddress})
          .status,
      0);
  // Holding the update lock stands for a run in progress; it stays held until the test ends.
  qv::platform::os::FileLock held(dir.Path() + "dados/.atualizacao.trava");
  ASSERT_TRUE(held.Held());
  const std::string before = dir.Read("dados/Codigos.ini");
  // The run gives up at once, with status 1, instead of waiting for the lock.
  const ProgramRun run = RunQuorvelaDados({"atualiza", dir.Path() + "dados"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quorvela-dados atualiza: outra atualização em curso\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(dir.Read("dados/Codigos.ini"), before);
}

TEST(DadosAtualiza, AddRefusesABaseInUseBeforeAskingAnything) {
  const qv::test::TempDir dir;
  ASSERT_EQ(RunQuorvelaDados({"monta", dir.Write("lei.md", kLaw), dir.Path() + "dados", "l99999"}).status, 0);
  const std::string before = dir.Read("dados/Codigos.ini");
  // The address's host is never asked: the refusal comes first.
  const ProgramRun run = RunQuorvelaDados({"adiciona", dir.Path() + "dados", "http://127.0.0.1:9/leis/l99999.htm"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quorvela-dados adiciona: o nome-base l99999 já está em uso nesta pasta\n");
  EXPECT_EQ(dir.Read("dados/Codigos.ini"), before);
  // The refusal writes no source record.
  EXPECT_FALSE(dir.Exists("dados/l99999.fonte"));
}

// monta without --endereco writes no source record, so atualiza has nothing to do: status 0, with
// the reason on stderr.
TEST(DadosAtualiza, AFolderWithoutRecordsHasNothingToUpdate) {
  const qv::test::TempDir dir;
  ASSERT_EQ(RunQuorvelaDados({"monta", dir.Write("lei.md", kLaw), dir.Path() + "dados", "l99999"}).status, 0);
  const ProgramRun run = RunQuorvelaDados({"atualiza", dir.Path() + "dados"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "quorvela-dados atualiza: nenhum código com registro de fonte\n");
}
#else
// In builds without the law page both commands fail with status 1 and say they are not available.
TEST(DadosAtualiza, NotInThisBuild) {
  const qv::test::TempDir dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"atualiza", dir.Path()}, std::vector<std::string>{"adiciona", dir.Path(), kAddress}}) {
    const ProgramRun run = RunQuorvelaDados(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("não está disponível nesta versão"), std::string::npos) << run.err;
  }
}
#endif

}  // namespace
