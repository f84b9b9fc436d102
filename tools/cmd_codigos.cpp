#include <cstdio>

#include "tools/commands.h"

namespace qv::tools {

int CmdCodigos(Args) {
  std::fprintf(stderr, "quorvela-dados codigos: ainda não disponível\n");
  return kExitUsage;
}

}  // namespace qv::tools
