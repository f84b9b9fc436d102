/*
 * Runs the built quorvela-dados through RunProgram at its build path.
 */
#include "run_program.h"

namespace qv::test {

ProgramRun RunQuorvelaDados(const std::vector<std::string>& args, const std::string& outPath) {
  return RunProgram(QV_DADOS_PROGRAM, args, outPath);
}

}  // namespace qv::test
