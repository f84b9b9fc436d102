#pragma once

#include <string>
#include <string_view>

namespace qv::tools {

// Checks the data folder and base name given to a subcommand that works on one code: the
// folder must exist, the base name must stay inside it and the code's four files must exist.
// Returns kExitOk and the folder (ending in '/') in `folder`, or the exit status after telling
// the user on standard error.
int CheckCodeFolder(std::string_view command, std::string_view folderArg, std::string_view base, std::string& folder);

}  // namespace qv::tools
