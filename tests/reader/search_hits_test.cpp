/*
 * Tests where the reader puts a found word in a long topic. After a search the view scrolls so the
 * first hit shows with a line of context above it. F3 and Shift+F3 step between hits, whether the
 * focus is on the view or on the list of found topics. Back in the tree the hits are cleared and
 * the view stays at its top. The fixture writes a two-topic code to a temporary app folder and
 * shows the main window, and the helpers turn a hit's character position into its drawn rectangle
 * to judge whether it is in sight.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <memory>
#include <string>

#include "combo_box.h"
#include "find_dialog.h"
#include "main_probe.h"
#include "main_window.h"
#include "reader_fixture.h"
#include "rich_edit.h"
#include "status.h"
#include "temp_dir.h"

namespace qv::reader {
namespace {

using test_data::Choose;
using test_data::Code;

// Topic 1: 120 short paragraphs, "habeas" in paragraphs 80 and 110 (the second after a line
// break inside its paragraph), far below the first screen. Topic 2: a hit on its first line.
Code LongCode() {
  Code code;
  code.displayName = "Longo";
  code.baseName = "longo";
  code.index = "1=Art. 1\r\n2=Art. 2\r\n";
  std::string body;
  std::string search;
  for (int n = 1; n <= 120; ++n) {
    std::string line = "Par\\'e1grafo " + std::to_string(n);
    if (n == 80) line += " do habeas corpus";
    // The RTF line break splits paragraph 110, and the view counts it as one character, so the
    // second hit must be located past it.
    if (n == 110) line += "\\line e do HABEAS data";
    body += "\\pard " + line + "\\par\r\n";
    search += "linha " + std::to_string(n) + (n == 80 || n == 110 ? " habeas" : "") + "\r\n";
  }
  // Topic 2's body begins with the word, so its only hit sits at position 0, which the first-line
  // test relies on.
  code.data = "[1\r\n" + body + "[2\r\n\\pard habeas no in\\'edcio\\par\r\n";
  code.search = "[1\r\n" + search +
                "[2\r\nhabeas no in\xED"
                "cio\r\n";
  return code;
}

class SearchHitsTest : public test::ReaderFixture {
 protected:
  void SetUp() override {
    ReaderFixture::SetUp();
    const Code code = LongCode();
    test_data::WriteCodes(app, {code});
    ShowReader(std::make_unique<TformLeis>(app.Path(), temp.Path(), test_data::CatalogueOf({code})));
  }

  void Search(const QString& word) {
    // The dialog is opened only when hidden, because pressing the button while the dialog is open
    // and no search has run reopens the code instead.
    if (!window->FindDialog->isVisible()) window->buttonProcurar->click();
    window->FindDialog->SetFindText(word);
    window->FindDialog->FindButton()->click();
  }

  // Where hit `index` is drawn, in the view's viewport.
  QRect HitPlace(int index) const {
    QTextCursor cursor(window->Texto->document());
    // at() throws for an index with no hit, which fails the test instead of reading past the
    // vector.
    cursor.setPosition(window->HitPositions().at(static_cast<std::size_t>(index)));
    // cursorRect is in viewport coordinates, so InSight can compare it directly with the
    // viewport's rectangle.
    return window->Texto->cursorRect(cursor);
  }
  // contains() needs the whole caret rectangle inside, so a hit cut off at an edge counts as out
  // of sight.
  bool InSight(int index) const { return window->Texto->viewport()->rect().contains(HitPlace(index)); }
  // The view's text at hit `index`, six characters of it.
  QString TextAt(int index) const {
    QTextCursor cursor(window->Texto->document());
    cursor.setPosition(window->HitPositions().at(static_cast<std::size_t>(index)));
    // Six characters is the length of "habeas"; KeepAnchor makes them the selection, and fewer
    // come back if the document ends first.
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 6);
    return cursor.selectedText();
  }
  int Scrolled() const { return window->Texto->verticalScrollBar()->value(); }

  test::TempDir app;
};

TEST_F(SearchHitsTest, TheTreeOpensATopicAtItsTop) {
  EXPECT_EQ(Scrolled(), 0);
  // Without a topic taller than the view, every scroll check below would pass trivially at 0.
  EXPECT_GT(window->Texto->verticalScrollBar()->maximum(), 0);  // the topic is longer than the view
  EXPECT_TRUE(window->HitPositions().empty());
}

TEST_F(SearchHitsTest, AFoundTopicOpensWithItsFirstHitInSightWithContextAbove) {
  Search(QStringLiteral("habeas"));
  ASSERT_TRUE(window->SearchMode());
  ASSERT_EQ(window->HitPositions().size(), 2u);
  EXPECT_EQ(TextAt(0), "habeas");
  EXPECT_EQ(TextAt(1), "HABEAS");  // past a line break, which the view counts once
  EXPECT_EQ(window->CurrentHit(), 0);
  EXPECT_GT(Scrolled(), 0);
  EXPECT_TRUE(InSight(0));
  // A top below one line height means at least one line of text above the hit is visible.
  EXPECT_GT(HitPlace(0).top(), HitPlace(0).height());  // a line of what comes before shows too
  EXPECT_FALSE(InSight(1));
}

TEST_F(SearchHitsTest, F3AndShiftF3MoveBetweenTheHits) {
  Search(QStringLiteral("habeas"));
  ASSERT_EQ(window->HitPositions().size(), 2u);
  window->Texto->setFocus();

  QTest::keyClick(window->Texto, Qt::Key_F3);
  EXPECT_EQ(window->CurrentHit(), 1);
  EXPECT_TRUE(InSight(1));
  EXPECT_FALSE(InSight(0));

  // F3 on the last hit does not wrap around to the first.
  QTest::keyClick(window->Texto, Qt::Key_F3);  // the last hit stays
  EXPECT_EQ(window->CurrentHit(), 1);
  EXPECT_TRUE(InSight(1));

  QTest::keyClick(window->Texto, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(window->CurrentHit(), 0);
  EXPECT_TRUE(InSight(0));
  EXPECT_FALSE(InSight(1));
}

TEST_F(SearchHitsTest, F3WorksWithTheFocusOnTheListOfFoundTopicsToo) {
  Search(QStringLiteral("habeas"));
  ASSERT_EQ(window->HitPositions().size(), 2u);
  window->TopicCombos()[0]->setFocus();

  QTest::keyClick(window->TopicCombos()[0], Qt::Key_F3);
  EXPECT_EQ(window->CurrentHit(), 1);
  EXPECT_TRUE(InSight(1));
  EXPECT_EQ(window->TopicCombos()[0]->currentIndex(), 0);  // the list keeps its topic
}

TEST_F(SearchHitsTest, AHitOnTheFirstLineLeavesTheViewAtTheTop) {
  Search(QStringLiteral("habeas"));
  Choose(window->TopicCombos()[0], 1);
  ASSERT_EQ(window->HitPositions().size(), 1u);
  EXPECT_EQ(window->HitPositions()[0], 0);
  EXPECT_EQ(Scrolled(), 0);
  EXPECT_TRUE(InSight(0));
}

TEST_F(SearchHitsTest, BackInTheTreeTheViewIsAtTheTopAndF3DoesNothing) {
  Search(QStringLiteral("habeas"));
  window->buttonProcurar->click();  // "Exibir todos os tópicos"
  ASSERT_FALSE(window->SearchMode());
  EXPECT_TRUE(window->HitPositions().empty());
  EXPECT_EQ(Scrolled(), 0);
  QTest::keyClick(window->Texto, Qt::Key_F3);
  EXPECT_EQ(Scrolled(), 0);
}

}  // namespace
}  // namespace qv::reader
