/*
 * Entry point of the quorvela-dados tool. It reads the arguments as byte strings, answers a help
 * request itself, and otherwise hands the rest of the arguments to the subcommand whose name
 * equals the first one. The command table drives both the dispatch and the generated help list, so
 * an entry added there appears in both.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "code_folder.h"
#include "commands.h"
#include "os.h"

namespace {

struct Command {
  std::string_view name;
  std::string_view summary;
  int (*run)(qv::tools::Args);
};

// The order here is the order of the help listing; names must be distinct, since the first match
// runs.
constexpr Command kCommands[] = {
    {"codigos", "lista os códigos utilizáveis de uma pasta de dados", qv::tools::CmdCodigos},
    {"arvore", "lista os tópicos de um código em pré-ordem", qv::tools::CmdArvore},
    {"topico", "escreve o documento RTF de um tópico", qv::tools::CmdTopico},
    {"procura", "procura uma palavra no texto de busca de um código", qv::tools::CmdProcura},
    {"remissoes", "lista as remissões a artigos de um tópico ou de um código", qv::tools::CmdRemissoes},
    {"exibe", "mostra um tópico como o leitor o exibe", qv::tools::CmdExibe},
    {"verifica", "confere uma pasta de dados e diz o que o leitor faria errado", qv::tools::CmdVerifica},
    {"monta", "monta um código a partir de uma lei em Markdown", qv::tools::CmdMonta},
    {"importa", "escreve em Markdown a lei de uma página do sítio de legislação", qv::tools::CmdImporta},
    {"adiciona", "adiciona uma lei a partir da sua página oficial", qv::tools::CmdAdiciona},
    {"atualiza", "atualiza os códigos a partir das suas páginas oficiais", qv::tools::CmdAtualiza},
    {"compara", "lista os artigos incluídos, alterados, revogados e removidos entre dois textos de uma lei",
     qv::tools::CmdCompara},
    {"anotacoes", "exporta ou importa as anotações do leitor (marcas, grifos e notas)", qv::tools::CmdAnotacoes},
};

std::string HelpText() {
  std::string text =
      "Uso: quorvela-dados COMANDO [ARGUMENTOS]\n"
      "Ferramenta para quem publica e confere conjuntos de dados do Quorvela.\n\n"
      "Comandos:\n";
  for (const Command& command : kCommands) {
    std::string name(command.name);
    // Pads each name to at least nine columns so the summaries line up: "topico" gets three
    // spaces, then the separating space.
    name.resize(std::max<std::size_t>(name.size(), 9), ' ');
    text += "  " + name + " " + std::string(command.summary) + "\n";
  }
  text += "\nUse \"quorvela-dados COMANDO --help\" para a ajuda de um comando.\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  qv::platform::os::UseBytesOnStandardStreams();
  const std::vector<std::string> argStrings = qv::platform::os::Arguments(argc, argv);
  // These views point into argStrings, which must outlive them.
  const std::vector<std::string_view> args(argStrings.begin(), argStrings.end());
  if (args.empty()) {
    std::fputs(HelpText().c_str(), stderr);
    return qv::tools::kExitUsage;
  }
  // "ajuda" is accepted only here, not by the subcommands. Requested help goes to standard output
  // with exit 0, while a missing command sends the help to standard error with exit 2.
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "ajuda") return qv::tools::WriteOut({}, HelpText());
  for (const Command& command : kCommands) {
    if (args[0] == command.name) return command.run(qv::tools::Args(args).subspan(1));
  }
  // The %.*s form with the size is needed because a string_view need not end in a null byte.
  std::fprintf(stderr, "quorvela-dados: comando desconhecido: %.*s\n\n", static_cast<int>(args[0].size()),
               args[0].data());
  std::fputs(HelpText().c_str(), stderr);
  return qv::tools::kExitUsage;
}
