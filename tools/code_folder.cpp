/*
 * Holds the shared first steps of the subcommands: the argument and help check, the data-folder
 * and code checks, and writing to standard output. Each step prints its reason on standard error
 * and hands back the exit status for the command, so a command stops at the first step that does
 * not return kExitOk.
 */
#include "code_folder.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "catalogue.h"
#include "commands.h"
#include "os.h"

namespace qv::tools {

int WriteOut(std::string_view command, std::string_view bytes) {
  // Succeeds only when every byte was taken and the flush worked, so a write error surfacing at
  // flush time also counts as failure.
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0) return kExitOk;
  // Appended, not concatenated: GCC 12 at -O3 warns falsely about " " + std::string.
  std::string name;
  // An empty command, as for help text, leaves the message as "quorvela-dados: ..." with no
  // command name.
  if (!command.empty()) name.append(" ").append(command);
  std::fprintf(stderr, "quorvela-dados%s: falha ao escrever na saída padrão\n", name.c_str());
  return kExitUnusable;
}

std::optional<int> CheckUsage(Args args, std::size_t positional, const char* help) {
  if (AsksForHelp(args)) return WriteOut({}, help);
  bool usable = args.size() == positional && !args.empty() && !args[0].empty();
  // Only the first two positional arguments (folder and base) are refused for a leading '-'; later
  // ones may start with it.
  for (std::size_t i = 0; usable && i < std::min<std::size_t>(positional, 2); ++i) usable = !args[i].starts_with("-");
  if (usable) return std::nullopt;
  std::fputs(help, stderr);
  return kExitUsage;
}

int CheckDataFolder(std::string_view command, std::string_view folderArg, std::string& folder) {
  folder.assign(folderArg);
  if (platform::os::KindOf(folder) != platform::os::EntryKind::kFolder) {
    std::fprintf(stderr, "quorvela-dados %s: a pasta de dados %s não existe\n", std::string(command).c_str(),
                 folder.c_str());
    return kExitUnusable;
  }
  folder = platform::os::AsFolder(std::move(folder));
  return kExitOk;
}

int CheckCodeFolder(std::string_view command, std::string_view folderArg, std::string_view base, std::string& folder) {
  const std::string name(command);
  if (const int status = CheckDataFolder(command, folderArg, folder); status != kExitOk) return status;
  const std::string baseName(base);
  if (!datasets::IsSafeBaseName(baseName)) {
    std::fprintf(stderr, "quorvela-dados %s: nome-base inválido: %s\n", name.c_str(), baseName.c_str());
    return kExitUnusable;
  }
  // The returned text is printed right after the base name to name the missing file; an empty
  // result means none is missing.
  const std::string missing = datasets::MissingCodeFile(folder, baseName);
  if (!missing.empty()) {
    std::fprintf(stderr, "quorvela-dados %s: o código %s não pode ser usado: falta o arquivo %s%s\n", name.c_str(),
                 baseName.c_str(), baseName.c_str(), missing.c_str());
    return kExitUnusable;
  }
  return kExitOk;
}

}  // namespace qv::tools
