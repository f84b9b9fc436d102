/*
 * Chooses the folder the reader reads its codes from, and parses the command line that may name
 * it. ChooseDataFolder takes the first non-empty source among the command line, the environment,
 * and a personal copy that holds Codigos.ini. Otherwise it falls back on BundledDataFolder, which
 * prefers dados/ beside the program over the installed share folder. ParseCommandLine yields the
 * first of those sources.
 */
#include "data_folder.h"

#include "os.h"

namespace qv::reader {

namespace {

std::string WithSlash(std::string folder) { return platform::os::AsFolder(std::move(folder)); }

bool IsFolder(const std::string& path) { return platform::os::KindOf(path) == platform::os::EntryKind::kFolder; }

}  // namespace

// Trace: "/usr/bin/" loses its trailing separators to "/usr/bin", then its last component to
// "/usr/", giving "/usr/share/quorvela/dados/".
std::string InstalledDataFolder(const std::string& appDir) {
  // The program lies in bin/ of its prefix; the data in share/ beside it.
  std::string prefix = appDir;
  while (!prefix.empty() && platform::os::IsPathSeparator(prefix.back())) prefix.pop_back();
  // An appDir made only of separators, such as "/", is emptied by the first loop; the result is
  // then built on appDir itself: "/share/quorvela/dados/".
  if (prefix.empty()) return appDir + "share/quorvela/dados/";
  while (!prefix.empty() && !platform::os::IsPathSeparator(prefix.back())) prefix.pop_back();
  return prefix + "share/quorvela/dados/";
}

std::string ChooseDataFolder(const std::string& appDir, const std::optional<std::string>& commandLine,
                             const std::optional<std::string>& environment, const std::string& personal) {
  // An empty value counts as not given and falls through to the next source.
  if (commandLine && !commandLine->empty()) return WithSlash(*commandLine);
  if (environment && !environment->empty()) return WithSlash(*environment);
  // The personal folder is taken only when Codigos.ini in it is a regular file.
  if (!personal.empty() &&
      platform::os::KindOf(WithSlash(personal) + "Codigos.ini") == platform::os::EntryKind::kRegularFile) {
    return WithSlash(personal);
  }
  return BundledDataFolder(appDir);
}

std::string BundledDataFolder(const std::string& appDir) {
  const std::string beside = appDir + "dados/";
  if (IsFolder(beside)) return beside;
  const std::string installed = InstalledDataFolder(appDir);
  if (IsFolder(installed)) return installed;
  // When neither folder exists, the path beside the program is returned anyway.
  return beside;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  const std::string dadosEquals = "--dados=";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      result.help = true;
    } else if (argument == "--version") {
      result.version = true;
    } else if (argument == "--dados") {
      // "--dados" as the last argument has no folder after it.
      if (i + 1 == arguments.size()) {
        result.error = "a opção --dados precisa de uma pasta";
        return result;
      }
      // ++i consumes the folder so it is not parsed as an option; a later --dados replaces an
      // earlier one.
      result.dados = arguments[++i];
    } else if (argument.starts_with(dadosEquals)) {
      result.dados = argument.substr(dadosEquals.size());
    } else {
      result.error = "argumento desconhecido: " + argument;
      return result;
    }
    // Checked after each argument, this catches "--dados=" and an empty folder given after
    // --dados. The error returns at once, with the flags read so far still set.
    if (result.dados && result.dados->empty()) {
      result.error = "a opção --dados precisa de uma pasta";
      return result;
    }
  }
  return result;
}

std::string UsageText() {
  return "Uso: quorvela [--dados PASTA]\n"
         "Leitor de códigos e leis brasileiros.\n"
         "\n"
         "  --dados PASTA  lê os códigos da PASTA indicada\n"
         "  --help         mostra esta ajuda e termina\n"
         "  --version      mostra a versão e termina\n"
         "\n"
         "A pasta de dados é a primeira destas: a de --dados; a da variável de ambiente\n"
         "QUORVELA_DADOS; a cópia pessoal da biblioteca (~/.local/share/quorvela/dados/ no\n"
         "Linux), que a primeira atualização (F5) faz quando a pasta do programa não pode ser\n"
         "gravada; a pasta dados/ ao lado do programa; a pasta ../share/quorvela/dados/ a\n"
         "partir da pasta do programa, onde a instalação põe os códigos que o acompanham.\n"
         "\n"
         "A variável QUORVELA_ESPELHO busca as páginas das leis sob outra raiz (uma cópia local\n"
         "do site) ao atualizar a biblioteca ou adicionar uma lei.\n"
         "\n"
         "Saída: 0 ao fechar a janela; 1 sem tela gráfica; 2 em erro de uso.\n";
}

}  // namespace qv::reader
