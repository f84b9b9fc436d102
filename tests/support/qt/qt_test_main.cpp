#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

// Widget tests run inside one QApplication, on Qt's offscreen platform unless told otherwise.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Settings and other per-person files (the notes database among them) go to Qt's test
  // folders under a home of this process's own: ctest runs the cases of one program in several
  // processes at once, and a database shared between them would open read-only in all but one.
  QTemporaryDir home;
  if (home.isValid()) qputenv("HOME", home.path().toUtf8());
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
