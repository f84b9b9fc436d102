#include "application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace qv::vcl {
namespace {

// The request to end lets the handler that made it run to its end, and ends the event loop
// at its next turn.
TEST(Terminate, TakesEffectWhenControlIsBackInTheEventLoop) {
  bool handlerFinished = false;
  bool laterTimerRan = false;
  QTimer::singleShot(0, [&] {
    Terminate();
    ProcessMessages();  // work the handler still does after asking
    handlerFinished = true;
  });
  QTimer watchdog;
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
  watchdog.start(5000);
  QTimer::singleShot(3000, [&] { laterTimerRan = true; });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_TRUE(handlerFinished);
  EXPECT_FALSE(laterTimerRan);
}

// Asked before the event loop starts (as at start-up without data), the request ends the loop
// as soon as it runs.
TEST(Terminate, AskedBeforeTheLoopEndsItAtOnce) {
  Terminate();
  QTimer watchdog;
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
  watchdog.start(5000);
  EXPECT_EQ(QApplication::exec(), 0);
}

// Ctrl+C in a terminal, or the desktop logging out, runs the ordinary shutdown instead of killing
// the program on the spot.
TEST(TerminateOnSignals, ATerminationSignalEndsTheEventLoop) {
  TerminateOnSignals();
  QTimer::singleShot(0, [] { std::raise(SIGTERM); });
  QTimer watchdog;
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
  watchdog.start(5000);
  EXPECT_EQ(QApplication::exec(), 0);
}

// Signals that come while the event loop is held up (a long search) fill the pipe to the loop;
// the handler must then neither wait nor change the errno of the code it interrupted.
TEST(TerminateOnSignalsDeathTest, ManySignalsWhileTheLoopIsHeldUpNeitherBlockNorChangeErrno) {
  EXPECT_EXIT(
      {
        ::alarm(10);
        TerminateOnSignals();
        for (int i = 0; i < 100'000; ++i) std::raise(SIGHUP);
        errno = EDOM;
        std::raise(SIGHUP);
        std::_Exit(errno == EDOM ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(ProcessMessages, RunsWhatIsWaiting) {
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  ProcessMessages();
  EXPECT_TRUE(ran);
}

TEST(SetTitle, NamesTheApplication) {
  SetTitle("Quorvela");
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Quorvela");
}

TEST(SetStayOnTop, SwitchesTheStacking) {
  QWidget window;
  SetStayOnTop(&window, true);
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  SetStayOnTop(&window, false);
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

}  // namespace
}  // namespace qv::vcl
