#include <cstdio>

#include "tools/commands.h"

namespace qv::tools {

int CmdProcura(Args) {
  std::fprintf(stderr, "quorvela-dados procura: ainda não disponível\n");
  return kExitUsage;
}

}  // namespace qv::tools
