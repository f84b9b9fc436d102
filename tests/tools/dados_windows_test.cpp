// quorvela-dados as people type its arguments on Windows.

#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

namespace {

// Every '/' becomes '\\' and other characters stay, so "a/b/" becomes "a\\b\\".
std::string WithBackslashes(std::string path) {
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

TEST(DadosWindows, TheDataFolderWithBackslashes) {
  const std::string folder = std::string(QV_BIN_DIR) + "/dados";
  const qv::test::ProgramRun expected = qv::test::RunQuorvelaDados({"codigos", folder});
  ASSERT_EQ(expected.status, 0) << expected.err;
  // The same folder written with backslashes, with and without a trailing one, must list exactly
  // what the forward-slash path lists.
  for (const std::string& typed : {WithBackslashes(folder), WithBackslashes(folder) + "\\"}) {
    const qv::test::ProgramRun run = qv::test::RunQuorvelaDados({"codigos", typed});
    EXPECT_EQ(run.status, 0) << typed << run.err;
    EXPECT_EQ(run.out, expected.out) << typed;
  }
}

}  // namespace
