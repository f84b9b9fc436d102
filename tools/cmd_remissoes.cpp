/*
 * Lists the cross-references found in one topic of a code, or in every topic. A ReferenceResolver
 * built from the data folder resolves each reference found in a topic's plain text.
 * PrintReferences writes the shown ones as the written words, a tab and the target text, all
 * converted to UTF-8.
 */
#include <cstdio>
#include <string>

#include "dataset.h"
#include "reference_resolver.h"
#include "references.h"
#include "topic_text.h"
#include "ansi.h"
#include "code_folder.h"
#include "commands.h"

namespace qv::tools {

namespace {

constexpr const char* kHelp =
    "Uso: quorvela-dados remissoes PASTA BASE [CHAVE]\n"
    "Lista as remissões do tópico de chave CHAVE do código BASE da pasta de dados PASTA (sem\n"
    "CHAVE, as de todos os tópicos do código, na ordem do arquivo de dados), como o leitor as\n"
    "encontra no texto exibido: uma por linha, as palavras como estão escritas, uma tabulação e\n"
    "o destino: \"BASE CHAVE Título\" do tópico que Ctrl+G abriria (no código da lei citada,\n"
    "em qualquer volume), \"fora da biblioteca: Lei nº 7.347/1985\" quando a lei não está no\n"
    "catálogo, ou \"não encontrado\" quando nenhum tópico tem o artigo. Uma lei citada sem\n"
    "artigo só é listada quando está na biblioteca.\n\n"
    "Saída: 0 em sucesso; 1 quando a pasta ou o código não pode ser usado; 2 em erro de uso.\n";

// One line per reference shown: the words as written, a tab, the target.
void PrintReferences(const datasets::ReferenceResolver& library, int current, std::string_view key,
                     const std::string& text, std::string& out) {
  // reference.begin and reference.end are offsets into text, and only references for which Shown
  // returns true are listed.
  for (const datasets::Reference& reference : datasets::FindReferences(text)) {
    const datasets::ReferenceTarget target = library.Resolve(reference, current, key);
    if (!library.Shown(reference, target, current)) continue;
    std::string words = text.substr(reference.begin, reference.end - reference.begin);
    // A reference may run over a line end; the listing keeps one per line.
    for (char& c : words) {
      if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    }
    out += platform::Utf8From1252(words);
    out += '\t';
    out += platform::Utf8From1252(datasets::ReferenceResolver::TargetText(target, library.Codes()));
    out += '\n';
  }
}

}  // namespace

int CmdRemissoes(Args args) {
  // Three arguments mean a key was given; any other count is checked by CheckUsage against two.
  const std::size_t positional = args.size() == 3 ? 3 : 2;
  if (const std::optional<int> status = CheckUsage(args, positional, kHelp)) return *status;
  std::string folder;
  if (const int status = CheckCodeFolder("remissoes", args[0], args[1], folder); status != kExitOk) return status;
  const std::string base(args[1]);
  const datasets::ReferenceResolver library(folder);
  // The code must also be in the catalogue, because its catalogue index is the current code passed
  // to every Resolve and Shown call.
  const int current = library.CodeIndex(base);
  if (current < 0) {
    std::fprintf(stderr, "quorvela-dados remissoes: o código %s não está no catálogo\n", base.c_str());
    return kExitUnusable;
  }
  const datasets::DataSet dataSet = datasets::OpenDataSetFromFolder(folder, base);
  std::string out;
  if (positional == 3) {
    const std::string key(args[2]);
    // A key is refused when it is not a topic key or when the code gives it no title.
    if (!datasets::IsTopicKey(key) || datasets::TopicTitle(dataSet, key).empty()) {
      std::fprintf(stderr, "quorvela-dados remissoes: o código %s não tem o tópico %s\n", base.c_str(), key.c_str());
      return kExitUnusable;
    }
    const std::string text =
        datasets::TopicPlainText(datasets::ExtractTopic(dataSet.dataText, dataSet.headerText, key));
    PrintReferences(library, current, key, text, out);
  } else {
    // Without a key, each topic document is visited in turn, and the callback returns true for
    // every topic.
    datasets::ForEachTopicDocument(dataSet, [&](std::string_view key, const std::string& document) {
      PrintReferences(library, current, key, datasets::TopicPlainText(document), out);
      return true;
    });
  }
  return WriteOut("remissoes", out);
}

}  // namespace qv::tools
