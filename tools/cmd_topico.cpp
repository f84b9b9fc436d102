#include <cstdio>

#include "tools/commands.h"

namespace qv::tools {

int CmdTopico(Args) {
  std::fprintf(stderr, "quorvela-dados topico: ainda não disponível\n");
  return kExitUsage;
}

}  // namespace qv::tools
