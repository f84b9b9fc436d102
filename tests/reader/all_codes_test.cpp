// The search over every code and the hidden amendment notes, on the bundled library.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "all_codes_search.h"
#include "amendment_notes.h"
#include "ansi.h"
#include "catalogue.h"
#include "combo_box.h"
#include "dataset.h"
#include "find_dialog.h"
#include "library.h"
#include "main_probe.h"
#include "main_window.h"
#include "modal_helpers.h"
#include "note_hiding.h"
#include "reader_fixture.h"
#include "rich_edit.h"
#include "search.h"
#include "status.h"

namespace qv::reader {
namespace {

using test_data::Choose;

// Read once at static initialisation and shared by every test. The one-code search below opens the
// codes from this folder directly, apart from the reader window.
const std::string kDataDir = test::BundledLibraryFolder();

// Fixture on the bundled library: every test starts with the codes loaded and a reader window
// shown, and that window's settings go to a file in the test's temp folder.
class AllCodesTest : public test::ReaderFixture {
 protected:
  // The manifest check stops the test early when the bundled library is absent, before any code is
  // loaded or any window is built.
  void SetUp() override {
    ReaderFixture::SetUp();
    ASSERT_FALSE(test::LibraryManifest().empty());
    LoadBundledCodes();
    Open();
  }

  // Can be called again after the window is destroyed. The lambda captures the path by value, so
  // every window built within one test reads and writes the same INI file, and that is how state
  // survives the restart in the notes test.
  void Open() {
    std::unique_ptr<TformLeis> made = BundledReader();
    const QString settingsFile = QString::fromStdString(temp.Path() + "leitura.ini");
    made->OpenSettings = [settingsFile] { return std::make_unique<QSettings>(settingsFile, QSettings::IniFormat); };
    ShowReader(std::move(made));
  }
  // Ctrl+Shift+F, the word typed and Enter.
  // With `escape`, Esc is pressed while the codes are scanned.
  void SearchEveryCode(const QString& word, bool escape = false) {
    // Ctrl+Shift+F opens the find dialog with the every-code box already ticked, and the check on
    // that box makes sure the search really spans every code.
    Key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(window->FindDialog->isVisible());
    EXPECT_TRUE(window->FindDialog->AllCodesBox()->isChecked());
    window->FindDialog->SetFindText(word);
    // Delivered at the first turn of the event loop the scan takes.
    if (escape)
      QCoreApplication::postEvent(formStatus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // The tests read the outcome right after this call returns, so they rely on the scan, or its
    // cancelling, being finished by then.
    window->FindDialog->FindButton()->click();
  }
  // The first topic list shows the tree normally, and it holds the result rows while a search over
  // every code is active.
  vcl::ComboBox* Results() const { return window->TopicCombos()[0]; }
};

TEST_F(AllCodesTest, FindsTheWordInEveryCodeGroupedByCodeAndOpensAHitInAnotherCode) {
  test::MessageBoxCatcher boxes;
  SearchEveryCode(QStringLiteral("feminicídio"));
  EXPECT_TRUE(boxes.Seen().empty());
  ASSERT_TRUE(window->AllCodes().Active());
  EXPECT_TRUE(window->SearchMode());
  EXPECT_TRUE(window->isEnabled());
  EXPECT_FALSE(formStatus->isVisible());

  // The rows are those of the one-code search on each code, under a heading with their count.
  const std::string word = platform::Utf8To1252("feminicídio").value();
  const std::vector<AllCodesSearch::Row>& rows = window->AllCodes().Rows();
  ASSERT_EQ(Results()->count(), static_cast<int>(rows.size()));
  std::size_t at = 0;
  int codesWithHits = 0;
  // Rebuilds the expected list independently by running the one-code search on each code's .prc
  // file in order. A code with no hit gives no rows; every other code gives a heading with its hit
  // count, then one row per hit. For example, with 2 hits in code 0 and 1 hit in code 3, the rows
  // are heading 0, two hits, heading 3, one hit.
  for (std::size_t code = 0; code < codes.size(); ++code) {
    const datasets::DataSet data = datasets::OpenDataSetFromFolder(kDataDir, codes[code].baseName);
    const datasets::CodeSearch one =
        datasets::SearchCode(datasets::CodeFilePathInFolder(kDataDir, codes[code].baseName, ".prc"), word, data, {});
    if (one.results.empty()) continue;
    ++codesWithHits;
    ASSERT_LT(at, rows.size());
    EXPECT_EQ(
        Results()->itemText(static_cast<int>(at)),
        CodeHeading(window->comboCodigos->itemText(static_cast<int>(code)), static_cast<int>(one.results.size())));
    // Headings carry an empty key, which is how the loops below tell them apart from hits.
    EXPECT_TRUE(rows[at++].key.empty());
    for (const datasets::SearchEntry& entry : one.results) {
      ASSERT_LT(at, rows.size());
      EXPECT_EQ(rows[at].code, static_cast<int>(code));
      EXPECT_EQ(rows[at].key, entry.key);
      // Hit rows are indented under their heading, hence the trim. The stored title is in
      // Windows-1252 and is converted before the comparison.
      EXPECT_EQ(Results()->itemText(static_cast<int>(at++)).trimmed().toStdString(),
                platform::Utf8From1252(entry.title));
    }
  }
  // No rows may follow the last code's hits.
  EXPECT_EQ(at, rows.size());
  // At least two codes with hits are needed for the cross-code step below.
  ASSERT_GE(codesWithHits, 2);

  // The first hit is shown, green.
  EXPECT_EQ(Results()->currentIndex(), 1);
  EXPECT_EQ(window->CurrentCode(), rows[1].code);
  EXPECT_EQ(window->CurrentKey(), rows[1].key);
  EXPECT_FALSE(window->HitPositions().empty());

  // A hit in a code other than the first opens that code there, with its hits green.
  std::size_t other = 1;
  while (other < rows.size() && (rows[other].key.empty() || rows[other].code == rows[1].code)) ++other;
  ASSERT_LT(other, rows.size());
  Choose(Results(), static_cast<int>(other));
  EXPECT_EQ(window->CurrentCode(), rows[other].code);
  EXPECT_EQ(window->comboCodigos->currentIndex(), rows[other].code);
  EXPECT_EQ(window->CurrentKey(), rows[other].key);
  ASSERT_FALSE(window->HitPositions().empty());
  EXPECT_EQ(window->CurrentHit(), 0);
  // F3 steps to the next hit only when the topic has more than one.
  if (window->HitPositions().size() > 1) {
    Key(Qt::Key_F3);
    EXPECT_EQ(window->CurrentHit(), 1);
  }

  // Alt+Left goes back to the first hit, the results still in list 1.
  Key(Qt::Key_Left, Qt::AltModifier);
  EXPECT_TRUE(window->AllCodes().Active());
  EXPECT_EQ(window->CurrentCode(), rows[1].code);
  EXPECT_EQ(window->CurrentKey(), rows[1].key);
  EXPECT_EQ(Results()->currentIndex(), 1);
  EXPECT_EQ(Results()->count(), static_cast<int>(rows.size()));
  EXPECT_FALSE(window->HitPositions().empty());

  // "Exibir todos os tópicos" ends it.
  window->buttonProcurar->click();
  // Leaving search mode also clears the hit positions, as the checks below require.
  EXPECT_FALSE(window->SearchMode());
  EXPECT_FALSE(window->AllCodes().Active());
  EXPECT_TRUE(window->HitPositions().empty());
  EXPECT_TRUE(boxes.Seen().empty());
}

TEST_F(AllCodesTest, EscEndsTheSearchMidWayAndLeavesTheTree) {
  // Taken before the search, while the list still shows the tree, to prove the tree is back after
  // Esc.
  const QString firstTopic = Results()->itemText(0);
  test::MessageBoxCatcher boxes;
  // The posted Esc arrives while the codes are being scanned. The search is then dropped with no
  // message box, and the window is enabled again.
  SearchEveryCode(QStringLiteral("prazo"), true);
  EXPECT_TRUE(boxes.Seen().empty());
  EXPECT_FALSE(window->AllCodes().Active());
  EXPECT_FALSE(window->SearchMode());
  EXPECT_TRUE(window->isEnabled());
  EXPECT_FALSE(formStatus->isVisible());
  EXPECT_EQ(Results()->itemText(0), firstTopic);
  // The button returns to its idle caption, which is another sign that search mode has ended.
  EXPECT_EQ(window->buttonProcurar->text(), QStringLiteral("&Procurar palavra"));
}

TEST_F(AllCodesTest, AMissingWordSaysSoAndLeavesTheTree) {
  test::MessageBoxCatcher boxes;
  SearchEveryCode(QStringLiteral("xqzwvkj"));
  // Exactly one box, the not-found message, appears, and the tree stays in place.
  ASSERT_EQ(boxes.Seen().size(), 1U);
  EXPECT_FALSE(window->AllCodes().Active());
  EXPECT_FALSE(window->SearchMode());
}

TEST_F(AllCodesTest, TheNotesAreHiddenShownAgainAndRememberedAfterARestart) {
  // The article must carry both kinds of amendment note, and the asserts stop the test when it
  // does not.
  const int cp = CodeOf("cp");
  ASSERT_GE(cp, 0);
  Choose(window->comboCodigos, cp);
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), QString());
  const std::string key = window->CurrentKey();
  // Texto holds Windows-1252 text; converting it to UTF-8 lets the accented note openings be
  // searched for as written here.
  const std::string full = platform::Utf8From1252(window->Texto->Text());
  ASSERT_NE(full.find("(Redação dada"), std::string::npos);
  ASSERT_NE(full.find("(Incluído"), std::string::npos);

  // Ctrl+Shift+L toggles the hiding. The topic stays the same and only the notes go, so the text
  // gets shorter while the article body remains.
  Key(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(window->NotesHidden());
  EXPECT_TRUE(window->ActionNotes()->isChecked());
  EXPECT_EQ(window->CurrentKey(), key);
  const std::string clean = platform::Utf8From1252(window->Texto->Text());
  EXPECT_EQ(clean.find("(Redação dada"), std::string::npos);
  EXPECT_EQ(clean.find("(Incluído"), std::string::npos);
  EXPECT_NE(clean.find("Matar alguem"), std::string::npos);
  EXPECT_LT(clean.size(), full.size());

  Key(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(window->NotesHidden());
  // Showing the notes again restores the text byte for byte.
  EXPECT_EQ(platform::Utf8From1252(window->Texto->Text()), full);

  // Hidden when the window goes, hidden when it comes back.
  Key(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
  window.reset();
  QApplication::processEvents();
  Open();
  EXPECT_TRUE(window->NotesHidden());
  EXPECT_TRUE(window->ActionNotes()->isChecked());
  EXPECT_EQ(window->CurrentKey(), key);
  EXPECT_EQ(platform::Utf8From1252(window->Texto->Text()), clean);
}

TEST_F(AllCodesTest, HitsOnlyInHiddenNotesAreToldInTheTitleLine) {
  const int cp = CodeOf("cp");
  ASSERT_GE(cp, 0);
  Choose(window->comboCodigos, cp);
  test::MessageBoxCatcher boxes;
  window->buttonProcurar->click();
  // Limited to the current code, so every hit lies in cp.
  window->FindDialog->SetAllCodes(false);
  window->FindDialog->SetFindText(QStringLiteral("Redação"));
  window->FindDialog->FindButton()->click();
  ASSERT_TRUE(boxes.Seen().empty());
  const std::size_t all = window->HitPositions().size();
  ASSERT_GT(all, 0U);
  // While notes are shown, no hit counts as hidden.
  EXPECT_EQ(window->HiddenNoteHits(), 0);

  window->SetNotesHidden(true, true);
  const int hidden = window->HiddenNoteHits();
  EXPECT_GT(hidden, 0);
  // Hits inside hidden notes leave HitPositions and are counted separately. For example, with 5
  // hits of which 2 sit in notes, 3 positions remain and HiddenNoteHits returns 2.
  EXPECT_EQ(window->HitPositions().size() + static_cast<std::size_t>(hidden), all);
  EXPECT_TRUE(window->TitleLine().endsWith(HiddenHitsStatus(hidden)));
  EXPECT_TRUE(HiddenHitsStatus(hidden).contains(QStringLiteral("em notas ocultas")));

  window->SetNotesHidden(false, true);
  EXPECT_EQ(window->HitPositions().size(), all);
  // Showing the notes again restores every hit and drops the remark from the title line.
  EXPECT_FALSE(window->TitleLine().contains(QStringLiteral("notas ocultas")));
}

// Three small codes, the second without its search text: the search over every code says it
// could not look there, among the results or with the word not found.
class UnsearchedCodeTest : public test::ReaderFixture {
 protected:
  // Each entry is written as a small code. Lei B has an empty last field, and its .prc file, which
  // the one-code search reads, is deleted below, so Lei B cannot be searched.
  void SetUp() override {
    ReaderFixture::SetUp();
    const std::vector<test_data::Code> codes = {
        {"Lei A", "a", "1=Art. 1\r\n", "[1\r\n\\pard matar\\par\r\n", "[1\r\nmatar\r\n"},
        {"Lei B", "b", "1=Art. 1\r\n", "[1\r\n\\pard matar\\par\r\n", ""},
        {"Lei C", "c", "1=Art. 1\r\n2=Art. 2\r\n", "[1\r\n\\pard nada\\par\r\n[2\r\n\\pard matar\\par\r\n",
         "[1\r\nnada\r\n[2\r\nmatar\r\n"},
    };
    test_data::WriteCodes(app, codes);
    std::remove((app.Path() + "dados/b.prc").c_str());
    // Built directly on the written folder and its catalogue instead of going through
    // BundledReader.
    ShowReader(std::make_unique<TformLeis>(app.Path(), temp.Path(), test_data::CatalogueOf(codes)));
  }
  void SearchEveryCode(const QString& word) {
    Key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(window->FindDialog->isVisible());
    window->FindDialog->SetFindText(word);
    window->FindDialog->FindButton()->click();
  }
  // Every entry of the first topic list in order, headings and the unsearched note included.
  QStringList Rows() const {
    QStringList rows;
    for (int i = 0; i < window->TopicCombos()[0]->count(); ++i) rows.append(window->TopicCombos()[0]->itemText(i));
    return rows;
  }

  test::TempDir app;
};

TEST_F(UnsearchedCodeTest, TheResultsNameTheCodeThatCouldNotBeSearched) {
  test::MessageBoxCatcher boxes;
  SearchEveryCode(QStringLiteral("matar"));
  EXPECT_TRUE(boxes.Seen().empty());
  ASSERT_TRUE(window->AllCodes().Active());
  // Codes with hits keep their order, and the line about Lei B comes after the last hit, below
  // every heading.
  EXPECT_EQ(Rows(), (QStringList{CodeHeading(QStringLiteral("Lei A"), 1), QStringLiteral("    Art. 1"),
                                 CodeHeading(QStringLiteral("Lei C"), 1), QStringLiteral("    Art. 2"),
                                 QStringLiteral("Não foi possível procurar em Lei B")}));
  // The first hit, in code 0, is opened at once.
  EXPECT_EQ(window->CurrentCode(), 0);
  EXPECT_EQ(window->CurrentKey(), "1");

  // Its line leads nowhere: the topic shown stays.
  test_data::Choose(window->TopicCombos()[0], 2);
  EXPECT_EQ(window->CurrentCode(), 2);
  // Choosing the note row leaves the code and key as the heading left them, and the search stays
  // active.
  test_data::Choose(window->TopicCombos()[0], 4);
  EXPECT_EQ(window->CurrentCode(), 2);
  EXPECT_EQ(window->CurrentKey(), "2");
  EXPECT_TRUE(window->AllCodes().Active());
}

TEST_F(UnsearchedCodeTest, AWordFoundNowhereElseSaysSoAndNamesTheCode) {
  test::MessageBoxCatcher boxes;
  SearchEveryCode(QStringLiteral("xqzwvkj"));
  ASSERT_EQ(boxes.Seen().size(), 1U);
  // The not-found text and the line about Lei B share one box, joined by a newline.
  EXPECT_EQ(boxes.Seen()[0].text, QStringLiteral("Palavra não encontrada\nNão foi possível procurar em Lei B"));
  EXPECT_FALSE(window->AllCodes().Active());
  EXPECT_FALSE(window->SearchMode());
}

}  // namespace
}  // namespace qv::reader
