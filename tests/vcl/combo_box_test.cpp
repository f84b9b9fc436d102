/*
 * Tests ComboBox on a window that is shown and focused. The OnChange callback records the sender
 * and the current index at each call. The tests check that changes made in code never call it,
 * while a user's key press or a choice from the popup does, even when the chosen item is already
 * current.
 */
#include "combo_box.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QTest>
#include <QWidget>
#include <vector>

namespace qv::vcl {
namespace {

class ComboBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window is the combo's parent and owns it, so the fixture never deletes it.
    combo = new ComboBox(&window);
    combo->OnChange = [this](QObject* sender) {
      senders.push_back(sender);
      // The index is read inside the callback, which shows what is current at the moment of the
      // call.
      indexAtChange.push_back(combo->currentIndex());
    };
    window.show();
    // Key clicks only reach an active window, so the test stops here if activation never happens.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    combo->setFocus();
  }

  QWidget window;
  ComboBox* combo = nullptr;
  std::vector<QObject*> senders;
  std::vector<int> indexAtChange;
};

TEST_F(ComboBoxTest, ChangesByTheProgramNeverRunTheHandler) {
  combo->addItems({"um", "dois", "três"});
  combo->setCurrentIndex(2);
  combo->setCurrentIndex(0);
  combo->clear();
  combo->addItem("quatro");
  EXPECT_TRUE(senders.empty());
}

TEST_F(ComboBoxTest, AUsersChoiceRunsTheHandlerWithTheListAsSender) {
  combo->addItems({"um", "dois", "três"});
  combo->setCurrentIndex(0);
  // With focus and item 0 current, Down moves to item 1 as a user change.
  QTest::keyClick(combo, Qt::Key_Down);
  ASSERT_EQ(senders.size(), 1u);
  EXPECT_EQ(senders[0], combo);
  EXPECT_EQ(indexAtChange[0], 1);  // the new item is current when the handler runs
}

TEST_F(ComboBoxTest, ChoosingTheCurrentItemAgainRunsTheHandlerToo) {
  combo->addItems({"um", "dois"});
  combo->setCurrentIndex(1);
  combo->showPopup();
  ASSERT_TRUE(QTest::qWaitFor([this] { return combo->view()->isVisible(); }));
  QTest::keyClick(combo->view(), Qt::Key_Return);  // picks the highlighted item, the current one
  // The handler still runs exactly once, although the index does not change.
  EXPECT_EQ(senders.size(), 1u);
  EXPECT_EQ(combo->currentIndex(), 1);
}

TEST(ComboBox, KeepsItsTagAndOffersNoEditField) {
  ComboBox combo;
  // A new combo's tag starts at 0 until SetTag changes it.
  EXPECT_EQ(combo.Tag(), 0);
  combo.SetTag(31);
  EXPECT_EQ(combo.Tag(), 31);
  EXPECT_FALSE(combo.isEditable());
}

}  // namespace
}  // namespace qv::vcl
