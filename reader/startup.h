#pragma once

#include <string>

#include "main.h"

namespace qv::reader {

struct StartUpOptions {
  std::string appDir = ProgramDir();  // ends in '/'
  std::string tempDir;                // the private temporary folder, ending in '/'
  std::string dataDir;                // the data folder, ending in '/'; empty for appDir + "dados/"
  CatalogueLoader loadCatalogue = &datasets::LoadCatalogueFromFolder;
  SettingsOpener openSettings;  // where the reading place is kept; none keeps nothing
};

// The program's run inside an existing QApplication: shows the splash, builds the three
// windows, runs the event loop until the main window is closed, then destroys the windows.
// Returns the event loop's exit status.
int RunQuorvela(const StartUpOptions& options);

}  // namespace qv::reader
