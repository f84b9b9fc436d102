/*
 * Runs the "adiciona" command. It reads a data folder, a page address and the --base, --nome,
 * --espelho and --tempo-limite options, checks that the page reader and the fetcher were built in,
 * and passes one AddRequest to datasets::AddLaw. Errors are written to stderr and give
 * kExitUnusable. On success, one line per added code base goes out through WriteOut. The fetch
 * options are parsed by ReadFetchOption, shared with the "atualiza" command.
 */
#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ansi.h"
#include "code_folder.h"
#include "commands.h"
#include "law_page.h"
#include "library_update.h"
#include "os.h"

namespace qv::tools {

// Advances i past an option's value. It returns true for a recognised option even when `bad` is
// set.
bool ReadFetchOption(Args args, std::size_t& i, std::optional<std::string>& mirror, std::optional<long>& timeout,
                     bool& bad);

namespace {

constexpr const char* kHelp =
    "Uso: quorvela-dados adiciona PASTA ENDEREÇO [--base BASE] [--nome NOME] [--espelho RAIZ]\n"
    "                             [--tempo-limite SEGUNDOS]\n"
    "Busca a página de uma lei no ENDEREÇO (o sítio de legislação do governo federal), importa-a\n"
    "como \"importa\", monta-a na pasta de dados PASTA (criada se faltar) como \"monta --volumes\",\n"
    "depois do último código do catálogo, e registra de onde ela veio em BASE.fonte, para que\n"
    "\"atualiza\" a mantenha em dia. BASE é, por omissão, o nome do arquivo da página (\"l11343\");\n"
    "o nome, a linha de título da lei (\"Lei nº 11.343, de 23 de agosto de 2006\") seguida de\n"
    "\" — texto de DD/MM/AAAA\" com o dia de hoje.\n\n"
    "Recusa, sem gravar nada: um catálogo que já tem 30 códigos, um nome-base em uso e uma\n"
    "página em que não há artigo algum. --espelho e --tempo-limite como em \"atualiza\".\n\n"
    "Saída: 0 com a lei adicionada; 1 quando não pôde ser; 2 em erro de uso.\n";

// Help to stderr with the usage exit code, for any malformed call.
int Usage() {
  std::fputs(kHelp, stderr);
  return kExitUsage;
}

}  // namespace

int CmdAdiciona(Args args) {
  if (AsksForHelp(args)) return WriteOut({}, kHelp);
  std::vector<std::string> positional;
  std::optional<std::string> mirror;
  std::optional<long> timeout;
  std::optional<std::string> base;
  std::optional<std::string> name;
  for (std::size_t i = 0; i < args.size(); ++i) {
    bool bad = false;
    // A recognised fetch option with a wrong value is a usage error; a good one needs nothing more
    // here.
    if (ReadFetchOption(args, i, mirror, timeout, bad)) {
      if (bad) return Usage();
    } else if (args[i] == "--base" || args[i] == "--nome") {
      std::optional<std::string>& value = args[i] == "--base" ? base : name;
      // Each of --base and --nome may be given once and needs a non-empty value; ++i then skips
      // that value.
      if (value || i + 1 >= args.size() || args[i + 1].empty()) return Usage();
      value.emplace(args[++i]);
    } else if (args[i].starts_with("-") || args[i].empty()) {
      return Usage();
    } else {
      positional.emplace_back(args[i]);
    }
  }
  // Exactly the folder and the address; the options may come before, between or after them.
  if (positional.size() != 2) return Usage();
  // Checked before anything is fetched, so a bad name costs no download.
  if ((name && !platform::IsUtf8(*name)) || (base && !platform::IsUtf8(*base))) {
    std::fputs("quorvela-dados adiciona: o nome ou o nome-base não é UTF-8 válido\n", stderr);
    return kExitUsage;
  }
  if (!datasets::LawPageReaderBuilt()) {
    std::fputs("quorvela-dados adiciona: este comando não está disponível nesta versão (feita sem a libxml2)\n", stderr);
    return kExitUnusable;
  }
  if (!datasets::PageFetchAvailable()) {
    std::fputs("quorvela-dados adiciona: este comando não está disponível nesta versão (feita sem a libcurl)\n",
               stderr);
    return kExitUnusable;
  }
  datasets::UpdateOptions options;
  options.mirrorRoot = datasets::MirrorRoot(mirror.value_or(""));
  // 60 seconds when no --tempo-limite is given, as the help states.
  options.timeoutSeconds = timeout.value_or(60);
  // Ctrl+C stops the addition before the law is put in place; nothing is left behind.
  static std::atomic<bool> interrupted = false;
  platform::os::StopOnInterrupt(&interrupted);
  options.cancel = &interrupted;
  datasets::AddRequest request;
  request.address = positional[1];
  request.baseName = base.value_or("");
  request.nameUtf8 = name.value_or("");
  const datasets::AddResult result = datasets::AddLaw(positional[0], request, options);
  if (!result.error.empty()) {
    // A base name refused for its form can be given instead.
    const bool giveOne = result.baseRefused && result.error.find(" em uso ") == std::string::npos;
    std::fprintf(stderr, "quorvela-dados adiciona: %s%s\n", result.error.c_str(), giveOne ? "; dê um com --base" : "");
    return kExitUnusable;
  }
  std::string out;
  // One line per code base in the result, each naming the law.
  for (const std::string& code : result.codeBases) out += code + ": adicionado (" + result.nameUtf8 + ")\n";
  return WriteOut("adiciona", out);
}

}  // namespace qv::tools
