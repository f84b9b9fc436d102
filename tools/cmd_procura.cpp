/*
 * Searches a word in one code's search text, or across every code of the catalogue, and prints
 * each hit as a tab-separated line. Both paths convert the word to Windows-1252 and collect their
 * results through the dataset search functions. The one-code path numbers its hits, while the
 * all-codes path prefixes each hit with its code's base name. AppendHitLine writes the key and
 * title columns that both paths share.
 */
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue.h"
#include "dataset.h"
#include "search.h"
#include "ansi.h"
#include "os.h"
#include "profile.h"
#include "code_folder.h"
#include "commands.h"

namespace qv::tools {

namespace {

// The rest of a hit's line after its first column: TAB, key, TAB, title, in UTF-8.
void AppendHitLine(std::string& out, const datasets::SearchEntry& entry) {
  out += '\t';
  out += platform::Utf8From1252(entry.key);
  out += '\t';
  out += platform::Utf8From1252(entry.title);
  out += '\n';
}

constexpr const char* kHelp =
    "Uso: quorvela-dados procura PASTA BASE PALAVRA\n"
    "     quorvela-dados procura PASTA --todos PALAVRA\n"
    "Procura PALAVRA no texto de busca (.prc) do código BASE da pasta de dados PASTA, como a\n"
    "busca do leitor: sem distinguir maiúsculas de minúsculas, mas distinguindo acentos, também\n"
    "dentro de palavras maiores, e só dentro de uma linha. Cada tópico encontrado é levado à\n"
    "chave mais próxima que o índice tem e escrito numa linha: o número do resultado, uma\n"
    "tabulação, a chave, uma tabulação e o título. Sem resultado, nada é escrito.\n\n"
    "Com --todos, procura em todos os códigos do catálogo, na ordem do catálogo, como \"Procurar\n"
    "em todos os códigos\" do leitor, e escreve cada tópico encontrado como o nome-base do código,\n"
    "uma tabulação, a chave, uma tabulação e o título. Um código cujo texto de busca não pode\n"
    "ser lido é dito na saída de erros e os outros são procurados.\n\n"
    "Saída: 0 com ou sem resultados; 1 quando a pasta ou o código não pode ser usado ou o texto\n"
    "de busca não pode ser lido (até 64 MiB); 2 em erro de uso.\n";

}  // namespace

namespace {

int SearchEveryCode(std::string_view folderArg, std::string_view wordArg) {
  // Only the folder's existence is checked here; the catalogue list goes to SearchLibrary as
  // loaded.
  const std::string folder = platform::os::AsFolder(std::string(folderArg));
  if (platform::os::KindOf(folder) != platform::os::EntryKind::kFolder) {
    std::fprintf(stderr, "quorvela-dados procura: a pasta de dados %s não existe\n", folder.c_str());
    return kExitUnusable;
  }
  const std::vector<datasets::CodeEntry> codes = datasets::LoadCatalogueFromFolder(folder);
  const std::optional<std::string> word = platform::Utf8To1252(wordArg);
  // A word that cannot be converted is passed as an empty string, as in the one-code path.
  const datasets::LibrarySearch search = datasets::SearchLibrary(folder, codes, word.value_or(""), {});
  // unreadable and hits.code both hold indices into codes. Unreadable codes are reported before
  // any hit is written, and they do not change the exit status.
  for (const int code : search.unreadable) {
    std::fprintf(stderr, "quorvela-dados procura: erro na leitura do texto de procura %s.prc\n",
                 codes[code].baseName.c_str());
  }
  std::string out;
  for (const datasets::CodeHits& hits : search.codes) {
    for (const datasets::SearchEntry& entry : hits.results) {
      out += codes[hits.code].baseName;
      AppendHitLine(out, entry);
    }
  }
  return WriteOut("procura", out);
}

}  // namespace

int CmdProcura(Args args) {
  if (args.size() == 3 && args[1] == "--todos" && !args[0].empty() && !args[0].starts_with("-")) {
    return SearchEveryCode(args[0], args[2]);
  }
  if (const std::optional<int> status = CheckUsage(args, 3, kHelp)) return *status;
  std::string folder;
  if (const int status = CheckCodeFolder("procura", args[0], args[1], folder); status != kExitOk) return status;

  // A word holding a character that Windows-1252 cannot hold stands in no data set.
  const std::optional<std::string> word = platform::Utf8To1252(args[2]);
  const std::string base(args[1]);
  // The reader's own road, so that the tool answers what the reader shows. The search needs
  // the index alone, read with the search text as one whole.
  datasets::CodeSearch search;
  // dataSet lives only inside the callback and holds just the .idx index; the result reaches the
  // code below by assignment to search.
  datasets::ReadWhole(folder, [&] {
    datasets::DataSet dataSet;
    dataSet.indexIni = std::make_unique<platform::IniFile>(datasets::CodeFilePathInFolder(folder, base, ".idx"));
    search = datasets::SearchCode(datasets::CodeFilePathInFolder(folder, base, ".prc"), word.value_or(""), dataSet, {});
  });
  if (search.end != datasets::CodeSearchEnd::kScanned) {
    std::fprintf(stderr, "quorvela-dados procura: erro na leitura do texto de procura %s.prc\n", base.c_str());
    return kExitUnusable;
  }

  std::string out;
  // entry.number is the hit's result number and forms the first column of the line.
  for (const datasets::SearchEntry& entry : search.results) {
    out += std::to_string(entry.number);
    AppendHitLine(out, entry);
  }
  return WriteOut("procura", out);
}

}  // namespace qv::tools
