#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ansi.h"
#include "code_folder.h"
#include "commands.h"
#include "dataset_writer.h"
#include "files.h"
#include "numbers.h"

namespace qv::tools {

namespace {

// The reader's limit is written from its one constant.
std::string Help() {
  return "Uso: quorvela-dados monta FONTE.md PASTA BASE [--nome NOME] [--volumes]\n"
         "Monta um código a partir de uma lei escrita em Markdown (UTF-8) e o inscreve no catálogo\n"
         "Codigos.ini da pasta de dados PASTA (criada se faltar). Escreve BASE.idx, BASE.hdr,\n"
         "BASE.dat e BASE.prc; uma entrada do catálogo com o mesmo nome-base é substituída no lugar,\n"
         "senão a nova vai depois da última.\n\n"
         "A lei: o primeiro título \"# \" é o nome do código (--nome o substitui); os títulos \"##\" a\n"
         "\"######\" formam a árvore de tópicos; um parágrafo que começa com um rótulo em negrito\n"
         "\"**Art. …**\", ou que é só um rótulo em negrito, abre um tópico; os parágrafos seguintes\n"
         "são o seu texto. Negrito e itálico são mantidos; um parágrafo recuado fica recuado.\n\n"
         "O texto de um código tem no máximo " +
         platform::GroupedNumber(platform::kMaxWholeFileBytes) +
         " bytes. Com --volumes, uma lei maior é dividida\n"
         "pelos seus títulos \"##\" no menor número de volumes que cabem, os códigos BASE-1, BASE-2,\n"
         "..., cada um com o nome \"NOME — arts. X a Y\"; eles substituem no catálogo o código BASE e\n"
         "os volumes de uma montagem anterior. Uma lei que cabe num código continua sendo BASE.\n\n"
         "Nada é gravado quando há erro. Um caractere que Windows-1252 não tem é exibido, mas a\n"
         "busca por palavra não o encontra: ele é avisado na saída de erros.\n\n"
         "Saída: 0 em sucesso; 1 quando a lei ou a pasta não pode ser usada; 2 em erro de uso.\n";
}

int Usage() {
  std::fputs(Help().c_str(), stderr);
  return kExitUsage;
}

}  // namespace

int CmdMonta(Args args) {
  if (AsksForHelp(args)) return WriteOut({}, Help());
  std::vector<std::string_view> positional;
  std::optional<std::string> name;
  bool volumes = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--nome") {
      if (name || i + 1 >= args.size()) return Usage();
      name.emplace(args[++i]);
    } else if (args[i] == "--volumes") {
      if (volumes) return Usage();
      volumes = true;
    } else if (args[i].starts_with("-")) {
      return Usage();
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 3 || positional[0].empty() || positional[1].empty()) return Usage();
  if (name) {
    if (platform::FirstInvalidUtf8(*name) != std::string_view::npos) {
      std::fputs("quorvela-dados monta: o nome de --nome não é UTF-8 válido\n", stderr);
      return kExitUsage;
    }
  }

  datasets::PublishRequest request;
  request.sourcePath.assign(positional[0]);
  request.folder.assign(positional[1]);
  request.baseName.assign(positional[2]);
  request.nameUtf8 = name;
  request.volumes = volumes;
  const datasets::PublishResult result = datasets::PublishLaw(request);
  for (const std::string& warning : result.warnings)
    std::fprintf(stderr, "quorvela-dados monta: aviso: %s\n", warning.c_str());
  if (!result.error.empty()) {
    std::fprintf(stderr, "quorvela-dados monta: %s\n", result.error.c_str());
    return kExitUnusable;
  }
  // The code is made; a failed report of it still fails the command, as every write does.
  std::string report;
  for (const datasets::PublishedCode& code : result.codes) {
    report += code.baseName + ": " + std::to_string(code.topicCount) + " tópicos, código " +
              std::to_string(code.catalogueNumber) + " do catálogo (" + code.displayName + ")\n";
  }
  return WriteOut("monta", report);
}

}  // namespace qv::tools
