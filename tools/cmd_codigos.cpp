/*
 * Lists the usable codes of a data folder on standard output, one per line as display name, a tab
 * and base name, each converted from Windows-1252 to UTF-8.
 */
#include <cstdio>
#include <string>
#include <utility>

#include "ansi.h"
#include "catalogue.h"
#include "code_folder.h"
#include "commands.h"
#include "os.h"

namespace qv::tools {

namespace {

constexpr const char* kHelp =
    "Uso: quorvela-dados codigos PASTA\n"
    "Lista os códigos utilizáveis da pasta de dados PASTA (por exemplo, dados), na ordem do\n"
    "catálogo Codigos.ini: um por linha, o nome exibido, uma tabulação e o nome-base dos\n"
    "arquivos. Um código é utilizável quando seus quatro arquivos (.dat, .idx, .hdr, .prc) existem.\n\n"
    "Saída: 0 com ao menos um código; 1 quando a pasta não existe ou não tem código utilizável;\n"
    "2 em erro de uso.\n";

}  // namespace

int CmdCodigos(Args args) {
  if (const std::optional<int> status = CheckUsage(args, 1, kHelp)) return *status;
  std::string folder;
  // CheckDataFolder fills folder with the path to use and returns kExitOk; any other status ends
  // the command unchanged.
  if (const int status = CheckDataFolder("codigos", args[0], folder); status != kExitOk) return status;
  const std::vector<datasets::CodeEntry> codes = datasets::LoadCatalogueFromFolder(folder);
  // An empty list is exit 1 rather than an empty listing, so a caller can tell that the folder
  // gave nothing usable.
  if (codes.empty()) {
    std::fprintf(stderr, "quorvela-dados codigos: nenhum código utilizável em %s\n", folder.c_str());
    return kExitUnusable;
  }
  // The whole listing is built first, so a single WriteOut call decides the exit status.
  std::string out;
  for (const datasets::CodeEntry& code : codes) {
    out += platform::Utf8From1252(code.displayName);
    out += '\t';
    out += platform::Utf8From1252(code.baseName);
    out += '\n';
  }
  return WriteOut("codigos", out);
}

}  // namespace qv::tools
