#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qv::reader {

// Where the reader looks for its codes, first match wins:
//   1. the folder given with --dados on the command line;
//   2. the folder named by the environment variable QUORVELA_DADOS;
//   3. `personal`, the person's own copy of the library that an update made (AppDataLocation +
//      "dados/"), when it holds a catalogue;
//   4. appDir + "dados/", beside the program (a build folder, a copied folder);
//   5. appDir + "../share/quorvela/dados/", where an installation puts the bundled codes.
// A folder given by the person is taken as it is, whether it exists or not (a missing one ends
// in the usual "no data" message); without one, the installed folder is taken only when there is
// none beside the program. `appDir` ends in '/'; so does the result.
std::string ChooseDataFolder(const std::string& appDir, const std::optional<std::string>& commandLine,
                             const std::optional<std::string>& environment, const std::string& personal = {});

// The library that comes with the program, where the person gave no folder: appDir + "dados/"
// when it is a folder, else the installed one (steps 4 and 5 above).
std::string BundledDataFolder(const std::string& appDir);

// The installed data folder of a program folder, without "..": "/usr/bin/" gives
// "/usr/share/quorvela/dados/".
std::string InstalledDataFolder(const std::string& appDir);

// What the reader's command line asks for. Options of the window system (taken out by
// QApplication before this sees them) are not its business.
struct CommandLine {
  bool help = false;
  bool version = false;
  std::optional<std::string> dados;  // --dados PASTA or --dados=PASTA
  std::string error;                 // a usage error, in Portuguese; empty when none
};
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);  // without the program's name

// The text of quorvela --help.
std::string UsageText();

}  // namespace qv::reader
