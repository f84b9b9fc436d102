#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "datasets/catalogue.h"
#include "datasets/dataset.h"
#include "platform/ansi.h"
#include "tools/commands.h"

namespace qv::tools {

namespace {

constexpr const char* kHelp =
    "Uso: quorvela-dados arvore PASTA BASE\n"
    "Lista, em pré-ordem (um tópico e depois seus filhos, em ordem), todos os tópicos do código\n"
    "BASE da pasta de dados PASTA que as listas de tópicos do leitor alcançam: um por linha, a\n"
    "chave, uma tabulação e o título. BASE é o nome dos arquivos do código, sem extensão.\n\n"
    "Saída: 0 em sucesso; 1 quando a pasta ou o código não pode ser usado; 2 em erro de uso.\n";

// The children of `prefix`, as the topic lists show them, each followed by its own subtree.
// Children are looked for only under keys that a topic list may still open a level for.
void PrintSubtree(const datasets::DataSet& dataSet, const std::string& prefix, std::string& out) {
  for (long long n = 1; n <= 2147483647LL; ++n) {
    const std::string key = datasets::ChildKey(prefix, n);
    const std::string title = datasets::TopicTitle(dataSet, key);
    if (title.empty()) break;
    out += key;
    out += '\t';
    out += platform::Utf8From1252(title);
    out += '\n';
    if (datasets::KeyDepth(key) < datasets::kMaxLevels) PrintSubtree(dataSet, key, out);
  }
}

}  // namespace

int CmdArvore(Args args) {
  if (AsksForHelp(args)) {
    std::fputs(kHelp, stdout);
    return kExitOk;
  }
  if (args.size() != 2 || args[0].empty() || args[0].starts_with("-") || args[1].starts_with("-")) {
    std::fputs(kHelp, stderr);
    return kExitUsage;
  }
  std::string folder(args[0]);
  const std::string base(args[1]);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "quorvela-dados arvore: a pasta de dados %s não existe\n", folder.c_str());
    return kExitUnusable;
  }
  if (!folder.ends_with('/')) folder += '/';
  if (!datasets::IsSafeBaseName(base)) {
    std::fprintf(stderr, "quorvela-dados arvore: nome-base inválido: %s\n", base.c_str());
    return kExitUnusable;
  }
  const std::string missing = datasets::MissingCodeFile(folder, base);
  if (!missing.empty()) {
    std::fprintf(stderr, "quorvela-dados arvore: o código %s não pode ser usado: falta o arquivo %s%s\n", base.c_str(),
                 base.c_str(), missing.c_str());
    return kExitUnusable;
  }
  const datasets::DataSet dataSet = datasets::OpenDataSetFromFolder(folder, base);
  std::string out;
  PrintSubtree(dataSet, "", out);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return kExitOk;
}

}  // namespace qv::tools
