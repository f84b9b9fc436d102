/*
 * Shows one topic of a code as the reader would. Options are parsed by hand, and the key and the
 * optional mark word are converted to Windows-1252. The topic document extracted from the data set
 * goes through PrepareTopic into a RichText control, whose RTF or UTF-8 plain text is then written
 * out.
 */
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ansi.h"
#include "code_folder.h"
#include "commands.h"
#include "dataset.h"
#include "rich_text.h"
#include "topic_display.h"
#include "topic_text.h"

namespace qv::tools {

namespace {

constexpr const char* kHelp =
    "Uso: quorvela-dados exibe PASTA BASE CHAVE [--marca PALAVRA] [--texto]\n"
    "Mostra o tópico de chave CHAVE do código BASE da pasta de dados PASTA como o leitor o\n"
    "exibe: o documento do tópico passa pelo controle de texto formatado, que remove as linhas\n"
    "em branco do início e, com --marca, põe em negrito verde cada ocorrência de PALAVRA (sem\n"
    "distinguir maiúsculas de minúsculas, como na busca do leitor). Escreve na saída padrão o\n"
    "RTF que o controle grava (Windows-1252) ou, com --texto, o seu texto simples em UTF-8,\n"
    "com as quebras de linha em CR LF.\n\n"
    "Saída: 0 com um tópico, inclusive o documento de erro; 1 quando a pasta ou o código não\n"
    "pode ser usado; 2 em erro de uso.\n";

int Usage() {
  std::fputs(kHelp, stderr);
  return kExitUsage;
}

}  // namespace

int CmdExibe(Args args) {
  if (AsksForHelp(args)) return WriteOut({}, kHelp);
  std::vector<std::string_view> positional;
  std::optional<std::string_view> mark;
  bool plainText = false;
  // Options may come anywhere among the positionals, and each may appear only once. --marca takes
  // the next argument as its word even when that argument starts with '-'.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--marca") {
      if (mark || i + 1 >= args.size()) return Usage();
      mark = args[++i];
    } else if (args[i] == "--texto") {
      if (plainText) return Usage();
      plainText = true;
    } else if (args[i].starts_with("-")) {
      return Usage();
    } else {
      positional.push_back(args[i]);
    }
  }
  // Exactly three positionals are needed, folder, base and key, and only the folder is refused
  // when empty.
  if (positional.size() != 3 || positional[0].empty()) return Usage();

  const std::optional<std::string> key = platform::Utf8To1252(positional[2]);
  if (!key) {
    std::fprintf(stderr, "quorvela-dados exibe: a chave não pode ser escrita em Windows-1252\n");
    return kExitUsage;
  }
  std::optional<std::string> word;
  if (mark) {
    word = platform::Utf8To1252(*mark);
    if (!word) {
      std::fprintf(stderr, "quorvela-dados exibe: a palavra não pode ser escrita em Windows-1252\n");
      return kExitUsage;
    }
    // A word that converts to an empty string is a usage error, so PrepareTopic gets either a
    // non-empty mark or none.
    if (word->empty()) {
      std::fprintf(stderr, "quorvela-dados exibe: a palavra de --marca está vazia\n");
      return kExitUsage;
    }
  }
  std::string folder;
  if (const int status = CheckCodeFolder("exibe", positional[0], positional[1], folder); status != kExitOk) {
    return status;
  }

  const datasets::DataSet dataSet = datasets::OpenDataSetFromFolder(folder, std::string(positional[1]));
  // The document is not checked: whatever ExtractTopic returns is prepared and shown, so this path
  // ends with exit 0 whenever the write succeeds.
  const std::string document = datasets::ExtractTopic(dataSet.dataText, dataSet.headerText, *key);
  platform::RichText richText;
  datasets::PrepareTopic(richText, document,
                         word ? std::optional<std::string_view>(*word) : std::optional<std::string_view>());
  // RichText holds Windows-1252, so the RTF is written as saved and only the plain text is
  // converted to UTF-8.
  const std::string out = plainText ? platform::Utf8From1252(richText.Text()) : richText.SaveToString();
  return WriteOut("exibe", out);
}

}  // namespace qv::tools
