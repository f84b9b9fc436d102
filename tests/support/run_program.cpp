#include "tests/support/run_program.h"

namespace qv::test {

ProgramRun RunQuorvelaDados(const std::vector<std::string>& args) { return RunProgram(QV_DADOS_PROGRAM, args); }

}  // namespace qv::test
