#include "panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace qv::vcl {
namespace {

// Docking in creation order: top and bottom panels take the edges, the client one fills what
// remains, and a bordered, bevelled panel docks its own children inside bevels and border.
TEST(Panel, DocksChildrenToEdgesAndFillsTheRest) {
  Panel window;
  window.SetBevels(Bevel::None, Bevel::None);
  window.resize(300, 200);
  auto* top = new Panel(&window);
  top->resize(300, 50);
  SetAlign(top, Align::Top);
  auto* bottom = new Panel(&window);
  bottom->resize(300, 36);
  SetAlign(bottom, Align::Bottom);
  auto* client = new Panel(&window);
  client->SetBevels(Bevel::Raised, Bevel::Lowered, 1);
  SetAlign(client, Align::Client);
  auto* inner = new Panel(client);
  inner->SetBevels(Bevel::None, Bevel::None);
  inner->SetBorderWidth(3);
  SetAlign(inner, Align::Client);
  auto* content = new QWidget(inner);
  SetAlign(content, Align::Client);

  EXPECT_EQ(top->geometry(), QRect(0, 0, 300, 50));
  EXPECT_EQ(bottom->geometry(), QRect(0, 164, 300, 36));
  EXPECT_EQ(client->geometry(), QRect(0, 50, 300, 114));
  EXPECT_EQ(inner->geometry(), QRect(2, 2, 296, 110));
  EXPECT_EQ(content->geometry(), QRect(3, 3, 290, 104));

  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  top->resize(top->width(), 94);  // a docked panel that grows pushes the client area
  QApplication::processEvents();
  EXPECT_EQ(client->geometry(), QRect(0, 94, 300, 70));
  EXPECT_EQ(content->geometry(), QRect(3, 3, 290, 60));

  window.resize(400, 300);
  QApplication::processEvents();
  EXPECT_EQ(top->geometry(), QRect(0, 0, 400, 94));
  EXPECT_EQ(bottom->geometry(), QRect(0, 264, 400, 36));
  EXPECT_EQ(client->geometry(), QRect(0, 94, 400, 170));
}

TEST(Panel, ATopRightAnchoredControlKeepsItsDistanceToTheRightEdge) {
  QWidget parent;
  parent.resize(633, 36);
  auto* button = new QPushButton(&parent);
  button->setGeometry(552, 7, 75, 21);
  AnchorTopRight(button);
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  parent.resize(700, 36);
  QApplication::processEvents();
  EXPECT_EQ(button->geometry(), QRect(619, 7, 75, 21));
}

// Both side distances kept: the control widens and narrows with its parent, never below nothing.
TEST(Panel, ALeftAndRightAnchoredControlWidensWithItsParent) {
  QWidget parent;
  parent.resize(633, 94);
  auto* list = new QWidget(&parent);
  list->setGeometry(184, 47, 387, 21);
  AnchorLeftAndRight(list);
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  const struct {
    int width;
    QRect expected;
  } cases[] = {{1200, {184, 47, 954, 21}}, {633, {184, 47, 387, 21}}, {200, {184, 47, 0, 21}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    parent.resize(c.width, 94);
    QApplication::processEvents();
    EXPECT_EQ(list->geometry(), c.expected);
  }
}

}  // namespace
}  // namespace qv::vcl
