#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "datasets/dataset.h"
#include "datasets/search.h"
#include "platform/ansi.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tools/code_folder.h"
#include "tools/commands.h"

namespace qv::tools {

namespace {

constexpr const char* kHelp =
    "Uso: quorvela-dados procura PASTA BASE PALAVRA\n"
    "Procura PALAVRA no texto de busca (.prc) do código BASE da pasta de dados PASTA, como a\n"
    "busca do leitor: sem distinguir maiúsculas de minúsculas, mas distinguindo acentos, também\n"
    "dentro de palavras maiores, e só dentro de uma linha. Cada tópico encontrado é levado à\n"
    "chave mais próxima que o índice tem e escrito numa linha: o número do resultado, uma\n"
    "tabulação, a chave, uma tabulação e o título. Sem resultado, nada é escrito.\n\n"
    "Saída: 0 com ou sem resultados; 1 quando a pasta ou o código não pode ser usado; 2 em erro\n"
    "de uso.\n";

}  // namespace

int CmdProcura(Args args) {
  if (const std::optional<int> status = CheckUsage(args, 3, kHelp)) return *status;
  std::string folder;
  if (const int status = CheckCodeFolder("procura", args[0], args[1], folder); status != kExitOk) return status;

  // A word holding a character that Windows-1252 cannot hold stands in no data set.
  std::optional<std::string> word = platform::Utf8To1252(args[2]);
  if (!word) return kExitOk;
  platform::UpperCase1252InPlace(*word);

  const std::string base(args[1]);
  datasets::DataSet dataSet;
  dataSet.indexIni = std::make_unique<platform::IniFile>(datasets::CodeFilePathInFolder(folder, base, ".idx"));
  // The search text has no size limit of its own.
  std::string text = platform::ReadWholeFile(datasets::CodeFilePathInFolder(folder, base, ".prc"),
                                             std::numeric_limits<std::size_t>::max());
  platform::UpperCase1252InPlace(text);
  const std::vector<std::string_view> lines = datasets::SplitLines(text);

  std::string out;
  datasets::ScanForWord(lines, *word, dataSet, nullptr, [&out](const datasets::SearchEntry& entry) {
    out += std::to_string(entry.number);
    out += '\t';
    out += platform::Utf8From1252(entry.key);
    out += '\t';
    out += platform::Utf8From1252(entry.title);
    out += '\n';
  });
  return WriteOut("procura", out);
}

}  // namespace qv::tools
