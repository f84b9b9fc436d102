// The references of the bundled library's texts as links, on the real main window.

#include "reference_links.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ansi.h"
#include "catalogue.h"
#include "combo_box.h"
#include "find_dialog.h"
#include "main_probe.h"
#include "main_window.h"
#include "reader_fixture.h"
#include "rich_edit.h"

// Failures show the text, not its bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace qv::reader {
namespace {

using Link = ReferenceLinks::Link;
using test_data::Choose;

class ReferenceLinksTest : public test::ReaderFixture {
 protected:
  void SetUp() override {
    ReaderFixture::SetUp();
    if (LoadBundledCodes().empty()) GTEST_SKIP() << "the bundled library is not built";
    ShowReader(BundledReader());
  }

  ReferenceLinks& Links() const { return TformLeisProbe::Links(*window); }
  // The link whose words hold `words`; nullptr when there is none.
  const Link* LinkWith(const QString& words) const {
    for (const Link& link : Links().Links()) {
      if (link.written.contains(words)) return &link;
    }
    return nullptr;
  }
  QString Title() const {
    return QString::fromStdString(platform::Utf8From1252(window->Session().TopicTitle(window->CurrentKey())));
  }
  // A point of the viewport over the middle of one of the link's characters, the view scrolled
  // to it.
  QPoint PointOn(const Link& link) const {
    vcl::TRichEdit* view = window->Texto;
    QTextCursor cursor(view->document());
    cursor.setPosition(link.begin + 2);
    view->setTextCursor(cursor);
    view->ensureCursorVisible();
    const QRect left = view->cursorRect(cursor);
    cursor.setPosition(link.begin + 3);
    const QRect right = view->cursorRect(cursor);
    return QPoint((left.left() + right.left()) / 2, left.center().y());
  }
  void Click(const Link& link) {
    const QPoint at = PointOn(link);
    ASSERT_EQ(Links().LinkAt(at), &link);
    const std::string before = window->CurrentKey();
    const int code = window->CurrentCode();
    QTest::mouseClick(window->Texto->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->CurrentKey() != before || window->CurrentCode() != code; }));
  }
  void Hover(const QPoint& at) {
    QWidget* viewport = window->Texto->viewport();
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
  }
  void AltLeft() { Key(Qt::Key_Left, Qt::AltModifier); }
  QTextCharFormat FormatAt(int position) const {
    window->Texto->Render();
    QTextCursor cursor(window->Texto->document());
    cursor.setPosition(position + 1);  // the format of the character before the cursor
    return cursor.charFormat();
  }
};

TEST_F(ReferenceLinksTest, AClickOpensAnArticleOfTheSameCodeAndAltLeftReturns) {
  OpenArticle("cp", QStringLiteral("57"));
  const std::string art57 = window->CurrentKey();
  const Link* link = LinkWith(QStringLiteral("art. 47 deste Código"));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->written, QStringLiteral("inciso III do art. 47 deste Código"));
  EXPECT_TRUE(FormatAt(link->begin).fontUnderline());
  EXPECT_TRUE(FormatAt(link->end - 1).fontUnderline());
  EXPECT_FALSE(FormatAt(link->end).fontUnderline());
  EXPECT_TRUE(Links().ToolTip(*link).startsWith(
      QStringLiteral("Código Penal, Art. 47 — As penas de interdição temporária de direitos são")))
      << Links().ToolTip(*link).toStdString();

  // Hovering shows the hand and, asked, the tooltip.
  const QPoint at = PointOn(*link);
  Hover(at);
  EXPECT_EQ(window->Texto->viewport()->cursor().shape(), Qt::PointingHandCursor);
  QHelpEvent help(QEvent::ToolTip, at, window->Texto->viewport()->mapToGlobal(at));
  QApplication::sendEvent(window->Texto->viewport(), &help);
  EXPECT_EQ(QToolTip::text(), Links().ToolTip(*link));
  QToolTip::hideText();

  Click(*link);
  EXPECT_EQ(window->CurrentCode(), CodeOf("cp"));
  EXPECT_TRUE(Title().startsWith(QStringLiteral("Art. 47"))) << Title().toStdString();
  EXPECT_NE(window->Texto->viewport()->cursor().shape(), Qt::PointingHandCursor);
  AltLeft();
  EXPECT_EQ(window->CurrentKey(), art57);
}

TEST_F(ReferenceLinksTest, AClickOpensAnArticleOfAnotherCodeAndAltLeftReturns) {
  OpenArticle("cpp", QStringLiteral("555"));
  const std::string art555 = window->CurrentKey();
  const Link* link = LinkWith(QStringLiteral("art. 27 do Código Penal"));
  ASSERT_NE(link, nullptr);
  Click(*link);
  EXPECT_EQ(window->CurrentCode(), CodeOf("cp"));
  EXPECT_EQ(window->comboCodigos->currentIndex(), CodeOf("cp"));
  EXPECT_TRUE(Title().startsWith(QStringLiteral("Art. 27"))) << Title().toStdString();
  AltLeft();
  EXPECT_EQ(window->CurrentCode(), CodeOf("cpp"));
  EXPECT_EQ(window->CurrentKey(), art555);
  // Forward again is the same step.
  QTest::keyClick(window->Texto, Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(window->CurrentCode(), CodeOf("cp"));
  EXPECT_TRUE(Title().startsWith(QStringLiteral("Art. 27"))) << Title().toStdString();
}

// By keyboard: Ctrl+Tab walks the links of the view, Enter follows the one chosen as a click
// does, and Tab still passes to the next control.
TEST_F(ReferenceLinksTest, CtrlTabChoosesALinkAndEnterFollowsIt) {
  OpenArticle("cp", QStringLiteral("57"));
  const std::string art57 = window->CurrentKey();
  const Link* target = LinkWith(QStringLiteral("art. 47 deste Código"));
  ASSERT_NE(target, nullptr);
  std::vector<const Link*> followed;
  for (const Link& link : Links().Links()) {
    if (link.Followed()) followed.push_back(&link);
  }
  window->Texto->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window->Texto->hasFocus(); }));

  // Enter with no link chosen is no command of the links.
  EXPECT_EQ(Links().ChosenLink(), nullptr);
  QTest::keyClick(window->Texto, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(window->CurrentKey(), art57);

  // Backwards from the start comes round to the last link.
  QTest::keyClick(window->Texto, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Links().ChosenLink(), followed.back());
  window->Texto->setTextCursor(QTextCursor(window->Texto->document()));
  // Forwards, each link once in text order, the one chosen selected.
  const Link* chosen = nullptr;
  for (std::size_t step = 0; step < followed.size() && chosen != target; ++step) {
    QTest::keyClick(window->Texto, Qt::Key_Tab, Qt::ControlModifier);
    chosen = Links().ChosenLink();
    ASSERT_EQ(chosen, followed[step]);
    EXPECT_EQ(window->Texto->textCursor().selectedText(), chosen->written);
    EXPECT_TRUE(window->Texto->hasFocus());
  }
  ASSERT_EQ(chosen, target);

  // Tab alone keeps the window's order of controls.
  QTest::keyClick(window->Texto, Qt::Key_Tab);
  EXPECT_FALSE(window->Texto->hasFocus());
  window->Texto->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window->Texto->hasFocus(); }));

  QTest::keyClick(window->Texto, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->CurrentKey() != art57; }));
  EXPECT_EQ(window->CurrentCode(), CodeOf("cp"));
  EXPECT_TRUE(Title().startsWith(QStringLiteral("Art. 47"))) << Title().toStdString();
  EXPECT_EQ(Links().ChosenLink(), nullptr);
  AltLeft();
  EXPECT_EQ(window->CurrentKey(), art57);
  // Forward again is the same step.
  QTest::keyClick(window->Texto, Qt::Key_Right, Qt::AltModifier);
  EXPECT_TRUE(Title().startsWith(QStringLiteral("Art. 47"))) << Title().toStdString();
}

TEST_F(ReferenceLinksTest, AnArticleOfALawOutsideTheLibraryIsPlainTextThatSaysSo) {
  OpenArticle("lgpd", QStringLiteral("52"));
  const Link* link = LinkWith(QStringLiteral("Lei nº 7.347"));
  ASSERT_NE(link, nullptr);
  EXPECT_FALSE(link->Followed());
  EXPECT_FALSE(FormatAt(link->begin + 1).fontUnderline());
  EXPECT_EQ(Links().ToolTip(*link), QStringLiteral("Lei nº 7.347/1985 — não está na biblioteca"));

  const QPoint at = PointOn(*link);
  Hover(at);
  EXPECT_NE(window->Texto->viewport()->cursor().shape(), Qt::PointingHandCursor);
  const std::string shown = window->CurrentKey();
  QTest::mouseClick(window->Texto->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
  EXPECT_EQ(window->CurrentKey(), shown);
}

// A search's green hit over a link stays green and the link stays a link, through a zoom and a
// print; copying with the reference gives the words alone.
TEST_F(ReferenceLinksTest, LinksUnderHitsZoomPrintAndCopy) {
  const int cp = CodeOf("cp");
  ASSERT_GE(cp, 0);
  Choose(window->comboCodigos, cp);
  window->buttonProcurar->click();
  window->FindDialog->SetFindText(QStringLiteral("inciso"));
  window->FindDialog->FindButton()->click();
  ASSERT_TRUE(window->SearchMode());
  vcl::ComboBox* results = window->TopicCombos()[0];
  int entry = -1;
  for (int n = 0; n < results->count() && entry < 0; ++n) {
    const QString title = results->itemText(n);
    if (title == QStringLiteral("Art. 57") || title.startsWith(QStringLiteral("Art. 57 "))) entry = n;
  }
  ASSERT_GE(entry, 0);
  Choose(results, entry);
  window->Texto->Render();
  const Link* link = LinkWith(QStringLiteral("art. 47 deste Código"));
  ASSERT_NE(link, nullptr);
  ASSERT_FALSE(window->HitPositions().empty());
  const int hit = link->begin;  // "inciso" opens the link
  ASSERT_NE(std::find(window->HitPositions().begin(), window->HitPositions().end(), hit), window->HitPositions().end());
  const QTextCharFormat plain = FormatAt(link->end + 2);
  const QTextCharFormat marked = FormatAt(hit);
  EXPECT_TRUE(marked.fontUnderline());
  EXPECT_NE(marked.foreground(), plain.foreground());                     // the hit's own colour
  EXPECT_EQ(FormatAt(link->begin + 8).foreground(), plain.foreground());  // the link keeps the text's

  const double size = marked.fontPointSize();
  window->ZoomIn();
  ASSERT_NE(LinkWith(QStringLiteral("art. 47 deste Código")), nullptr);
  link = LinkWith(QStringLiteral("art. 47 deste Código"));
  EXPECT_GT(FormatAt(hit).fontPointSize(), size);
  EXPECT_TRUE(FormatAt(hit).fontUnderline());
  EXPECT_EQ(FormatAt(hit).foreground(), marked.foreground());
  EXPECT_TRUE(FormatAt(link->end - 1).fontUnderline());

  // The print is made at the normal size and the view comes back at its own, links and all.
  EXPECT_EQ(window->WriteTopicPdf(QString::fromStdString(temp.Path() + "art57.pdf")), QString());
  EXPECT_EQ(window->ZoomPercent(), 110);
  EXPECT_TRUE(FormatAt(link->end - 1).fontUnderline());
  EXPECT_EQ(Links().LinkAt(PointOn(*link)), link);

  QTextCursor selection(window->Texto->document());
  selection.setPosition(link->begin);
  selection.setPosition(link->end, QTextCursor::KeepAnchor);
  window->Texto->setTextCursor(selection);
  window->CopyWithReference();
  EXPECT_EQ(QApplication::clipboard()->text(), link->written + QStringLiteral("\n(Código Penal, ") + Title() + ")");
}

// A topic's references are looked for once: a zoom, a step of the history back to it or its
// search hits show the same text and lay the links kept; hidden notes make another text.
TEST_F(ReferenceLinksTest, EachTopicIsSearchedOnceWhateverShowsItAgain) {
  OpenArticle("cp", QStringLiteral("57"));
  const std::string art57 = window->CurrentKey();
  const int first = Links().Searches();
  auto underlined = [this] {
    const Link* link = LinkWith(QStringLiteral("art. 47 deste Código"));
    return link != nullptr && FormatAt(link->begin).fontUnderline() && FormatAt(link->end - 1).fontUnderline();
  };
  ASSERT_TRUE(underlined());

  window->ZoomIn();
  EXPECT_TRUE(underlined());
  EXPECT_EQ(Links().Searches(), first);

  Click(*LinkWith(QStringLiteral("art. 47 deste Código")));
  window->Texto->Render();
  EXPECT_EQ(Links().Searches(), first + 1);
  AltLeft();
  window->Texto->Render();
  EXPECT_TRUE(underlined());
  Key(Qt::Key_Right, Qt::AltModifier);
  window->Texto->Render();
  AltLeft();
  window->Texto->Render();
  EXPECT_TRUE(underlined());
  EXPECT_EQ(Links().Searches(), first + 1);

  window->SetNotesHidden(true, true);
  window->Texto->Render();
  EXPECT_EQ(Links().Searches(), first + 2);
  window->SetNotesHidden(false, true);
  window->Texto->Render();
  EXPECT_TRUE(underlined());
  EXPECT_EQ(Links().Searches(), first + 2);

  window->buttonProcurar->click();
  window->FindDialog->SetFindText(QStringLiteral("inciso"));
  window->FindDialog->FindButton()->click();
  ASSERT_TRUE(window->SearchMode());
  window->Texto->Render();
  const int searched = Links().Searches();  // the first hit's topic is new
  vcl::ComboBox* results = window->TopicCombos()[0];
  for (int n = 0; n < results->count(); ++n) {
    if (results->itemText(n) == QStringLiteral("Art. 57") ||
        results->itemText(n).startsWith(QStringLiteral("Art. 57 ")))
      Choose(results, n);
  }
  window->Texto->Render();
  EXPECT_EQ(window->CurrentKey(), art57);
  ASSERT_FALSE(window->HitPositions().empty());
  EXPECT_TRUE(underlined());
  EXPECT_EQ(Links().Searches(), searched);
}

}  // namespace
}  // namespace qv::reader
