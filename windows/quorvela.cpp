/*
 * Program entry point: checks for a graphical display, builds the Qt application, sets up signal
 * handling and a private temp directory, then runs Quorvela.
 */
#include <QApplication>
#include <cstdio>

#include "platform/files.h"
#include "vcl/application.h"
#include "windows/startup.h"

int main(int argc, char** argv) {
  // Checked before QApplication is created, so a missing display ends with this message on stderr
  // and exit code 1.
  if (!qv::vcl::DisplayAvailable()) {
    std::fputs("Quorvela precisa de uma tela gráfica: nem DISPLAY nem WAYLAND_DISPLAY está definido.\n", stderr);
    return 1;
  }
  QApplication app(argc, argv);
  qv::vcl::TerminateOnSignals();
  const qv::platform::PrivateTempDir tempDir;  // removed with its content when the program ends
  qv::windows::StartUpOptions options;
  // Only the path is passed on, and tempDir stays alive until RunQuorvela returns.
  options.tempDir = tempDir.Path();
  return qv::windows::RunQuorvela(options);
}
