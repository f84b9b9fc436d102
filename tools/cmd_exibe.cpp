#include <cstdio>

#include "tools/commands.h"

namespace qv::tools {

int CmdExibe(Args) {
  std::fprintf(stderr, "quorvela-dados exibe: ainda não disponível\n");
  return kExitUsage;
}

}  // namespace qv::tools
