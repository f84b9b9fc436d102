/*
 * Turns a saved law page into a Markdown source. The page is read whole and parsed by ReadLawPage,
 * and ImportLaw then builds the Markdown together with warnings and a summary. Each stage can stop
 * the command with a message and exit 1. Warnings go to standard error before the file is written,
 * and the summary follows only after a successful write. The command also depends on a build-time
 * switch, reported by LawPageReaderBuilt.
 */
#include <cstdio>
#include <string>

#include "code_folder.h"
#include "commands.h"
#include "files.h"
#include "law_import.h"
#include "law_page.h"

namespace qv::tools {

namespace {

constexpr const char* kHelp =
    "Uso: quorvela-dados importa PAGINA.htm FONTE.md\n"
    "Lê a página de uma lei salva do sítio de legislação do governo federal (o texto compilado,\n"
    "com os trechos revogados riscados) e escreve a lei em Markdown em FONTE.md, pronta para\n"
    "\"quorvela-dados monta\". A estrutura vem do texto: PARTE, LIVRO, TÍTULO, CAPÍTULO, Seção e\n"
    "Subseção viram títulos; cada artigo (\"Art. 1º\", \"Art. 121-A\") vira um tópico; o texto\n"
    "riscado fica de fora; de um rótulo de artigo que aparece mais de uma vez na mesma parte da lei\n"
    "(uma divisão do nível mais alto, o ADCT, um código anexo) fica o último, e de um dispositivo\n"
    "repetido em seguida também; as notas (\"Redação dada pela...\") ficam como a página as mostra;\n"
    "a epígrafe de um artigo abre o artigo; o preâmbulo e o fecho (data e assinaturas) são o\n"
    "primeiro e o último tópico.\n\n"
    "Na saída de erros: um aviso por bloco que nenhuma regra reconhece, com a linha da página,\n"
    "e a soma (artigos, títulos, trechos riscados, rótulos repetidos, blocos não reconhecidos).\n"
    "FONTE.md é gravado inteiro ou não é gravado.\n\n"
    "Saída: 0 em sucesso; 1 quando a página não pode ser lida ou não tem artigo algum, ou\n"
    "FONTE.md não pode ser gravado; 2 em erro de uso.\n";

}  // namespace

int CmdImporta(Args args) {
  if (AsksForHelp(args)) return WriteOut({}, kHelp);
  // Exactly two non-empty paths are accepted, neither starting with '-', so a misplaced option is
  // never taken for a file name.
  if (args.size() != 2 || args[0].empty() || args[1].empty() || args[0].starts_with("-") || args[1].starts_with("-")) {
    std::fputs(kHelp, stderr);
    return kExitUsage;
  }
  // This is checked after usage, so in a build without the page reader wrong arguments are still
  // exit 2 and only a correct call is exit 1.
  if (!datasets::LawPageReaderBuilt()) {
    std::fputs("quorvela-dados importa: este comando não está disponível nesta versão (feita sem a libxml2)\n", stderr);
    return kExitUnusable;
  }
  const std::string pagePath(args[0]);
  const std::string sourcePath(args[1]);
  platform::FileStatus status = platform::FileStatus::kUnreadable;
  // status starts as kUnreadable and is read only when no file comes back.
  const std::optional<platform::FileText> file =
      platform::ReadFileText(pagePath, platform::kMaxTextFileBytes, &status, platform::ZeroBytes::kKeep);
  if (!file) {
    std::fprintf(stderr, "quorvela-dados importa: %s: %s\n", pagePath.c_str(),
                 platform::FileStatusText(status).c_str());
    return kExitUnusable;
  }
  // A file cut off at the size limit is refused rather than imported in part.
  if (file->end != platform::TextEnd::kEndOfFile) {
    std::fprintf(stderr, "quorvela-dados importa: %s: a página passa de 64 MiB\n", pagePath.c_str());
    return kExitUnusable;
  }
  const datasets::LawPageResult page = datasets::ReadLawPage(file->bytes);
  // An empty page.page means the parse failed, and errorLine then places the error in the page.
  if (!page.page) {
    std::fprintf(stderr, "quorvela-dados importa: %s, linha %d: %s\n", pagePath.c_str(), page.errorLine,
                 page.error.c_str());
    return kExitUnusable;
  }
  const datasets::ImportResult result = datasets::ImportLaw(*page.page);
  // A non-empty error stops the command before any warning is printed or anything is written.
  if (!result.error.empty()) {
    std::fprintf(stderr, "quorvela-dados importa: %s: %s\n", pagePath.c_str(), result.error.c_str());
    return kExitUnusable;
  }
  for (const datasets::ImportWarning& warning : result.warnings) {
    std::fprintf(stderr, "quorvela-dados importa: aviso: %s, linha %d: %s\n", pagePath.c_str(), warning.line,
                 warning.message.c_str());
  }
  // The file is written only after every earlier check has passed, so a failed import never
  // reaches FONTE.md.
  if (!platform::WriteFileAtomically(sourcePath, result.markdown)) {
    std::fprintf(stderr, "quorvela-dados importa: %s não pode ser gravado\n", sourcePath.c_str());
    return kExitUnusable;
  }
  // The summary is reported only after the write, so the counts describe a file that was saved.
  const datasets::ImportSummary& s = result.summary;
  std::fprintf(stderr,
               "quorvela-dados importa: %s: %d artigos, %d títulos, %d trechos riscados omitidos, %d rótulos "
               "repetidos resolvidos, %d blocos não reconhecidos\n",
               sourcePath.c_str(), s.articles, s.headings, s.struckDropped, s.repeatsResolved, s.unrecognised);
  return kExitOk;
}

}  // namespace qv::tools
