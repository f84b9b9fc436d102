/*
 * Implements the topico subcommand. It checks the three arguments and converts the topic key to
 * Windows-1252, then checks that the folder and the code's files exist. Only then does it open the
 * data set, build the topic's RTF document from its header and data text, and write that document
 * unchanged to standard output. Each check returns its own exit status before any data is read.
 */
#include <cstdio>
#include <optional>
#include <string>

#include "ansi.h"
#include "code_folder.h"
#include "commands.h"
#include "dataset.h"
#include "topic_text.h"

namespace qv::tools {

namespace {

constexpr const char* kHelp =
    "Uso: quorvela-dados topico PASTA BASE CHAVE\n"
    "Escreve na saída padrão, byte a byte (Windows-1252, sem alteração), o documento RTF do\n"
    "tópico de chave CHAVE (por exemplo, 3-1-12) do código BASE da pasta de dados PASTA, tal\n"
    "como o leitor o monta: o cabeçalho, o texto do tópico e \"}\". Um tópico que tem filhos é\n"
    "mostrado pelo seu primeiro descendente mais profundo. Quando o texto de dados não tem o\n"
    "tópico, o documento é o de erro (\"Erro no arquivo de dados\"), que também é um resultado.\n\n"
    "Saída: 0 com um documento, inclusive o de erro; 1 quando a pasta ou o código não pode ser\n"
    "usado; 2 em erro de uso.\n";

}  // namespace

int CmdTopico(Args args) {
  if (const std::optional<int> status = CheckUsage(args, 3, kHelp)) return *status;
  // The key is compared with Windows-1252 data, so a key with a character outside that code page
  // is a usage error (exit 2), not an unusable code.
  const std::optional<std::string> key = platform::Utf8To1252(args[2]);
  if (!key) {
    std::fprintf(stderr, "quorvela-dados topico: a chave não pode ser escrita em Windows-1252\n");
    return kExitUsage;
  }
  std::string folder;
  if (const int status = CheckCodeFolder("topico", args[0], args[1], folder); status != kExitOk) return status;

  const datasets::DataSet dataSet = datasets::OpenDataSetFromFolder(folder, std::string(args[1]));
  const std::string document = datasets::ExtractTopic(dataSet.dataText, dataSet.headerText, *key);
  return WriteOut("topico", document);
}

}  // namespace qv::tools
