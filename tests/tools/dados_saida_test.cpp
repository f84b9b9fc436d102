/*
 * Runs the built quorvela-dados on a fixed list of commands that print to standard output, twice
 * over: once normally, expecting status 0 and some output, and once with standard output sent to
 * /dev/full, expecting status 1 and a message on standard error. WritingCommands builds the shared
 * list from the build's fixture folders, and Joined only labels failures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

// Every command that writes to standard output, on a real code.
std::vector<std::vector<std::string>> WritingCommands() {
  // The same real data folder serves every data command, and each of them names the base
  // "constituicao" inside it.
  const std::string folder = std::string(QV_CF2020_DIR);
  return {
      {"--help"},
      {"codigos", "--help"},
      {"exibe", "--help"},
      {"monta", "--help"},
      {"verifica", "--help"},
      {"compara", "--help"},
      {"adiciona", "--help"},
      {"atualiza", "--help"},
      {"codigos", folder},
      {"arvore", folder, "constituicao"},
      {"topico", folder, "constituicao", "1"},
      {"procura", folder, "constituicao", "soberania"},
      {"exibe", folder, "constituicao", "1", "--texto"},
      {"compara", std::string(QV_FIXTURES_DIR) + "/leis/constituicao-federal.md",
       std::string(QV_SOURCE_DIR) + "/fontes/cf.md"},
  };
}

// Each argument is followed by one space, so {"a", "b"} gives "a b "; the result only labels
// failure messages.
std::string Joined(const std::vector<std::string>& args) {
  std::string joined;
  for (const std::string& arg : args) joined += arg + " ";
  return joined;
}

TEST(DadosSaida, EveryCommandWritesItsOutput) {
  for (const std::vector<std::string>& args : WritingCommands()) {
    const qv::test::ProgramRun run = qv::test::RunQuorvelaDados(args);
    EXPECT_EQ(run.status, 0) << Joined(args) << run.err;
    EXPECT_NE(run.out, "") << Joined(args);
  }
}

// A full disk or a closed pipe is no success: the status says so and the user is told why.
TEST(DadosSaida, AnOutputThatCannotBeWrittenEndsWithStatusOne) {
  for (const std::vector<std::string>& args : WritingCommands()) {
    // Standard output goes to /dev/full, where every write fails with ENOSPC, so each command has
    // to notice the failed write itself.
    const qv::test::ProgramRun run = qv::test::RunQuorvelaDados(args, "/dev/full");
    EXPECT_EQ(run.status, 1) << Joined(args);
    EXPECT_NE(run.err.find("falha ao escrever na saída padrão"), std::string::npos) << Joined(args) << run.err;
  }
}

}  // namespace
