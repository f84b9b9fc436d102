/*
 * Checks the progress window's fixed design and its placement when shown. One test compares the
 * window's title, size, flags, font and hidden state, then its label and progress bar. The other
 * shows a window and checks that its frame is centred on the screen's available area.
 */
#include "status.h"

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QScreen>
#include <QTest>

#include "label.h"

namespace qv::reader {
namespace {

TEST(ProgressWindow, Design) {
  TformStatus window;
  EXPECT_EQ(window.windowTitle(), "Quorvela");
  EXPECT_EQ(window.size(), QSize(313, 49));
  // Equal minimum and maximum sizes mean the user cannot resize the window.
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
  // Nothing that acts: no system menu, no button in the title bar.
  EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(window.font().pointSize(), 8);
  EXPECT_TRUE(window.isHidden());

  EXPECT_EQ(window.Label1->text(), "Procurando palavra. Aguarde...");
  EXPECT_EQ(window.Label1->pos(), QPoint(8, 8));
  EXPECT_TRUE(window.Label1->AutoSize());
  // With AutoSize on, the label's size follows its text, so it must equal its size hint.
  EXPECT_EQ(window.Label1->size(), window.Label1->sizeHint());
  EXPECT_EQ(window.Status->geometry(), QRect(8, 24, 297, 16));
  EXPECT_EQ(window.Status->minimum(), 0);
  EXPECT_EQ(window.Status->maximum(), 100);
  EXPECT_FALSE(window.Status->isTextVisible());
}

TEST(ProgressWindow, ShownCentredOnTheScreen) {
  TformStatus window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QRect screen = window.screen()->availableGeometry();
  // One pixel of tolerance allows for rounding when an odd width or height is halved to find a
  // centre.
  EXPECT_LE(std::abs(window.frameGeometry().center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(window.frameGeometry().center().y() - screen.center().y()), 1);
}

}  // namespace
}  // namespace qv::reader
