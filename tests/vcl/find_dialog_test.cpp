/*
 * Tests TFindDialog, a modeless find dialog with Portuguese text, owned by a widget that is shown.
 * The fixture wires OnFind to record FindText at each call and OnCancel to count cancels, and both
 * check that the dialog is the sender. Tests open the dialog with Execute and type with QTest.
 * They then check which user actions find, cancel or only close, and how the text is kept, limited
 * and converted to Windows-1252. They also check where options added by AddOption are placed.
 */
#include "find_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

namespace qv::vcl {
namespace {

class FindDialogTest : public testing::Test {
 protected:
  // `owner` is declared before `dialog`, so it is built before the dialog that is created as its
  // child here.
  FindDialogTest() : dialog(new TFindDialog(&owner)) {
    owner.resize(400, 300);
    owner.show();
    dialog->OnFind = [this](QObject* sender) {
      EXPECT_EQ(sender, dialog);
      found.push_back(dialog->FindText());
    };
    dialog->OnCancel = [this](QObject* sender) {
      EXPECT_EQ(sender, dialog);
      ++cancels;
    };
  }

  void OpenAndType(const QString& text) {
    // Execute must report success, and keys are sent only once the window is exposed.
    ASSERT_TRUE(dialog->Execute());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::keyClicks(dialog->Field(), text);
  }

  QWidget owner;
  TFindDialog* dialog;  // owned by `owner`
  std::vector<QString> found;
  int cancels = 0;
};

TEST_F(FindDialogTest, PortugueseAndOnlyTheTextField) {
  EXPECT_EQ(dialog->windowTitle(), "Localizar");
  EXPECT_EQ(dialog->parentWidget(), &owner);
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->FindButton()->text(), QString::fromUtf8("&Localizar próxima"));
  EXPECT_TRUE(dialog->FindButton()->isDefault());
  EXPECT_EQ(dialog->CancelButton()->text(), "Cancelar");
  const auto labels = dialog->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels.front()->text(), "Localizar:");
  EXPECT_EQ(dialog->findChildren<QLineEdit*>().size(), 1);
  // The two buttons and the box that widens the search to every code, off at first.
  EXPECT_EQ(dialog->findChildren<QAbstractButton*>().size(), 3);
  EXPECT_EQ(dialog->AllCodesBox()->text(), QString::fromUtf8("Procurar em &todos os códigos"));
  EXPECT_FALSE(dialog->AllCodes());
}

TEST_F(FindDialogTest, EnterInTheFieldFinds) {
  OpenAndType("lei");
  // Enter in the field runs OnFind once and leaves the dialog open; clicking the button then runs
  // it again.
  QTest::keyClick(dialog->Field(), Qt::Key_Return);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], "lei");
  EXPECT_TRUE(dialog->isVisible());
  QTest::mouseClick(dialog->FindButton(), Qt::LeftButton);
  EXPECT_EQ(found.size(), 2u);
  EXPECT_EQ(cancels, 0);
}

TEST_F(FindDialogTest, NothingToFindInAnEmptyField) {
  OpenAndType("");
  // An empty field disables the find button, and Enter then finds nothing; one typed letter
  // enables it again.
  EXPECT_FALSE(dialog->FindButton()->isEnabled());
  QTest::keyClick(dialog->Field(), Qt::Key_Return);
  EXPECT_TRUE(found.empty());
  QTest::keyClicks(dialog->Field(), "a");
  EXPECT_TRUE(dialog->FindButton()->isEnabled());
}

TEST_F(FindDialogTest, EveryWayOfClosingByTheUserCancelsAndKeepsTheText) {
  struct Way {
    const char* name;
    void (*close)(TFindDialog*);
  };
  const Way ways[] = {
      {"cancel button", [](TFindDialog* d) { QTest::mouseClick(d->CancelButton(), Qt::LeftButton); }},
      {"Esc", [](TFindDialog* d) { QTest::keyClick(d->Field(), Qt::Key_Escape); }},
      {"close box", [](TFindDialog* d) { d->close(); }},
  };
  // A running count, since each way of closing must add exactly one cancel.
  int expected = 0;
  for (const Way& way : ways) {
    OpenAndType("");
    // The text is set from code after opening, so closing must keep text that was never typed.
    dialog->SetFindText(QString::fromUtf8("Código"));
    way.close(dialog);
    EXPECT_FALSE(dialog->isVisible()) << way.name;
    EXPECT_EQ(cancels, ++expected) << way.name;
    EXPECT_EQ(dialog->FindText(), QString::fromUtf8("Código")) << way.name;
  }
  EXPECT_TRUE(found.empty());

  // Opening again shows the last word, selected so that typing replaces it.
  ASSERT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->Field()->text(), QString::fromUtf8("Código"));
  EXPECT_EQ(dialog->Field()->selectedText(), QString::fromUtf8("Código"));
}

TEST_F(FindDialogTest, ClosedByTheProgramIsNoCancel) {
  OpenAndType("lei");
  // Finding now closes the dialog from code, and that must count as no cancel and keep the text.
  dialog->OnFind = [this](QObject*) { dialog->CloseDialog(); };
  QTest::keyClick(dialog->Field(), Qt::Key_Return);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(cancels, 0);
  EXPECT_EQ(dialog->FindText(), "lei");
  dialog->CloseDialog();  // already closed: nothing happens
  EXPECT_EQ(cancels, 0);
}

TEST_F(FindDialogTest, ExecuteOnAnOpenDialogBringsItToTheFront) {
  ASSERT_TRUE(dialog->Execute());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  QTest::keyClicks(dialog->Field(), "art");
  // The owner is made active, so that the second Execute has to bring the dialog back to the
  // front.
  owner.activateWindow();
  QApplication::setActiveWindow(&owner);
  ASSERT_EQ(QApplication::activeWindow(), &owner);

  ASSERT_TRUE(dialog->Execute());
  EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
  // Execute on an open dialog makes no second dialog under the owner.
  EXPECT_EQ(owner.findChildren<TFindDialog*>().size(), 1);
  // Still the same opening of the dialog: the text is untouched and not reselected.
  EXPECT_EQ(dialog->FindText(), "art");
  EXPECT_EQ(cancels, 0);
  // Modeless: the owner stays usable.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FindDialogTest, TextHoldsAtMost255Characters) {
  OpenAndType(QString(300, 'x'));
  // Typing stops at kMaxLength, and a 256-character text set from code keeps only its first 255
  // characters.
  EXPECT_EQ(dialog->FindText().size(), TFindDialog::kMaxLength);
  dialog->SetFindText(QString(256, 'y'));
  EXPECT_EQ(dialog->FindText(), QString(255, 'y'));
}

TEST_F(FindDialogTest, FindTextInWindows1252) {
  dialog->SetFindText(QString::fromUtf8("ação € “x” \u0416 \U0001F600"));
  // The two characters that Windows-1252 cannot hold each become one '?', even the one that takes
  // two UTF-16 units.
  EXPECT_EQ(dialog->FindText1252(), "a\xe7\xe3o \x80 \x93x\x94 ? ?");
}

TEST_F(FindDialogTest, OptionsOfTheProgramStackUnderTheBoxOfEveryCode) {
  // Each AddOption call returns a new check box, parented to the dialog and unchecked.
  QCheckBox* first = dialog->AddOption(QStringLiteral("Primeira"));
  QCheckBox* second = dialog->AddOption(QStringLiteral("Segunda"));
  ASSERT_NE(first, second);
  EXPECT_EQ(first->parentWidget(), dialog);
  EXPECT_EQ(first->text(), "Primeira");
  EXPECT_FALSE(first->isChecked());
  EXPECT_FALSE(second->isChecked());
  ASSERT_TRUE(dialog->Execute());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(second->isVisible());
  // The dialog grows to hold them, one under the other.
  EXPECT_GT(first->geometry().top(), dialog->AllCodesBox()->geometry().bottom());
  EXPECT_GT(second->geometry().top(), first->geometry().bottom());
  EXPECT_LE(second->geometry().bottom(), dialog->height());
  // Checking one changes nothing else.
  second->setChecked(true);
  EXPECT_FALSE(first->isChecked());
  EXPECT_FALSE(dialog->AllCodes());
}

}  // namespace
}  // namespace qv::vcl
