#include <cstdio>
#include <string>

#include "ansi.h"
#include "catalogue.h"
#include "code_folder.h"
#include "commands.h"
#include "dataset.h"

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
    const std::string key = datasets::IndexFile::ChildKey(prefix, n);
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
  if (const std::optional<int> status = CheckUsage(args, 2, kHelp)) return *status;
  std::string folder;
  if (const int status = CheckCodeFolder("arvore", args[0], args[1], folder); status != kExitOk) return status;
  const std::string base(args[1]);
  const datasets::DataSet dataSet = datasets::OpenDataSetFromFolder(folder, base);
  std::string out;
  PrintSubtree(dataSet, "", out);
  return WriteOut("arvore", out);
}

}  // namespace qv::tools
