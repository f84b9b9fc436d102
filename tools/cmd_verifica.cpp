/*
 * Implements the verifica subcommand. It checks its one or two arguments and the data folder, then
 * runs either the whole-folder or the single-code verification. It prints one line per finding
 * plus a closing count, and exits 1 when any finding is a problem; warnings are printed and
 * counted but never change the exit status.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue.h"
#include "code_folder.h"
#include "commands.h"
#include "os.h"
#include "verify.h"

namespace qv::tools {

namespace {

constexpr const char* kHelp =
    "Uso: quorvela-dados verifica PASTA [BASE]\n"
    "Confere a pasta de dados PASTA (o catálogo Codigos.ini e cada código que ele lista) ou, com\n"
    "BASE, só os quatro arquivos desse código, e diz o que o leitor faria errado: entradas do\n"
    "catálogo que nunca são lidas, arquivos que faltam, chaves do índice que nunca são lidas,\n"
    "tópicos que as listas não alcançam, cabeçalho que não é o começo de um documento RTF,\n"
    "tópicos que mostrariam o texto de outro ou o documento de erro, marcadores e colchetes\n"
    "fora do lugar, chaves { } desequilibradas, bytes zero, arquivos grandes demais e marcadores\n"
    "do texto de busca que não levam a tópico algum.\n"
    "Cada problema numa linha: o arquivo, o lugar (entrada, tópico ou linha) e o problema; os\n"
    "avisos começam com \"aviso:\". A última linha faz a soma.\n\n"
    "Saída: 0 quando não há problema (avisos não contam); 1 quando há, ou quando a pasta ou o\n"
    "código não pode ser conferido; 2 em erro de uso.\n";

// Formats one finding as "file: place: aviso: text". The place part is dropped when empty and the
// "aviso: " mark is dropped for problems; for example file "a", no place and a warning "t" give
// "a: aviso: t".
std::string Line(const datasets::Finding& finding) {
  std::string line = finding.file;
  line += ": ";
  if (!finding.place.empty()) line += finding.place + ": ";
  if (finding.kind == datasets::Finding::Kind::kWarning) line += "aviso: ";
  line += finding.text;
  line += '\n';
  return line;
}

// Picks the singular only for exactly one, so 0 reads "0 problemas".
std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

int CmdVerifica(Args args) {
  if (AsksForHelp(args)) return WriteOut({}, kHelp);
  // Checked here rather than with CheckUsage, which needs an exact argument count, while the base
  // here is optional.
  if (args.empty() || args.size() > 2 || args[0].empty() || args[0].starts_with("-") ||
      (args.size() == 2 && (args[1].empty() || args[1].starts_with("-")))) {
    std::fputs(kHelp, stderr);
    return kExitUsage;
  }
  std::string folder;
  if (const int status = CheckDataFolder("verifica", args[0], folder); status != kExitOk) return status;
  std::vector<datasets::Finding> findings;
  if (args.size() == 2) {
    const std::string base(args[1]);
    // CheckCodeFolder is not used because it also refuses a code with missing files, which
    // verification lists as findings instead.
    if (!datasets::IsSafeBaseName(base)) {
      std::fprintf(stderr, "quorvela-dados verifica: nome-base inválido: %s\n", base.c_str());
      return kExitUnusable;
    }
    findings = datasets::VerifyCode(folder, base);
  } else {
    findings = datasets::VerifyFolder(folder);
  }

  std::string out;
  std::size_t problems = 0;
  for (const datasets::Finding& finding : findings) {
    out += Line(finding);
    problems += finding.kind == datasets::Finding::Kind::kProblem ? 1 : 0;
  }
  const std::size_t warnings = findings.size() - problems;
  // Any finding, even a lone warning, produces the count line: two warnings and no problem print
  // "0 problemas e 2 avisos." and still exit 0.
  if (findings.empty()) {
    out += "Nenhum problema encontrado.\n";
  } else {
    out += Count(problems, "problema", "problemas") + " e " + Count(warnings, "aviso", "avisos") + ".\n";
  }
  if (WriteOut("verifica", out) != kExitOk) return kExitUnusable;
  return problems == 0 ? kExitOk : kExitUnusable;
}

}  // namespace qv::tools
