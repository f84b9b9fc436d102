#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands.h"

namespace qv::tools {

// The common start of a subcommand that takes `positional` arguments (a data folder first):
// "--help" prints `help` and ends with kExitOk (kExitUnusable when it cannot be written); a
// wrong count, an empty folder or a folder or base name that looks like an option prints
// `help` on standard error and ends with kExitUsage.
// Nothing when the arguments can be used.
std::optional<int> CheckUsage(Args args, std::size_t positional, const char* help);

// Writes the bytes to standard output and flushes it. kExitOk, or kExitUnusable after telling
// the user on standard error when the output cannot take them (a full disk, a closed pipe).
int WriteOut(std::string_view command, std::string_view bytes);

// Checks that the data folder given to a subcommand exists. Returns kExitOk and the folder
// (ending in '/') in `folder`, or kExitUnusable after telling the user on standard error.
int CheckDataFolder(std::string_view command, std::string_view folderArg, std::string& folder);

// Checks the data folder and base name given to a subcommand that works on one code: the
// folder must exist, the base name must stay inside it and the code's four files must exist.
// Returns kExitOk and the folder (ending in '/') in `folder`, or the exit status after telling
// the user on standard error.
int CheckCodeFolder(std::string_view command, std::string_view folderArg, std::string_view base, std::string& folder);

}  // namespace qv::tools
