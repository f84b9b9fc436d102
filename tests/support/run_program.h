#pragma once

#include <string>
#include <vector>

namespace qv::test {

struct ProgramRun {
  int status = -1;  // exit status; -1 when it could not be started, did not exit or ran out of time
  bool timedOut = false;
  std::string out;
  std::string err;
};

// How long a program started by a test may run. A program that hangs (or leaves a child that
// does) must not hold the test run: it is ended, with every process it started, when time runs out.
inline constexpr int kProgramSeconds = 120;

// Runs `program` (a path, or a name looked up in PATH) with `args`, without a shell, and
// catches its standard output and error whole. With `outPath`, standard output goes to that
// file instead (say "/dev/full", to see how the program takes a failed write).
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outPath = {},
                      int seconds = kProgramSeconds);

// Runs the built quorvela-dados.
ProgramRun RunQuorvelaDados(const std::vector<std::string>& args, const std::string& outPath = {});

}  // namespace qv::test
