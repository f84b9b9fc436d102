#pragma once

#include <string>
#include <vector>

namespace qv::test {

struct ProgramRun {
  int status = -1;  // exit status; -1 when it could not be started or did not exit
  std::string out;
  std::string err;
};

// Runs `program` (a path, or a name looked up in PATH) with `args`, without a shell, and
// catches its standard output and error whole.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args);

// Runs the built quorvela-dados.
ProgramRun RunQuorvelaDados(const std::vector<std::string>& args);

}  // namespace qv::test
