/*
 * Tests TRichEdit, which keeps its content (Text(), Engine()) apart from the QTextDocument it
 * shows (document()). Most tests load RTF through the fixture's Load and read the rendered formats
 * back with FormatAt and BlockWith. Others cover the Lines* operations, selection attributes,
 * saving and failed file access, deferred rendering while hidden, batched updates, view settings,
 * scroll bars, wrapping and zoom. Comparing Text() with document() shows what changed in the
 * content and what reached the view.
 */
#include "rich_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFrame>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <memory>
#include <string>

#include "temp_dir.h"

namespace qv::vcl {
namespace {

// The rendered character format at the first occurrence of `text` in the view.
QTextCharFormat FormatAt(const TRichEdit& edit, const QString& text) {
  // Case-sensitive search from position 0, so "lei" and "LEI" are told apart. A miss gives a null
  // cursor, and the expectation names the text sought.
  QTextCursor found = edit.document()->find(text, 0, QTextDocument::FindCaseSensitively);
  EXPECT_FALSE(found.isNull()) << text.toStdString();
  QTextCursor cursor(edit.document());
  // A cursor's charFormat is that of the character before its position, so one past the match
  // start reads the match's first character.
  cursor.setPosition(found.selectionStart() + 1);  // the format of the character before
  return cursor.charFormat();
}

// The paragraph holding the first case-sensitive match in the rendered view.
QTextBlock BlockWith(const TRichEdit& edit, const QString& text) {
  return edit.document()->find(text, 0, QTextDocument::FindCaseSensitively).block();
}

// Two fonts, and a colour table whose empty first entry is the automatic colour, so \cf1 is red.
// Character styles sit at \fs20, 10 points, since RTF sizes are half-points. There are six
// paragraphs: plain, centred, right, justified, one with indents and spacing in twips, and one
// holding a \line and a \tab.
const char kFormatted[] =
    R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0 Arial;}{\f1 Courier New;}})"
    R"({\colortbl ;\red255\green0\blue0;\red0\green0\blue255;})"
    R"(\pard\fs20 plain {\b bold} {\i italic} {\ul under} {\strike struck} {\cf1 red} {\f1 mono} {\fs36 big})"
    R"(\par\pard\qc centred\par\pard\qr right\par\pard\qj justified)"
    R"(\par\pard\li1440\ri720\fi-360\sb240\sa120 indented\par\pard one\line two\tab three})";

class RichEditTest : public testing::Test {
 protected:
  // An ASSERT in a void helper only leaves Load, so a failed load is recorded but the calling test
  // goes on.
  void Load(const std::string& rtf) { ASSERT_TRUE(edit.LinesLoadFromFile(dir.Write("t.rtf", rtf))); }

  // Declared before edit, so the edit is destroyed first and the temporary folder outlives it.
  test::TempDir dir;
  TRichEdit edit;
};

TEST_F(RichEditTest, RendersCharacterFormats) {
  Load(kFormatted);
  struct Case {
    const char* text;
    bool bold, italic, underline, strike;
    double points;
  };
  // Every case is 10 points from \fs20 except big, whose \fs36 gives 18.
  for (const Case& c : {Case{"plain", false, false, false, false, 10}, Case{"bold", true, false, false, false, 10},
                        Case{"italic", false, true, false, false, 10}, Case{"under", false, false, true, false, 10},
                        Case{"struck", false, false, false, true, 10}, Case{"big", false, false, false, false, 18}}) {
    const QTextCharFormat format = FormatAt(edit, c.text);
    EXPECT_EQ(format.fontWeight() == QFont::Bold, c.bold) << c.text;
    EXPECT_EQ(format.fontItalic(), c.italic) << c.text;
    EXPECT_EQ(format.fontUnderline(), c.underline) << c.text;
    EXPECT_EQ(format.fontStrikeOut(), c.strike) << c.text;
    EXPECT_DOUBLE_EQ(format.fontPointSize(), c.points) << c.text;
  }
  EXPECT_EQ(FormatAt(edit, "red").foreground().color(), QColor(255, 0, 0));
  // Automatic colour leaves the palette's text colour in charge.
  EXPECT_FALSE(FormatAt(edit, "plain").hasProperty(QTextFormat::ForegroundBrush));
  // The first family is the one named in the RTF font table.
  EXPECT_EQ(FormatAt(edit, "plain").fontFamilies().toStringList().value(0), "Arial");
  EXPECT_EQ(FormatAt(edit, "mono").fontFamilies().toStringList().value(0), "Courier New");
  // A font the machine lacks still renders in one of its kind.
  EXPECT_EQ(FormatAt(edit, "mono").fontStyleHint(), QFont::TypeWriter);
}

// A crafted document naming a hundred fonts this machine lacks: the first few keep their name
// before the fallback, every later new one is drawn in the fallback alone.
TEST_F(RichEditTest, ASixtyFifthNewFamilyIsDrawnInItsKind) {
  // Font table of 100 entries, then one run per font. Each word is wNx, and the closing x keeps
  // "w1x" from matching inside "w10x".
  std::string rtf = R"({\rtf1{\fonttbl)";
  for (int i = 0; i < 100; ++i) rtf += "{\\f" + std::to_string(i) + " Missing Face " + std::to_string(i) + ";}";
  rtf += "}";
  for (int i = 0; i < 100; ++i) rtf += "\\f" + std::to_string(i) + " w" + std::to_string(i) + "x ";
  Load(rtf + "}");
  // Indices 0 to 63 are 64 families that keep their name before the sans-serif fallback. From 64
  // on only the fallback is left.
  for (const int i : {0, 63}) {
    const QString name = QStringLiteral("Missing Face %1").arg(i);
    EXPECT_EQ(FormatAt(edit, QStringLiteral("w%1x").arg(i)).fontFamilies().toStringList(),
              (QStringList{name, QStringLiteral("sans-serif")}));
  }
  for (const int i : {64, 99}) {
    EXPECT_EQ(FormatAt(edit, QStringLiteral("w%1x").arg(i)).fontFamilies().toStringList(),
              QStringList{QStringLiteral("sans-serif")});
  }
}

TEST_F(RichEditTest, RendersParagraphFormats) {
  Load(kFormatted);
  // Masked to the horizontal bits so that other alignment flags do not affect the comparison.
  EXPECT_EQ(BlockWith(edit, "plain").blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  EXPECT_EQ(BlockWith(edit, "centred").blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(BlockWith(edit, "right").blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_EQ(BlockWith(edit, "justified").blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);

  // Twips, 1440 per inch, become pixels at the view's horizontal DPI, rounded. \li1440 is one
  // inch, \ri720 half, \fi-360 minus a quarter, \sb240 a sixth and \sa120 a twelfth. At 96 dpi
  // that is 96, 48, -24, 16 and 8.
  const int dpi = edit.logicalDpiX();
  const QTextBlockFormat indented = BlockWith(edit, "indented").blockFormat();
  EXPECT_DOUBLE_EQ(indented.leftMargin(), dpi);
  EXPECT_DOUBLE_EQ(indented.rightMargin(), std::round(dpi / 2.0));
  EXPECT_DOUBLE_EQ(indented.textIndent(), std::round(-dpi / 4.0));
  EXPECT_DOUBLE_EQ(indented.topMargin(), std::round(dpi / 6.0));
  EXPECT_DOUBLE_EQ(indented.bottomMargin(), std::round(dpi / 12.0));
  EXPECT_DOUBLE_EQ(BlockWith(edit, "plain").blockFormat().leftMargin(), 0);

  // \line stays inside its paragraph; tabs stay tabs.
  EXPECT_EQ(edit.document()->blockCount(), 6);
  // \line becomes a Unicode line separator inside the block and \tab a tab character. The six
  // blocks are the four aligned ones, the indented one and this one.
  EXPECT_EQ(BlockWith(edit, "two").text(), QString("one") + QChar(QChar::LineSeparator) + "two\tthree");
}

TEST_F(RichEditTest, NegativeIndentsStopAtTheEdge) {
  // A -720 left indent is clamped to 0 along with its first-line indent. For hang, the -1440
  // first-line indent is limited by the 720 left indent, so the first line starts at the edge.
  Load(R"({\rtf1 \li-720\fi-360 out\par\pard\li720\fi-1440 hang})");
  EXPECT_DOUBLE_EQ(BlockWith(edit, "out").blockFormat().leftMargin(), 0);
  EXPECT_DOUBLE_EQ(BlockWith(edit, "out").blockFormat().textIndent(), 0);
  const QTextBlockFormat hang = BlockWith(edit, "hang").blockFormat();
  EXPECT_DOUBLE_EQ(hang.leftMargin() + hang.textIndent(), 0);
}

// Each rendering gives a missing font its fallback of the same kind, and an installed one none.
TEST_F(RichEditTest, AMissingFontFallsBackAtEveryRendering) {
  // Any installed family serves; the first one reported is taken.
  const QString installed = QFontDatabase::families().value(0);
  ASSERT_FALSE(installed.isEmpty());
  Load(R"({\rtf1\ansi\deff0{\fonttbl{\f0 Qv Inexistente Mono;}{\f1 )" + installed.toStdString() +
       R"(;}}\pard\f0 absent \f1 present\par})");
  // Changed() between the passes leads to a second rendering, so the fallback must be applied each
  // time and not only once.
  for (int rendering = 1; rendering <= 2; ++rendering) {
    SCOPED_TRACE(rendering);
    EXPECT_EQ(FormatAt(edit, "absent").fontFamilies().toStringList(),
              (QStringList{"Qv Inexistente Mono", "monospace"}));
    // An installed family gets no fallback entry after its name.
    EXPECT_EQ(FormatAt(edit, "present").fontFamilies().toStringList(), QStringList{installed});
    edit.Changed();
  }
}

TEST_F(RichEditTest, LinesOperationsShowInTheView) {
  // CRLF lines: a blank one, one of a space and a tab, then "Art. 1" and "second". That makes four
  // lines with "Art. 1" at index 2, and the final CRLF ends a line without adding one.
  edit.LoadPlainText("\r\n \t\r\nArt. 1\r\nsecond\r\n");
  EXPECT_EQ(edit.LinesCount(), 4);
  EXPECT_EQ(edit.LinesStrings(2), "Art. 1");
  edit.LinesDelete(0);
  edit.LinesDelete(0);
  EXPECT_EQ(edit.LinesStrings(0), "Art. 1");
  // Text() keeps CRLF, while the rendered view uses plain line feeds.
  EXPECT_EQ(edit.Text(), "Art. 1\r\nsecond\r\n");
  EXPECT_EQ(edit.document()->toPlainText(), "Art. 1\nsecond\n");
  edit.UpperCase();
  EXPECT_EQ(edit.document()->toPlainText(), "ART. 1\nSECOND\n");
  edit.Clear();
  EXPECT_EQ(edit.LinesCount(), 0);
  EXPECT_TRUE(edit.document()->isEmpty());
}

TEST_F(RichEditTest, SelectionFormatShowsAfterRender) {
  Load(R"({\rtf1 {\i uma lei} e outra LEI})");
  // Offsets count characters of "uma lei e outra LEI". Start 4 with length 3 covers the first
  // "lei", inside the italic group.
  edit.SetSelStart(4);
  edit.SetSelLength(3);
  EXPECT_EQ(edit.SelStart(), 4);
  EXPECT_EQ(edit.SelLength(), 3);
  // Setting the style to bold alone also drops the italic, as the check on hit shows.
  // platform::kGreen renders as (0,128,0).
  edit.SelAttributesSetStyle({.bold = true});
  edit.SelAttributesSetColor(platform::kGreen);
  EXPECT_EQ(edit.SelAttributes().styles, platform::FontStyles{.bold = true});

  const QTextCharFormat hit = FormatAt(edit, "lei");
  EXPECT_EQ(hit.fontWeight(), QFont::Bold);
  EXPECT_FALSE(hit.fontItalic());
  EXPECT_EQ(hit.foreground().color(), QColor(0, 128, 0));
  const QTextCharFormat before = FormatAt(edit, "uma");
  EXPECT_TRUE(before.fontItalic());
  EXPECT_NE(before.fontWeight(), QFont::Bold);
  // The later "LEI" was outside the selection and keeps the automatic colour.
  EXPECT_FALSE(FormatAt(edit, "LEI").hasProperty(QTextFormat::ForegroundBrush));
}

TEST_F(RichEditTest, SavedContentLoadsBackWithItsFormats) {
  Load(kFormatted);
  const std::string copy = dir.Path() + "copy.rtf";
  ASSERT_TRUE(edit.LinesSaveToFile(copy));
  TRichEdit other;
  ASSERT_TRUE(other.LinesLoadFromFile(copy));
  // Saving and loading into a second control gives an equal engine document and an equal
  // rendering.
  EXPECT_EQ(other.Engine().document(), edit.Engine().document());
  EXPECT_EQ(other.document()->toPlainText(), edit.document()->toPlainText());
}

TEST_F(RichEditTest, FileFailuresLeaveTheContent) {
  edit.LoadPlainText("kept");
  // A failed load leaves both the content and the view as they were. Saving into a folder that
  // does not exist returns false.
  EXPECT_FALSE(edit.LinesLoadFromFile(dir.Path() + "missing.rtf"));
  EXPECT_EQ(edit.Text(), "kept");
  EXPECT_EQ(edit.document()->toPlainText(), "kept");
  EXPECT_FALSE(edit.LinesSaveToFile(dir.Path() + "no/such/folder/x.rtf"));
}

TEST_F(RichEditTest, Windows1252TextReachesTheViewAsUnicode) {
  // Bytes above 0x7F are read as Windows-1252 for display, and Text() gives back the very same
  // bytes.
  const std::string text = "A\xe7\xe3o \x80 \x93x\x94 \xa7 1\xba";
  edit.LoadPlainText(text);
  EXPECT_EQ(edit.document()->toPlainText(), QString::fromUtf8("Ação € “x” § 1º"));
  EXPECT_EQ(edit.Text(), text);
  edit.UpperCase();
  EXPECT_EQ(edit.document()->toPlainText(), QString::fromUtf8("AÇÃO € “X” § 1º"));
}

TEST_F(RichEditTest, ExplicitlyHiddenControlRendersOnlyWhenShown) {
  edit.LoadPlainText("old");
  // While explicitly hidden, changes reach the content only. Rendered() is false and the view
  // keeps "old" until show() renders what is pending.
  edit.hide();
  edit.LoadPlainText("new text");
  edit.UpperCase();
  EXPECT_FALSE(edit.Rendered());
  EXPECT_EQ(edit.document()->toPlainText(), "old");
  EXPECT_EQ(edit.Text(), "NEW TEXT");
  edit.show();
  EXPECT_TRUE(edit.Rendered());
  EXPECT_EQ(edit.document()->toPlainText(), "NEW TEXT");

  edit.hide();
  edit.Clear();
  // Render() called directly works even while hidden, so the cleared content empties the view.
  edit.Render();
  EXPECT_TRUE(edit.document()->isEmpty());
}

TEST_F(RichEditTest, UpdatesInsideBeginEndRenderOnce) {
  edit.LoadPlainText("a\r\nb\r\nc");
  // Between Begin and End the view is not rendered after each delete. LinesEndUpdate renders once,
  // leaving "c".
  edit.LinesBeginUpdate();
  edit.LinesDelete(0);
  edit.LinesDelete(0);
  EXPECT_EQ(edit.document()->toPlainText(), "a\nb\nc");
  edit.LinesEndUpdate();
  EXPECT_EQ(edit.document()->toPlainText(), "c");
}

TEST_F(RichEditTest, SettingsOfTheView) {
  // Defaults: read-only, no frame, selectable by mouse and keyboard but not editable, and no
  // vertical bar.
  EXPECT_TRUE(edit.ReadOnly());
  EXPECT_EQ(edit.frameShape(), QFrame::NoFrame);
  EXPECT_TRUE(edit.textInteractionFlags() & Qt::TextSelectableByMouse);
  EXPECT_TRUE(edit.textInteractionFlags() & Qt::TextSelectableByKeyboard);
  EXPECT_FALSE(edit.textInteractionFlags() & Qt::TextEditable);
  EXPECT_EQ(edit.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

  edit.SetScrollBars(ScrollStyle::Vertical);
  EXPECT_EQ(edit.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(edit.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  edit.SetScrollBars(ScrollStyle::None);
  EXPECT_EQ(edit.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(RichEditTest, UserCanSelectAndCopyButNotEdit) {
  edit.resize(300, 100);
  edit.LoadPlainText("Art. 1");
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  edit.setFocus();
  // Typed keys and Delete change neither the view nor Text(). Ctrl+A then Ctrl+C still put the
  // whole text on the clipboard.
  QTest::keyClicks(&edit, "xyz");
  QTest::keyClick(&edit, Qt::Key_Delete);
  EXPECT_EQ(edit.document()->toPlainText(), "Art. 1");
  EXPECT_EQ(edit.Text(), "Art. 1");
  QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "Art. 1");
}

TEST_F(RichEditTest, VerticalBarAlwaysShownAndDisabledWhileTheTextFits) {
  // ScrollBarAlwaysOn keeps the bar visible even for short text, disabled while there is nothing
  // to scroll. A hundred lines enable it, and the horizontal bar stays hidden.
  edit.SetScrollBars(ScrollStyle::Vertical);
  edit.resize(200, 100);
  edit.LoadPlainText("short");
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  QApplication::processEvents();
  EXPECT_TRUE(edit.verticalScrollBar()->isVisible());
  EXPECT_FALSE(edit.verticalScrollBar()->isEnabled());

  std::string many;
  for (int i = 0; i < 100; ++i) many += "line\r\n";
  edit.LoadPlainText(many);
  QApplication::processEvents();
  EXPECT_TRUE(edit.verticalScrollBar()->isVisible());
  EXPECT_TRUE(edit.verticalScrollBar()->isEnabled());
  EXPECT_FALSE(edit.horizontalScrollBar()->isVisible());
}

TEST_F(RichEditTest, WordWrapFollowsTheSetting) {
  // 120 pixels is narrower than the eight words, so wrapping gives several layout lines. NoWrap
  // makes the block a single line.
  edit.resize(120, 200);
  edit.LoadPlainText("palavra palavra palavra palavra palavra palavra palavra palavra");
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  QApplication::processEvents();
  EXPECT_TRUE(edit.WordWrap());
  EXPECT_GT(edit.document()->firstBlock().layout()->lineCount(), 1);

  edit.SetWordWrap(false);
  EXPECT_FALSE(edit.WordWrap());
  EXPECT_EQ(edit.lineWrapMode(), QTextEdit::NoWrap);
  QApplication::processEvents();
  EXPECT_EQ(edit.document()->firstBlock().layout()->lineCount(), 1);
}

// The zoom scales every size the document gives, within 50 to 300 percent; the content, the
// colours and the selection stay.
TEST_F(RichEditTest, ZoomScalesTheTextOnly) {
  Load(kFormatted);
  const std::string text = edit.Text();
  // A selection from 2 to 5 is set before zooming so that each case can check it survives.
  edit.setTextCursor([this] {
    QTextCursor cursor(edit.document());
    cursor.setPosition(2);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    return cursor;
  }());
  struct Case {
    int asked, zoom;
  };
  // Requests are clamped to 50..300: 301 gives 300, 49 and -7 give 50. Sizes scale from the
  // document's own, so at 150 the 10-point text is 15 and the 18-point text 27.
  for (const Case c : {Case{150, 150}, Case{300, 300}, Case{301, 300}, Case{49, 50}, Case{-7, 50}, Case{100, 100}}) {
    edit.SetZoom(c.asked);
    EXPECT_EQ(edit.Zoom(), c.zoom) << c.asked;
    EXPECT_DOUBLE_EQ(FormatAt(edit, "plain").fontPointSize(), 10 * c.zoom / 100.0) << c.asked;
    EXPECT_DOUBLE_EQ(FormatAt(edit, "big").fontPointSize(), 18 * c.zoom / 100.0) << c.asked;
    EXPECT_EQ(FormatAt(edit, "red").foreground().color(), QColor(255, 0, 0)) << c.asked;
    EXPECT_EQ(edit.Text(), text) << c.asked;
    EXPECT_EQ(edit.textCursor().anchor(), 2) << c.asked;
    EXPECT_EQ(edit.textCursor().position(), 5) << c.asked;
  }
  // A new content is shown at the zoom in force.
  edit.SetZoom(200);
  // The zoom set before this load applies to the new content: 18 points at 200 percent is 36.
  Load(kFormatted);
  EXPECT_DOUBLE_EQ(FormatAt(edit, "big").fontPointSize(), 36);
}

}  // namespace
}  // namespace qv::vcl
