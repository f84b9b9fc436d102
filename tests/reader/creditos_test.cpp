/*
 * Checks the credits dialog: its fixed look, the text and place of each line, the splash state it
 * starts in, and that OK closes it as accepted while it sits centred on the screen.
 */
#include "creditos.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "label.h"

namespace qv::reader {
namespace {

TEST(CreditsWindow, Design) {
  TformCreditos window;
  EXPECT_EQ(window.windowTitle(), "Quorvela");
  EXPECT_EQ(window.size(), QSize(243, 133));
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(window.font().pointSize(), 8);
  EXPECT_EQ(window.parentWidget(), nullptr);
}

TEST(CreditsWindow, LinesAndTheirPlaces) {
  TformCreditos window;
  struct Line {
    vcl::Label* label;
    const char* text;
    int top;
    bool bold;
  };
  const Line lines[] = {
      {window.Label1, "Programação:", 55, true},
      {window.Label2, "Equipe Quorvela", 73, false},
      {window.Label3, "Desenvolvedores do Quorvela", 87, false},
      {window.labelCarrega, "Aguarde. Carregando dados...", 109, true},
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.text);
    EXPECT_EQ(line.label->text(), QString::fromUtf8(line.text));
    // Every label spans the full 243-pixel width at height 13, so centring comes from alignment
    // alone; only the top and the boldness differ.
    EXPECT_EQ(line.label->geometry(), QRect(0, line.top, 243, 13));
    EXPECT_TRUE(line.label->alignment().testFlag(Qt::AlignHCenter));
    EXPECT_FALSE(line.label->AutoSize());
    EXPECT_EQ(line.label->font().bold(), line.bold);
  }
  EXPECT_EQ(window.imageLogo->geometry(), QRect(13, 7, 221, 43));
  EXPECT_EQ(window.imageLogo->pixmap().size(), QSize(221, 43));
  EXPECT_EQ(window.buttonOK->text(), "OK");
  EXPECT_EQ(window.buttonOK->geometry(), QRect(85, 107, 75, 23));
  // Splash role at creation: the loading line shows, the button does not.
  EXPECT_TRUE(window.buttonOK->isHidden());
  EXPECT_FALSE(window.labelCarrega->isHidden());
}

TEST(CreditsWindow, OkClosesTheDialogWithResultOkAndItIsCentredOnTheScreen) {
  TformCreditos window;
  // The button starts hidden, so it is shown first to make the dialog behave as a dialog.
  window.buttonOK->show();
  QRect shownAt;
  // Runs once exec's event loop is running. It waits for the window to be exposed, records where
  // the window was placed, then clicks OK, which makes exec return Accepted. If the window is
  // never exposed, shownAt stays an empty rectangle.
  QTimer::singleShot(0, [&] {
    if (QTest::qWaitForWindowExposed(&window)) shownAt = window.frameGeometry();
    window.buttonOK->click();
  });
  EXPECT_EQ(window.exec(), QDialog::Accepted);
  const QRect screen = window.screen()->availableGeometry();
  // One pixel of slack allows for the integer rounding of each centre.
  EXPECT_LE(std::abs(shownAt.center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(shownAt.center().y() - screen.center().y()), 1);
}

}  // namespace
}  // namespace qv::reader
