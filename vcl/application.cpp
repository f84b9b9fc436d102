/*
 * Wraps the Qt application services the windows use: title, Qt translations, event pumping, a
 * queued quit, a window-system check and window placement. On Unix, TerminateOnSignals routes
 * SIGINT, SIGTERM and SIGHUP through a socket pair into the event loop, where the ordinary queued
 * quit runs.
 */
#include "application.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMetaObject>
#include <QScreen>
#include <QSocketNotifier>
#include <QTranslator>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace qv::vcl {

void SetTitle(const QString& title) { QGuiApplication::setApplicationDisplayName(title); }

QTranslator* InstallQtTranslations() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return nullptr;
  // Parented to the application so it lives as long as the application does; on failure it is
  // deleted here and null is returned.
  auto* translator = new QTranslator(app);
  if (!translator->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return nullptr;
  }
  return translator;
}

void ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void Terminate() {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
  }
}

#ifdef Q_OS_UNIX
namespace {

// The two ends of the socket pair, -1 until set up: the signal handler writes to the first end and
// the event loop reads the second.
int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: the event loop reads the byte and does the rest. The write
// never waits (a full pipe already holds the request), and the interrupted code keeps its errno.
void OnSignal(int) {
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
  errno = savedErrno;
}

}  // namespace

void TerminateOnSignals() {
  // A second call does nothing. If socketpair fails, no handler is installed and the signals keep
  // their default action.
  if (signalPipe[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
    return;
  }
  auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char byte;
    // Drains one byte per activation; each byte read asks again to end, which only queues another
    // quit.
    [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
    Terminate();
  });
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART makes system calls interrupted by these signals resume instead of failing with
  // EINTR.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}
#else
void TerminateOnSignals() {}
#endif

bool DisplayAvailable() {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
  return true;
#endif
}

void CentreOnScreen(QWidget* window) {
  QScreen* screen = window->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QSize outer = window->frameGeometry().size();
  // Centres the frame in the available area: an area starting at x 0 and 1920 wide with an outer
  // width of 800 gives x 560.
  window->move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

void SetStayOnTop(QWidget* window, bool onTop) { window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop); }

}  // namespace qv::vcl
