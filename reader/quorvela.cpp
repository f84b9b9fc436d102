#include <QApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "application.h"
#include "data_folder.h"
#include "files.h"
#include "library_update_window.h"
#include "startup.h"

namespace {

// Help and version are answered at once, even without a screen; anything else the command line
// says is read once QApplication has taken out the window system's own options.
std::optional<int> Answer(const qv::reader::CommandLine& command) {
  if (command.help) {
    std::fputs(qv::reader::UsageText().c_str(), stdout);
    return 0;
  }
  if (command.version) {
    std::puts("quorvela " QV_VERSION);
    return 0;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = Answer(qv::reader::ParseCommandLine({argv + 1, argv + argc}))) return *answered;
  if (!qv::vcl::DisplayAvailable()) {
    std::fputs("Quorvela precisa de uma tela gráfica: nem DISPLAY nem WAYLAND_DISPLAY está definido.\n", stderr);
    return 1;
  }
  QApplication app(argc, argv);
  qv::vcl::InstallQtTranslations();  // without them Qt's own words stay in English
  std::vector<std::string> arguments;
  for (const QString& argument : QCoreApplication::arguments().mid(1)) {
    arguments.push_back(QFile::encodeName(argument).toStdString());
  }
  const qv::reader::CommandLine command = qv::reader::ParseCommandLine(arguments);
  if (!command.error.empty()) {
    std::fprintf(stderr, "quorvela: %s\nExperimente quorvela --help.\n", command.error.c_str());
    return 2;
  }
  if (const auto answered = Answer(command)) return *answered;

  qv::vcl::TerminateOnSignals();
  const qv::platform::PrivateTempDir tempDir;  // removed with its content when the program ends
  qv::reader::StartUpOptions options;
  options.tempDir = tempDir.Path();
  options.openSettings = &qv::reader::UserSettings;
  const char* environment = std::getenv("QUORVELA_DADOS");
  const std::string personal = qv::reader::PersonalDataFolder();
  options.dataDir = qv::reader::ChooseDataFolder(
      options.appDir, command.dados, environment != nullptr ? std::optional<std::string>(environment) : std::nullopt,
      personal);
  if (!personal.empty() && options.dataDir == personal) {
    options.libraryDir = qv::reader::BundledDataFolder(options.appDir);
  }
  return qv::reader::RunQuorvela(options);
}
