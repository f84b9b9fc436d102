#include <cstdio>

#include "tools/commands.h"

namespace qv::tools {

int CmdArvore(Args) {
  std::fprintf(stderr, "quorvela-dados arvore: ainda não disponível\n");
  return kExitUsage;
}

}  // namespace qv::tools
