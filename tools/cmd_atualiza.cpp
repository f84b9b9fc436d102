/*
 * Runs the "atualiza" command and holds the fetch-option parser shared with "adiciona".
 * CmdAtualiza reads a data folder, optional code bases and the --espelho, --tempo-limite and
 * --forcar options, then checks that the page reader and the fetcher were built in. It runs
 * datasets::UpdateCodes with the mirror, timeout and force settings, a Ctrl+C flag and an onCode
 * callback that prints each code's line as soon as it is done. The exit status reflects a run
 * error, an interruption, any code kept by failure and any failed write.
 */
#include <atomic>
#include <cstdio>
#include <cstdlib>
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

namespace {

constexpr const char* kHelp =
    "Uso: quorvela-dados atualiza PASTA [BASE...] [--espelho RAIZ] [--tempo-limite SEGUNDOS] [--forcar]\n"
    "Atualiza, um de cada vez, os códigos BASE da pasta de dados PASTA (sem BASE, todos os que\n"
    "têm registro de fonte, BASE.fonte) a partir da página oficial de cada um: pede a página só\n"
    "se ela mudou desde a última vez; quando mudou, importa e monta o texto novo ao lado do\n"
    "antigo, compara os dois e põe o novo no lugar. Escreve uma linha por código:\n"
    "  cp: atualizado (texto de 14/12/2026): 1 incluído, 1 alterado, 1 revogado\n"
    "  cp: sem mudanças\n"
    "  cp: mantido: <motivo>\n"
    "O código só é trocado quando o texto novo tem ao menos 90% dos artigos do atual (a não ser\n"
    "com --forcar), o seu título é o da mesma lei e \"verifica\" não acha problema nele; senão, o\n"
    "código atual fica byte por byte. Sem mudanças, o dia do nome passa a ser o de hoje. As\n"
    "mudanças de cada atualização ficam em BASE.mudancas, na pasta.\n\n"
    "--espelho RAIZ (ou a variável QUORVELA_ESPELHO) pede cada página no mesmo caminho sob outra\n"
    "raiz; o endereço registrado continua o oficial. --tempo-limite desiste de uma página que\n"
    "passa tantos segundos sem progresso ou não chega inteira em tantos segundos (60 por\n"
    "omissão); um redirecionamento de https:// para http:// não é seguido. Duas atualizações\n"
    "da mesma pasta não correm juntas: a segunda termina com \"outra atualização em curso\".\n"
    "Uma atualização interrompida é concluída ou desfeita pela próxima; a que não pôde pôr um\n"
    "arquivo no lugar para ali (\"cp: interrompida: <motivo>\") e é concluída pela próxima.\n"
    "Ctrl+C para no ponto seguro mais próximo, com o código em curso como estava.\n\n"
    "Saída: 0 quando nenhum código foi mantido por falha; 1 quando algum foi, ou a pasta não pode\n"
    "ser atualizada; 2 em erro de uso.\n";

int Usage() {
  std::fputs(kHelp, stderr);
  return kExitUsage;
}

}  // namespace

// The options shared with "adiciona": --espelho and --tempo-limite. True when args[i] was one
// (i then at its value); `bad` when its value is missing or wrong.
bool ReadFetchOption(Args args, std::size_t& i, std::optional<std::string>& mirror, std::optional<long>& timeout,
                     bool& bad) {
  // `bad` is only ever set here, never cleared, so the caller resets it for each argument.
  if (args[i] == "--espelho") {
    if (mirror || i + 1 >= args.size() || args[i + 1].empty()) {
      bad = true;
    } else {
      mirror.emplace(args[++i]);
    }
    return true;
  }
  if (args[i] == "--tempo-limite") {
    // A missing value is caught before ++i, so i never passes the last argument.
    if (timeout || i + 1 >= args.size()) {
      bad = true;
      return true;
    }
    const std::string value(args[++i]);
    char* end = nullptr;
    // The whole value must parse and lie in 1..86400, one day. "30" passes, while "30s", "0" and
    // "90000" fail. An out-of-range value that strtol clamps to LONG_MAX is refused as too large.
    const long seconds = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || seconds < 1 || seconds > 86400) {
      bad = true;
    } else {
      timeout = seconds;
    }
    return true;
  }
  return false;
}

int CmdAtualiza(Args args) {
  if (AsksForHelp(args)) return WriteOut({}, kHelp);
  std::vector<std::string> positional;
  std::optional<std::string> mirror;
  std::optional<long> timeout;
  bool force = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    bool bad = false;
    if (ReadFetchOption(args, i, mirror, timeout, bad)) {
      if (bad) return Usage();
    } else if (args[i] == "--forcar") {
      // --forcar given twice is a usage error.
      if (force) return Usage();
      force = true;
    } else if (args[i].starts_with("-") || args[i].empty()) {
      return Usage();
    } else {
      positional.emplace_back(args[i]);
    }
  }
  // The folder is required. Bases are optional, and with none every code with a source record is
  // updated.
  if (positional.empty()) return Usage();
  if (!datasets::LawPageReaderBuilt()) {
    std::fputs("quorvela-dados atualiza: este comando não está disponível nesta versão (feita sem a libxml2)\n", stderr);
    return kExitUnusable;
  }
  if (!datasets::PageFetchAvailable()) {
    std::fputs("quorvela-dados atualiza: este comando não está disponível nesta versão (feita sem a libcurl)\n",
               stderr);
    return kExitUnusable;
  }
  datasets::UpdateOptions options;
  options.mirrorRoot = datasets::MirrorRoot(mirror.value_or(""));
  options.timeoutSeconds = timeout.value_or(60);
  options.force = force;
  // Ctrl+C stops the run at the next safe point: the code in hand stays as it was.
  static std::atomic<bool> interrupted = false;
  platform::os::StopOnInterrupt(&interrupted);
  options.cancel = &interrupted;
  // Each line as soon as its code is done: a long run shows its progress.
  bool outputFailed = false;
  // A failed write does not stop the run; it is remembered and turns the final status into
  // kExitUnusable.
  options.onCode = [&](const datasets::CodeUpdate& update) {
    if (WriteOut("atualiza", datasets::UpdateLine(update) + "\n") != kExitOk) outputFailed = true;
  };
  // positional[0] is the folder; the rest, which may be empty, are the bases.
  const std::vector<std::string> bases(positional.begin() + 1, positional.end());
  const datasets::UpdateRun run = datasets::UpdateCodes(positional[0], bases, options);
  if (!run.error.empty()) {
    std::fprintf(stderr, "quorvela-dados atualiza: %s\n", run.error.c_str());
    return kExitUnusable;
  }
  // Either the run's own flag or the interrupt flag counts, so an interruption is reported
  // whichever one saw it.
  if (run.cancelled || interrupted.load()) {
    std::fputs("quorvela-dados atualiza: interrompida por Ctrl+C; os códigos não alcançados ficaram como estavam\n",
               stderr);
    return kExitUnusable;
  }
  // An empty run is reported but is not a failure by itself: with no kept code and no failed write
  // the status is kExitOk.
  if (run.codes.empty()) std::fprintf(stderr, "quorvela-dados atualiza: nenhum código com registro de fonte\n");
  return run.AnyKept() || outputFailed ? kExitUnusable : kExitOk;
}

}  // namespace qv::tools
