#pragma once

#include <string>

#include "main_window.h"

namespace qv::reader {

struct StartUpOptions {
  std::string appDir = platform::os::ProgramFolder();  // ends in '/'
  std::string tempDir;                                 // the private temporary folder, ending in '/'
  std::string dataDir;                                 // the data folder, ending in '/'; empty for appDir + "dados/"
  CatalogueLoader loadCatalogue = &datasets::LoadCatalogueFromFolder;
  SettingsOpener openSettings;  // where the reading place is kept; none keeps nothing
  // The library that came with the program, when dataDir is the person's copy of it: its laws
  // newer than the copy's are built into the copy at start. Empty for none.
  std::string libraryDir;
};

// The program's run inside an existing QApplication: shows the splash (later the credits
// window), builds the main window and the progress window, runs the event loop until the main
// window is closed, then destroys them; the main window's own dialogs go with it.
// Returns the event loop's exit status.
int RunQuorvela(const StartUpOptions& options);

}  // namespace qv::reader
