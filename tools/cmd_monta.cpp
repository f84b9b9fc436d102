/*
 * Builds one or more codes from a Markdown law and registers them in a data folder's catalogue.
 * CmdMonta parses the options into a PublishRequest and hands it to PublishLaw, which does the
 * building. PublishLaw's warnings are printed first, and an error then ends the command. With
 * --endereco, RecordSource afterwards stores the law's Markdown and a source record beside the
 * codes. Finally one report line per published code is written to standard output.
 */
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ansi.h"
#include "code_folder.h"
#include "commands.h"
#include "dataset_writer.h"
#include "files.h"
#include "law_source.h"
#include "numbers.h"
#include "os.h"

namespace qv::tools {

namespace {

// The reader's limit is written from its one constant.
std::string Help() {
  return "Uso: quorvela-dados monta FONTE.md PASTA BASE [--nome NOME] [--volumes] [--endereco ENDEREÇO]\n"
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
         "Com --endereco, o código registra a sua origem para \"quorvela-dados atualiza\": a página oficial\n"
         "ENDEREÇO e o dia do texto (o do nome, \"texto de DD/MM/AAAA\", ou o de hoje) em BASE.fonte,\n"
         "e a lei em BASE.md, com que a próxima atualização compara o texto novo.\n\n"
         "Nada é gravado quando há erro. Um caractere que Windows-1252 não tem é exibido, mas a\n"
         "busca por palavra não o encontra: ele é avisado na saída de erros.\n\n"
         "Saída: 0 em sucesso; 1 quando a lei ou a pasta não pode ser usada; 2 em erro de uso.\n";
}

int Usage() {
  std::fputs(Help().c_str(), stderr);
  return kExitUsage;
}

// The law's record and Markdown beside its codes, for "atualiza".
bool RecordSource(const datasets::PublishRequest& request, const std::string& address) {
  // The source is read with the default options of ReadFileText. A failure here makes the whole
  // record fail, and the caller reports it against the .fonte file.
  const std::optional<platform::FileText> source =
      platform::ReadFileText(request.sourcePath, platform::kMaxTextFileBytes);
  if (!source) return false;
  std::string name = request.nameUtf8.value_or("");
  // Without --nome, the name is the first line when it starts with "# ", after skipping a UTF-8
  // byte order mark. For "# Lei X\n" the newline is at 7, so substr(2, 5) gives "Lei X". With no
  // line end, find_first_of gives npos and substr takes the rest of the text.
  if (name.empty()) {
    std::string_view text = source->bytes;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (text.starts_with("# ")) name = std::string(text.substr(2, text.find_first_of("\r\n") - 2));
  }
  datasets::LawSource record;
  record.address = address;
  record.nameUtf8 = name;
  // The day comes from the last "texto de " in the name when the ten characters after it pass
  // IsRecordDay; otherwise it is Today().
  const std::size_t at = name.rfind("texto de ");
  record.day = at != std::string::npos && datasets::IsRecordDay(std::string_view(name).substr(at + 9, 10))
                   ? name.substr(at + 9, 10)
                   : datasets::Today();
  const std::string folder = platform::os::AsFolder(request.folder);
  // The Markdown is written before the record, and the && skips the record when the Markdown write
  // fails. Both writes happen after PublishLaw has returned without error.
  return platform::WriteFileAtomically(folder + request.baseName + std::string(datasets::kLawMarkdownExtension),
                                       source->bytes) &&
         platform::WriteFileAtomically(folder + request.baseName + std::string(datasets::kLawSourceExtension),
                                       datasets::LawSourceText(record));
}

}  // namespace

int CmdMonta(Args args) {
  if (AsksForHelp(args)) return WriteOut({}, Help());
  std::vector<std::string_view> positional;
  std::optional<std::string> name;
  bool volumes = false;
  std::optional<std::string> address;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--nome") {
      if (name || i + 1 >= args.size()) return Usage();
      name.emplace(args[++i]);
    } else if (args[i] == "--volumes") {
      if (volumes) return Usage();
      volumes = true;
    } else if (args[i] == "--endereco") {
      if (address || i + 1 >= args.size()) return Usage();
      address.emplace(args[++i]);
      if (!address->starts_with("http://") && !address->starts_with("https://")) return Usage();
    } else if (args[i].starts_with("-")) {
      return Usage();
    } else {
      positional.push_back(args[i]);
    }
  }
  // Three positionals are needed, source, folder and base, and the source and folder must be
  // non-empty.
  if (positional.size() != 3 || positional[0].empty() || positional[1].empty()) return Usage();
  if (name) {
    // Only the --nome value is checked for UTF-8 here; the Markdown itself is left to PublishLaw.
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
  // Warnings are printed even when an error follows, so the error message comes last.
  for (const std::string& warning : result.warnings)
    std::fprintf(stderr, "quorvela-dados monta: aviso: %s\n", warning.c_str());
  if (!result.error.empty()) {
    std::fprintf(stderr, "quorvela-dados monta: %s\n", result.error.c_str());
    return kExitUnusable;
  }
  // RecordSource runs only after PublishLaw has succeeded, and it takes the source path, folder
  // and base name from the same request.
  if (address && !RecordSource(request, *address)) {
    std::fprintf(stderr, "quorvela-dados monta: o registro de fonte %s.fonte não pode ser gravado\n",
                 request.baseName.c_str());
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
