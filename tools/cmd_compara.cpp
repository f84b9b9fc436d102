/*
 * Compares two Markdown texts of one law and reports the changed articles. ReadLawText reads each
 * file whole, and CompareLawTexts pairs their articles, returning per-text errors, titles, article
 * counts and the change list. Readable prints an error in either text, which ends the command with
 * exit 1. The change lines go to standard output; only after that write succeeds does a summary of
 * counts per kind go to standard error. A title mismatch is a warning and does not change the exit
 * status.
 */
#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "law_compare.h"
#include "files.h"
#include "code_folder.h"
#include "commands.h"

namespace qv::tools {

namespace {

constexpr const char* kHelp =
    "Uso: quorvela-dados compara ANTIGO.md NOVO.md\n"
    "Compara dois textos da mesma lei em Markdown (como \"quorvela-dados importa\" os escreve) e\n"
    "escreve na saída padrão o que mudou no texto em vigor, um artigo por linha, na ordem do\n"
    "texto novo e depois os rótulos que sumiram, na ordem do antigo:\n"
    "  incluído: Art. 121-B    o artigo não existia ou estava revogado, e agora tem texto\n"
    "  alterado: Art. 124      o texto do artigo mudou\n"
    "  revogado: Art. 123      o texto em vigor agora é só a nota de revogação\n"
    "  removido: Art. 7º       o rótulo não está mais no texto\n"
    "Os artigos são casados pelo rótulo (\"Art. 1o\", \"Art. 1º.\" e \"Art. 1º -\" são o mesmo) dentro\n"
    "da mesma parte: a parte que numera seus artigos de novo (um título \"# \" que não é PARTE,\n"
    "LIVRO, TÍTULO...) vem antes do rótulo, pelas iniciais quando o nome tem três palavras ou\n"
    "mais em maiúsculas (\"incluído: ADCT, Art. 137\"), senão pelo nome (\"ANEXO I, Art. 2º\").\n"
    "Não são mudanças: as notas (\"(Redação dada...)\", \"(Incluído pela...)\", \"(Vide...)\",\n"
    "\"Vigência\"), as epígrafes, a forma da página (\"1o\" e \"1º\", traços, espaços, aspas,\n"
    "maiúsculas) e um artigo que aparece ou some sendo só a nota de revogação. De um rótulo\n"
    "repetido na mesma parte vale o último.\n\n"
    "Na saída de erros: a soma de cada tipo de mudança e o número de artigos de cada texto, e um\n"
    "aviso quando os títulos dos dois textos diferem.\n\n"
    "Saída: 0 em sucesso; 1 quando um dos textos não pode ser lido; 2 em erro de uso.\n";

// Reads a whole file with zero bytes kept, or prints why it cannot and returns nothing. A file
// that stops at the size limit before its end is refused, so it is never compared in part.
std::optional<std::string> ReadLawText(const std::string& path) {
  platform::FileStatus status = platform::FileStatus::kUnreadable;
  std::optional<platform::FileText> file =
      platform::ReadFileText(path, platform::kMaxTextFileBytes, &status, platform::ZeroBytes::kKeep);
  if (!file) {
    std::fprintf(stderr, "quorvela-dados compara: %s: %s\n", path.c_str(), platform::FileStatusText(status).c_str());
    return std::nullopt;
  }
  if (file->end != platform::TextEnd::kEndOfFile) {
    std::fprintf(stderr, "quorvela-dados compara: %s: o texto passa de 64 MiB\n", path.c_str());
    return std::nullopt;
  }
  return std::move(file->bytes);
}

// Returns true when error is empty. Otherwise it prints the error against path, adding "linha N"
// only when line is positive, and returns false.
bool Readable(const std::string& path, const std::string& error, int line) {
  if (error.empty()) return true;
  if (line > 0) {
    std::fprintf(stderr, "quorvela-dados compara: %s, linha %d: %s\n", path.c_str(), line, error.c_str());
  } else {
    std::fprintf(stderr, "quorvela-dados compara: %s: %s\n", path.c_str(), error.c_str());
  }
  return false;
}

}  // namespace

int CmdCompara(Args args) {
  if (const std::optional<int> exit = CheckUsage(args, 2, kHelp)) return *exit;
  // Even after CheckUsage has accepted the arguments, an empty new path is still refused as a
  // usage error, with the help printed.
  if (args[1].empty()) {
    std::fputs(kHelp, stderr);
    return kExitUsage;
  }
  const std::string oldPath(args[0]);
  const std::string newPath(args[1]);
  // The old text is read first; if it fails, the new file is never opened.
  const std::optional<std::string> oldText = ReadLawText(oldPath);
  if (!oldText) return kExitUnusable;
  const std::optional<std::string> newText = ReadLawText(newPath);
  if (!newText) return kExitUnusable;

  const datasets::LawComparison comparison = datasets::CompareLawTexts(*oldText, *newText);
  // The || stops at the first error, so an error in the old text is reported alone and the new
  // text's error, if any, goes unprinted.
  if (!Readable(oldPath, comparison.oldError, comparison.oldErrorLine) ||
      !Readable(newPath, comparison.newError, comparison.newErrorLine)) {
    return kExitUnusable;
  }
  if (comparison.oldTitle != comparison.newTitle) {
    std::fprintf(stderr, "quorvela-dados compara: aviso: os títulos diferem: \"%s\" e \"%s\"\n",
                 comparison.oldTitle.c_str(), comparison.newTitle.c_str());
  }
  std::string lines;
  // Counts are indexed by the numeric value of change.kind. The summary below reads indices 0 to 3
  // as incluído, alterado, revogado and removido, so ChangeKind's values must keep that order.
  std::array<std::size_t, 4> counts{};
  for (const datasets::ArticleChange& change : comparison.changes) {
    lines += datasets::ChangeLine(change);
    lines += '\n';
    ++counts[static_cast<std::size_t>(change.kind)];
  }
  // Change lines are written before the summary; a failed write returns its status and no summary
  // is printed.
  const int written = WriteOut("compara", lines);
  if (written != kExitOk) return written;
  const std::string summary = datasets::ChangeCount(counts[0], datasets::ChangeKind::kIncluido) + ", " +
                              datasets::ChangeCount(counts[1], datasets::ChangeKind::kAlterado) + ", " +
                              datasets::ChangeCount(counts[2], datasets::ChangeKind::kRevogado) + ", " +
                              datasets::ChangeCount(counts[3], datasets::ChangeKind::kRemovido);
  const std::string articles = std::to_string(comparison.oldArticles) + " no texto antigo, " +
                               std::to_string(comparison.newArticles) + " no novo";
  std::fprintf(stderr, "quorvela-dados compara: %s; artigos: %s\n", summary.c_str(), articles.c_str());
  return kExitOk;
}

}  // namespace qv::tools
