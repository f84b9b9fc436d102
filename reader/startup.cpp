#include "startup.h"

#include <QApplication>
#include <QIcon>

#include "application.h"
#include "creditos.h"
#include "design.h"
#include "library_update_window.h"
#include "status.h"

namespace qv::reader {

int RunQuorvela(const StartUpOptions& options) {
  // Only the main window ends the program (see TformLeis::closeEvent), not the last window.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  QIcon icon(LoadAsset(QStringLiteral("quorvela.png"), 1.0));
  icon.addPixmap(LoadAsset(QStringLiteral("quorvela.png"), 2.0));
  QApplication::setWindowIcon(icon);
  QGuiApplication::setDesktopFileName(QStringLiteral("quorvela"));

  formCreditos = new TformCreditos();
  vcl::SetStayOnTop(formCreditos, true);
  formCreditos->show();
  vcl::ProcessMessages();  // the splash is painted before the long steps that follow
  vcl::SetTitle(QStringLiteral("Quorvela"));

  formLeis = new TformLeis(options.appDir, options.tempDir, options.loadCatalogue, options.dataDir);
  formLeis->OpenSettings = options.openSettings;
  formStatus = new TformStatus();

  formLeis->show();  // its first activation hands the splash over and opens the first code
  if (!options.libraryDir.empty()) formLeis->Library().StartRefresh(options.libraryDir);
  const int status = QApplication::exec();

  // The application object frees its windows, the last created first; the main window's
  // destruction frees the credits window.
  delete formStatus;
  formStatus = nullptr;
  delete formLeis;
  formLeis = nullptr;
  return status;
}

}  // namespace qv::reader
