/*
 * Tests how the main window shows a topic. It checks that leading blank lines are dropped, that
 * formats survive, and that search hits are marked in bold green Arial. It also checks that long
 * documents are shown whole, that the staging file ~temp.rtf is gone after each display, and that
 * a missing key shows the error document. The fixture writes one code, "Lei", whose topics are
 * keyed 1 to n. It opens that code through comboCodigosChange, which shows topic 1. Two failure
 * tests run without a usable temporary folder and expect exactly one critical message box.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <memory>
#include <string>

#include "document.h"
#include "modal_helpers.h"
#include "temp_dir.h"
#include "main_probe.h"
#include "find_dialog.h"
#include "rich_edit.h"
#include "main_window.h"
#include "startup.h"

namespace qv::reader {
namespace {

using test_data::Code;

// One code whose topics 1 to 9 hold the bodies given, in the order given.
class TopicViewTest : public ::testing::Test {
 protected:
  // Key and title come from the body's position: the third body gets key 3, the index line
  // "3=Topico 3" and the data block "[3". The tempDir overload lets a test choose where staging
  // happens.
  void Open(const std::vector<std::string>& bodies, const std::string& tempDir) {
    Code code{"Lei", "lei", "", "", ""};
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      const std::string key = std::to_string(i + 1);
      code.index += key + "=Topico " + key + "\r\n";
      code.data += "[" + key + "\r\n" + bodies[i];
    }
    test_data::WriteCodes(app, {code});
    window = std::make_unique<TformLeis>(app.Path(), tempDir, test_data::CatalogueOf({code}));
    // Calling the change handler directly opens the code as a choice in the list would, and shows
    // topic 1.
    window->comboCodigosChange(window->comboCodigos);
  }
  void Open(const std::vector<std::string>& bodies) { Open(bodies, temp.Path()); }
  void TearDown() override {
    window.reset();
    // Flushes any events the destroyed window left queued.
    QApplication::processEvents();
  }

  void Show(const std::string& key) { TformLeisProbe::ShowTopic(*window, key); }
  std::string Shown() const { return window->Texto->Text(); }
  // Selects the one character at position to read its attributes; the selection stays there
  // afterwards.
  platform::CharFormat FormatAt(int position) const {
    window->Texto->SetSelStart(position);
    window->Texto->SetSelLength(1);
    return window->Texto->SelAttributes();
  }
  // Search mode plus a find text is what makes the next shown topic mark its hits; the caller must
  // still show a topic.
  void Search(const QString& word) {
    TformLeisProbe::SetSearchMode(*window, true);
    window->FindDialog->SetFindText(word);
  }

  test::TempDir app;
  test::TempDir temp;
  std::unique_ptr<TformLeis> window;
};

TEST_F(TopicViewTest, LeadingBlankLinesAreRemovedAndTheRestKept) {
  struct Case {
    const char* name;
    std::string body;
    std::string shown;
  };
  // Each case is one topic, so case i is shown under key i+1.
  const Case cases[] = {
      {"empty paragraphs", "\\pard\\par\\par Primeira\\par\\par Fim\\par\r\n", "Primeira\r\n\r\nFim\r\n"},
      {"blanks, tabs and a line break", "\\pard  \\par\\tab\\par \\line\\par Texto\\par\r\n", "Texto\r\n"},
      {"no-break space is visible", "\\pard\\par\\~ depois\\par\r\n", "\xA0 depois\r\n"},
      {"control character", "\\pard\\'01\\'1f\\par Texto\\par\r\n", "Texto\r\n"},
      {"only blank lines", "\\pard  \\par\\tab\\par\\par\r\n", ""},
      {"nothing to remove", "\\pard Texto\\par\\par\r\n", "Texto\r\n\r\n"},
  };
  std::vector<std::string> bodies;
  for (const Case& c : cases) bodies.push_back(c.body);
  Open(bodies);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    Show(std::to_string(i + 1));
    EXPECT_EQ(Shown(), cases[i].shown);
    // The hidden loading control must hold the same text as the view, since the view is filled
    // from it.
    EXPECT_EQ(window->LoadTxt->Text(), cases[i].shown);
  }
}

TEST_F(TopicViewTest, TheStagingFileIsGoneAfterADisplayAndALeftOverOneIsOverwritten) {
  Open({"\\pard Um\\par\r\n", "\\pard Dois\\par\r\n"});
  EXPECT_EQ(Shown(), "Um\r\n");
  EXPECT_FALSE(temp.Exists("~temp.rtf"));

  // These 300000 bytes of x are longer than the next document. If staging only wrote over the
  // start of the old file, the leftover x's would follow the new text and the shown text would
  // differ.
  temp.Write("~temp.rtf", std::string(300'000, 'x'));  // longer than what replaces it
  Show("2");
  EXPECT_EQ(Shown(), "Dois\r\n");
  EXPECT_FALSE(temp.Exists("~temp.rtf"));
}

// The view receives the hidden control's own rendering of the document, not the document.
TEST_F(TopicViewTest, TheViewShowsFormatsAsTheDocumentGivesThem) {
  Open({"\\pard{\\b Negrito} {\\i it\\'e1lico} {\\ul sub}\\par\r\n"});
  EXPECT_EQ(Shown(), "Negrito it\xE1lico sub\r\n");
  EXPECT_TRUE(FormatAt(0).styles.bold);
  EXPECT_TRUE(FormatAt(8).styles.italic);
  EXPECT_TRUE(FormatAt(16).styles.underline);
  // Position 7 is the space after Negrito, outside the bold group.
  EXPECT_FALSE(FormatAt(7).styles.bold);
  // The widget shows it too.
  EXPECT_EQ(window->Texto->toPlainText().left(7), "Negrito");
  QTextCursor cursor(window->Texto->document());
  // QTextCursor reports the format of the character before its position, here the N at 0.
  cursor.setPosition(1);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(TopicViewTest, InSearchModeEveryHitIsBoldAloneAndGreen) {
  Open({"\\pard{\\i Lei} das leis e {\\ul LEI}\\par pleito\\par\r\n", "\\pard Nada aqui\\par\r\n"});
  ASSERT_EQ(Shown(), "Lei das leis e LEI\r\npleito\r\n");
  // Before the search none of the four would-be hits is bold: Lei at 0, leis at 8, LEI at 15 and
  // the lei inside pleito at 21.
  for (int position : {0, 8, 15, 21}) EXPECT_FALSE(FormatAt(position).styles.bold) << position;

  Search(QStringLiteral("lei"));
  Show("1");
  ASSERT_EQ(Shown(), "Lei das leis e LEI\r\npleito\r\n");
  for (int start : {0, 8, 15, 21}) {
    for (int position = start; position < start + 3; ++position) {
      SCOPED_TRACE(position);
      const platform::CharFormat format = FormatAt(position);
      // A mark replaces the original styles entirely: the italic at 0 and the underline at 15 are
      // gone, and only bold remains.
      EXPECT_EQ(format.styles, (platform::FontStyles{.bold = true}));
      EXPECT_EQ(format.color, platform::kGreen);
      EXPECT_EQ(window->Texto->Engine().document().FontName(format), "Arial");
      EXPECT_EQ(format.size, 20);
    }
  }
  // Each of these characters lies just outside a hit and keeps no bold and no colour: 11 is the s
  // of leis, 20 the p of pleito, and 24 its t.
  for (int position : {3, 4, 11, 14, 20, 24}) {
    SCOPED_TRACE(position);
    EXPECT_FALSE(FormatAt(position).styles.bold);
    EXPECT_FALSE(FormatAt(position).color.has_value());
  }
  // The widget shows the marks.
  QTextCursor cursor(window->Texto->document());
  // Position 9 yields the format of the l at 8, inside the hit leis.
  cursor.setPosition(9);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0, 128, 0));

  // Showing another topic rebuilds the view, so no mark carries over.
  Show("2");
  EXPECT_EQ(Shown(), "Nada aqui\r\n");
  for (int position = 0; position < 9; ++position) EXPECT_FALSE(FormatAt(position).styles.bold);
}

TEST_F(TopicViewTest, AWordThatCannotMarkMarksNothing) {
  Open({"\\pard lei e mais lei\\par\r\n"});
  // Neither an empty word nor "lei" followed by a CJK character marks any of the body's 14
  // characters.
  for (const QString& word : {QString(), QStringLiteral("lei\u4e00")}) {
    SCOPED_TRACE(word.toStdString());
    Search(word);
    Show("1");
    EXPECT_EQ(Shown(), "lei e mais lei\r\n");
    for (int position = 0; position < 14; ++position) EXPECT_FALSE(FormatAt(position).styles.bold);
  }
}

// The fixed staging area of old would have cut this document short.
TEST_F(TopicViewTest, ADocumentLongerThanAHundredThousandCharactersIsShownWhole) {
  std::string body = "\\pard ";
  // Each of the 3000 paragraphs has three \'xx escapes, and each escape becomes one character in
  // the shown text.
  for (int i = 0; i < 3000; ++i) body += "Par\\'e1grafo n\\'famero " + std::to_string(i) + " do t\\'f3pico.\\par ";
  body += "FIM\\par\r\n";
  ASSERT_GT(body.size(), 100'000u);
  Open({body});
  const std::string shown = Shown();
  const std::string first = "Par\xE1grafo n\xFAmero 0 do t\xF3pico.\r\n";
  const std::string last = "Par\xE1grafo n\xFAmero 2999 do t\xF3pico.\r\nFIM\r\n";
  ASSERT_GT(shown.size(), 100'000u);
  EXPECT_EQ(shown.substr(0, first.size()), first);
  EXPECT_EQ(shown.substr(shown.size() - last.size()), last);
  // The 3000 numbered paragraphs plus the FIM line make 3001 lines.
  EXPECT_EQ(window->Texto->LinesCount(), 3001);
}

TEST_F(TopicViewTest, TheErrorDocumentOfAMissingKeyIsShownWithoutAFailure) {
  test::MessageBoxCatcher boxes;
  Open({"\\pard Um\\par\r\n"});
  Show("7");
  // Key 7 is absent from a one-topic code, so the error document appears in the topic's place,
  // bold at size 28, with no message box.
  EXPECT_EQ(Shown(), "Erro no arquivo de dados");
  EXPECT_TRUE(FormatAt(0).styles.bold);
  EXPECT_EQ(FormatAt(0).size, 28);
  EXPECT_FALSE(temp.Exists("~temp.rtf"));
  QApplication::processEvents();
  EXPECT_TRUE(boxes.Seen().empty());
}

// The temporary folder cannot be written: the first display fails, the user is told, and the
// program ends through its ordinary shutdown.
TEST(TopicViewFailure, AnUnwritableTemporaryFolderEndsTheProgram) {
  test::TempDir app;
  test::TempDir temp;
  const Code code{"Lei", "lei", "1=Um\r\n", "[1\r\n\\pard Um\\par\r\n", ""};
  test_data::WriteCodes(app, {code});
  StartUpOptions options;
  options.appDir = app.Path();
  // This folder is never created, so the staging file cannot be written.
  options.tempDir = temp.Path() + "sumiu/";  // no such folder
  options.loadCatalogue = test_data::CatalogueOf({code});

  std::string viewAtBox = "?";
  bool viewDrawnEmpty = false;
  // The callback runs while the box is up and records, through the global formLeis, what the view
  // holds at that moment.
  test::MessageBoxCatcher boxes([&](QMessageBox*) {
    viewAtBox = formLeis->Texto->Text();
    viewDrawnEmpty = formLeis->Texto->toPlainText().isEmpty();
  });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
  // If the program hangs instead of shutting down, the watchdog ends the event loop with -1 after
  // 15 seconds, and the expectation below fails.
  watchdog.start(15000);
  EXPECT_EQ(RunQuorvela(options), 0);

  ASSERT_EQ(boxes.Seen().size(), 1u);
  const test::SeenMessageBox& box = boxes.Seen()[0];
  EXPECT_EQ(box.text, QString::fromUtf8("Erro na exibição do tópico."));
  EXPECT_EQ(box.title, "Quorvela");
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.buttons, QMessageBox::Ok);
  EXPECT_EQ(viewAtBox, "");  // emptied before the failing step
  EXPECT_TRUE(viewDrawnEmpty);
  // The ordinary shutdown leaves the global form pointer null.
  EXPECT_EQ(formLeis, nullptr);
}

// Without a private temporary folder there is nowhere to stage a topic: the same failure.
TEST(TopicViewFailure, NoTemporaryFolderIsAFailureToo) {
  test::TempDir app;
  const Code code{"Lei", "lei", "1=Um\r\n", "[1\r\n\\pard Um\\par\r\n", ""};
  test_data::WriteCodes(app, {code});
  test::MessageBoxCatcher boxes;
  // An empty temporary folder path gives the window nowhere to stage a topic.
  TformLeis window(app.Path(), {}, test_data::CatalogueOf({code}));
  // Opening the code shows topic 1, and that display is the one that fails.
  window.comboCodigosChange(window.comboCodigos);
  ASSERT_EQ(boxes.Seen().size(), 1u);
  EXPECT_EQ(boxes.Seen()[0].text, QString::fromUtf8("Erro na exibição do tópico."));
  EXPECT_EQ(window.Texto->Text(), "");
}

}  // namespace
}  // namespace qv::reader
