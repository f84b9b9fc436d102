#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files.h"
#include "profile.h"
#include "document.h"
#include "modal_helpers.h"
#include "run_program.h"
#include "temp_dir.h"
#include "main_probe.h"
#include "combo_box.h"
#include "find_dialog.h"
#include "label.h"
#include "panel.h"
#include "rich_edit.h"
#include "main_window.h"
#include "status.h"

namespace qv::reader {
namespace {

using test_data::Choose;
using test_data::Code;

// The word "lei" stands in topics 1-1, 2-1 and 2-2 (inside "pleito" there), in that order.
Code LawCode() {
  Code code;
  code.displayName =
      "C\xF3"
      "digo";
  code.baseName = "codigo";
  code.index =
      "1=Cap\xEDtulo I\r\n1-1=Art. 1\r\n1-2=Art. 2\r\n2=Cap\xEDtulo II\r\n2-1=Art. 3\r\n2-2=Art. 4\r\n"
      "3=Cap\xEDtulo III\r\n";
  code.data =
      "[1-1\r\n\\pard A lei do condom\\'ednio.\\par\r\n"
      "[1-2\r\n\\pard Nada aqui.\\par\r\n"
      "[2-1\r\n\\pard LEI e Lei\\par\r\n"
      "[2-2\r\n\\pard outra linha\\par pleito\\par\r\n"
      "[3\r\n\\pard sem nada\\par\r\n";
  code.search =
      "[1-1\r\nA lei do condom\xEDnio.\r\n"
      "[1-2\r\nNada aqui.\r\n"
      "[2-1\r\nLEI e Lei\r\n"
      "[2-2\r\noutra linha\r\npleito\r\n\r\n"
      "[3\r\nsem nada\r\n";
  return code;
}

struct ListState {
  bool visible = false;
  QStringList items;
  int current = -1;
  friend bool operator==(const ListState&, const ListState&) = default;
};

class SearchFlowTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(LawCode()); }
  void TearDown() override {
    window.reset();
    delete formStatus;
    formStatus = nullptr;
    QApplication::processEvents();
  }

  // Shows the window; its first activation opens the code.
  void Open(const Code& code) {
    test_data::WriteCodes(app, {code});
    formStatus = new TformStatus();
    window = std::make_unique<TformLeis>(app.Path(), temp.Path(), test_data::CatalogueOf({code}));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->LevelCount() > 0; }));
  }

  // What the user does: the search button, the word, the find button.
  void Search(const QString& word) {
    if (!window->FindDialog->isVisible()) window->buttonProcurar->click();
    ASSERT_TRUE(window->FindDialog->isVisible());
    window->FindDialog->SetFindText(word);
    window->FindDialog->FindButton()->click();
  }

  vcl::ComboBox* List(int level) const { return window->TopicCombos()[level - 1]; }
  std::vector<ListState> Lists() const {
    std::vector<ListState> lists;
    for (vcl::ComboBox* combo : window->TopicCombos()) {
      ListState state{!combo->isHidden(), {}, combo->currentIndex()};
      for (int i = 0; i < combo->count(); ++i) state.items.append(combo->itemText(i));
      lists.push_back(state);
    }
    return lists;
  }
  std::vector<int> VisibleLevels() const {
    std::vector<int> levels;
    for (int n = 1; n <= 31; ++n)
      if (!List(n)->isHidden()) levels.push_back(n);
    return levels;
  }
  std::string Shown() const { return window->Texto->Text(); }
  // The places of the view's characters (line breaks aside) that are bold and green.
  std::vector<int> Marked() const {
    std::vector<int> marked;
    const std::string text = window->Texto->Text();
    for (int position = 0; position < static_cast<int>(text.size()); ++position) {
      if (text[position] == '\r' || text[position] == '\n') continue;
      window->Texto->SetSelStart(position);
      window->Texto->SetSelLength(1);
      const platform::CharFormat format = window->Texto->SelAttributes();
      if (format.styles.bold && format.color == platform::kGreen) marked.push_back(position);
    }
    return marked;
  }
  void ExpectTreeState() const {
    EXPECT_FALSE(window->SearchMode());
    EXPECT_EQ(window->buttonProcurar->text(), "&Procurar palavra");
    EXPECT_EQ(window->labelTitulo->text(), QString::fromUtf8("Código - Procura por tópicos"));
    EXPECT_FALSE(TformLeisProbe::HoldsResults(*window));
    EXPECT_FALSE(temp.Exists("~temp.ini"));
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(formStatus->isVisible());
  }

  test::TempDir app;
  test::TempDir temp;
  std::unique_ptr<TformLeis> window;
};

TEST_F(SearchFlowTest, ASearchWithHitsListsTheFoundTopicsAndShowsTheFirstMarked) {
  ASSERT_EQ(VisibleLevels(), (std::vector<int>{1, 2}));
  Search(QStringLiteral("lei"));

  EXPECT_EQ(VisibleLevels(), (std::vector<int>{1}));
  EXPECT_EQ(List(1)->count(), 3);
  EXPECT_EQ(List(1)->itemText(0), "Art. 1");
  EXPECT_EQ(List(1)->itemText(1), "Art. 3");
  EXPECT_EQ(List(1)->itemText(2), "Art. 4");
  EXPECT_EQ(List(1)->currentIndex(), 0);
  EXPECT_EQ(window->panelCombo->height(), 50);
  EXPECT_EQ(window->imageLogo->height(), 43);
  EXPECT_EQ(window->ImageLogo2->height(), 43);

  EXPECT_EQ(Shown(), "A lei do condom\xEDnio.\r\n");
  EXPECT_EQ(Marked(), (std::vector<int>{2, 3, 4}));

  EXPECT_TRUE(window->SearchMode());
  EXPECT_EQ(window->buttonProcurar->text(), QString::fromUtf8("&Exibir todos os tópicos"));
  EXPECT_EQ(window->labelTitulo->text(), QString::fromUtf8("Código - Procura por: \"lei\""));
  EXPECT_EQ(window->labelTitulo->size(), window->labelTitulo->sizeHint());
  EXPECT_EQ(temp.Read("~temp.ini"), "[indice]\r\n1=1-1\r\n2=2-1\r\n3=2-2\r\n");
  EXPECT_FALSE(window->FindDialog->isVisible());
  EXPECT_FALSE(formStatus->isVisible());
  EXPECT_TRUE(window->isEnabled());

  // The third title shows the topic of entry 3, marked inside "pleito".
  Choose(List(1), 2);
  EXPECT_EQ(Shown(), "outra linha\r\npleito\r\n");
  EXPECT_EQ(Marked(), (std::vector<int>{14, 15, 16}));
  EXPECT_EQ(VisibleLevels(), (std::vector<int>{1}));
}

TEST_F(SearchFlowTest, ShowingAllTopicsReturnsToTheTreeAtTheFirstTopic) {
  Search(QStringLiteral("lei"));
  Choose(List(1), 1);
  ASSERT_TRUE(temp.Exists("~temp.ini"));

  window->buttonProcurar->click();
  ExpectTreeState();
  EXPECT_EQ(VisibleLevels(), (std::vector<int>{1, 2}));
  EXPECT_EQ(List(1)->itemText(0), QString::fromUtf8("Capítulo I"));
  EXPECT_EQ(List(1)->count(), 3);
  EXPECT_EQ(Shown(), "A lei do condom\xEDnio.\r\n");
  EXPECT_TRUE(Marked().empty());
  EXPECT_FALSE(window->FindDialog->isVisible());

  // The next press opens the dialog again, with the last word.
  window->buttonProcurar->click();
  EXPECT_TRUE(window->FindDialog->isVisible());
  EXPECT_EQ(window->FindDialog->FindText(), "lei");
  EXPECT_TRUE(window->SearchMode());
}

TEST_F(SearchFlowTest, ASearchWithoutHitsLeavesTheTreeAsItWas) {
  Choose(List(1), 1);
  Choose(List(2), 1);
  const std::vector<ListState> lists = Lists();
  const std::string shown = Shown();
  ASSERT_EQ(shown, "outra linha\r\npleito\r\n");

  test::MessageBoxCatcher boxes;
  Search(QStringLiteral("inexistente"));
  ASSERT_EQ(boxes.Seen().size(), 1u);
  EXPECT_EQ(boxes.Seen()[0].text, QString::fromUtf8("Palavra não encontrada"));
  EXPECT_EQ(boxes.Seen()[0].title, "Quorvela");
  EXPECT_EQ(boxes.Seen()[0].icon, QMessageBox::Critical);
  EXPECT_EQ(boxes.Seen()[0].owner, window.get());

  ExpectTreeState();
  EXPECT_EQ(Lists(), lists);
  EXPECT_EQ(Shown(), shown);
  window->buttonProcurar->click();
  EXPECT_TRUE(window->FindDialog->isVisible());
  EXPECT_EQ(window->FindDialog->FindText(), "inexistente");
}

// Small letters find capitals and mixed case, and mark them; the title keeps what was typed.
TEST_F(SearchFlowTest, TheWordIsFoundAndMarkedWhateverItsLetterCase) {
  for (const QString& word : {QStringLiteral("lei"), QStringLiteral("LeI")}) {
    SCOPED_TRACE(word.toStdString());
    Search(word);
    EXPECT_EQ(window->labelTitulo->text(), QString::fromUtf8("Código - Procura por: \"") + word + "\"");
    ASSERT_EQ(List(1)->count(), 3);
    Choose(List(1), 1);
    EXPECT_EQ(Shown(), "LEI e Lei\r\n");
    EXPECT_EQ(Marked(), (std::vector<int>{0, 1, 2, 6, 7, 8}));
    window->buttonProcurar->click();  // back to the tree
  }
}

// Accents count: "condominio" is not "condomínio", and a character the code page cannot hold
// finds nothing.
TEST_F(SearchFlowTest, AccentsCountAndForeignCharactersFindNothing) {
  test::MessageBoxCatcher boxes;
  Search(QString::fromUtf8("CONDOMÍNIO"));
  EXPECT_EQ(List(1)->count(), 1);
  EXPECT_EQ(Marked(), (std::vector<int>{9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
  window->buttonProcurar->click();

  for (const QString& word : {QStringLiteral("condominio"), QString::fromUtf8("lei\u4e00")}) {
    Search(word);
    ExpectTreeState();
  }
  EXPECT_EQ(boxes.Seen().size(), 2u);
}

TEST(SearchFlowEmpty, ASearchTextWithoutLinesFindsNothing) {
  for (const std::string& text : {std::string(), std::string("\r\n\r\n")}) {
    SCOPED_TRACE(text.size());
    test::TempDir app;
    test::TempDir temp;
    Code code = LawCode();
    code.search = text;
    test_data::WriteCodes(app, {code});
    formStatus = new TformStatus();
    TformLeis window(app.Path(), temp.Path(), test_data::CatalogueOf({code}));
    window.comboCodigosChange(window.comboCodigos);
    const std::string shown = window.Texto->Text();

    test::MessageBoxCatcher boxes;
    window.buttonProcurar->click();
    window.FindDialog->SetFindText(QStringLiteral("lei"));
    window.FindDialog->FindButton()->click();
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].text, QString::fromUtf8("Palavra não encontrada"));
    EXPECT_FALSE(window.SearchMode());
    EXPECT_EQ(window.Texto->Text(), shown);
    EXPECT_GE(formStatus->Status->maximum(), formStatus->Status->minimum());
    EXPECT_TRUE(window.isEnabled());
    delete formStatus;
    formStatus = nullptr;
  }
}

// Seen from the progress call's turn of the event loop: the main window takes no input, the
// progress window stands centred, the dialog is gone, the bar runs to the last line.
TEST_F(SearchFlowTest, DuringTheScanTheWindowIsDisabledAndTheProgressShown) {
  struct Sample {
    bool windowEnabled;
    bool statusVisible;
    bool dialogVisible;
    int value;
    int maximum;
    QPoint statusCentre;
  };
  std::vector<Sample> samples;
  QTimer probe;
  probe.setInterval(0);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    samples.push_back({window->isEnabled(), formStatus->isVisible(), window->FindDialog->isVisible(),
                       formStatus->Status->value(), formStatus->Status->maximum(),
                       formStatus->frameGeometry().center()});
  });
  window->buttonProcurar->click();
  QTest::keyClicks(window->FindDialog->Field(), QStringLiteral("lei"));
  probe.start();
  window->FindDialog->FindButton()->click();
  probe.stop();

  // Twelve lines, as the scan counts them.
  ASSERT_FALSE(samples.empty());
  const QPoint screenCentre = formStatus->screen()->availableGeometry().center();
  int last = -1;
  for (const Sample& sample : samples) {
    EXPECT_FALSE(sample.windowEnabled);
    EXPECT_TRUE(sample.statusVisible);
    EXPECT_FALSE(sample.dialogVisible);
    EXPECT_EQ(sample.maximum, 11);
    EXPECT_GE(sample.value, last);
    EXPECT_LE((sample.statusCentre - screenCentre).manhattanLength(), 2);
    last = sample.value;
  }
  EXPECT_EQ(samples.back().value, 11);
  EXPECT_TRUE(window->isEnabled());
  EXPECT_FALSE(formStatus->isVisible());
}

// Closing the dialog without a search turns search mode off, so the next press opens it again.
TEST_F(SearchFlowTest, ClosingTheDialogWithoutASearchLeavesSearchMode) {
  Choose(List(1), 1);
  const std::string shown = Shown();
  window->buttonProcurar->click();
  ASSERT_TRUE(window->SearchMode());
  window->FindDialog->CancelButton()->click();
  EXPECT_FALSE(window->FindDialog->isVisible());
  EXPECT_FALSE(window->SearchMode());
  EXPECT_EQ(Shown(), shown);

  window->buttonProcurar->click();
  EXPECT_TRUE(window->FindDialog->isVisible());
  EXPECT_TRUE(window->SearchMode());
  EXPECT_EQ(Shown(), shown);  // the code was not reopened
}

// The button pressed again while the dialog is open and before any search reopens the code at
// its first topic; the dialog stays, and its find button still searches.
TEST_F(SearchFlowTest, PressingTheButtonAgainWithTheDialogOpenReopensTheCode) {
  Choose(List(1), 1);
  ASSERT_EQ(Shown(), "LEI e Lei\r\n");
  window->buttonProcurar->click();
  window->buttonProcurar->click();
  EXPECT_TRUE(window->FindDialog->isVisible());
  EXPECT_FALSE(window->SearchMode());
  EXPECT_EQ(Shown(), "A lei do condom\xEDnio.\r\n");
  EXPECT_EQ(List(1)->currentIndex(), 0);

  Search(QStringLiteral("nada"));
  EXPECT_TRUE(window->SearchMode());
  EXPECT_EQ(List(1)->count(), 2);
  EXPECT_EQ(Shown(), "Nada aqui.\r\n");
}

// A code chosen while the dialog is open (no search yet) returns to the tree; the dialog stays
// open and its find button still searches.
TEST_F(SearchFlowTest, ACodeChosenWithTheDialogOpenKeepsTheDialog) {
  Choose(List(1), 1);
  window->buttonProcurar->click();
  ASSERT_TRUE(window->SearchMode());
  Choose(window->comboCodigos, 0);
  ExpectTreeState();
  EXPECT_TRUE(window->FindDialog->isVisible());
  EXPECT_EQ(Shown(), "A lei do condom\xEDnio.\r\n");

  Search(QStringLiteral("nada"));
  EXPECT_TRUE(window->SearchMode());
  EXPECT_EQ(List(1)->count(), 2);
}

TEST_F(SearchFlowTest, AnUnreadableSearchTextEndsTheSearchInTheTree) {
  std::filesystem::remove(app.Path() + "dados/codigo.prc");
  const std::vector<ListState> lists = Lists();
  test::MessageBoxCatcher boxes;
  Search(QStringLiteral("lei"));
  ASSERT_EQ(boxes.Seen().size(), 1u);
  EXPECT_EQ(boxes.Seen()[0].text, QString::fromUtf8("Erro na leitura do texto de procura."));
  EXPECT_EQ(boxes.Seen()[0].title, "Quorvela");
  EXPECT_EQ(boxes.Seen()[0].icon, QMessageBox::Critical);
  ExpectTreeState();
  EXPECT_EQ(Lists(), lists);
}

TEST_F(SearchFlowTest, AResultsFileThatCannotBeDeletedEndsTheSearchInTheTree) {
  temp.Write("~temp.ini/dentro", "x");  // a folder of that name
  const std::vector<ListState> lists = Lists();
  test::MessageBoxCatcher boxes;
  Search(QStringLiteral("lei"));
  ASSERT_EQ(boxes.Seen().size(), 1u);
  EXPECT_EQ(boxes.Seen()[0].text, QString::fromUtf8("Erro na gravação dos resultados da procura."));
  EXPECT_FALSE(window->SearchMode());
  EXPECT_EQ(window->buttonProcurar->text(), "&Procurar palavra");
  EXPECT_FALSE(TformLeisProbe::HoldsResults(*window));
  EXPECT_TRUE(window->isEnabled());
  EXPECT_EQ(Lists(), lists);
  EXPECT_TRUE(temp.Exists("~temp.ini/dentro"));
}

// The temporary folder has gone: the first entry cannot be written. List 1 gets its topics
// back, the view keeps its topic.
TEST_F(SearchFlowTest, AResultsFileThatCannotBeWrittenEndsTheSearchInTheTree) {
  Choose(List(1), 1);
  const std::vector<ListState> lists = Lists();
  const std::string shown = Shown();
  std::filesystem::remove_all(temp.Path());
  test::MessageBoxCatcher boxes([this](QMessageBox*) {
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(formStatus->isVisible());
  });
  Search(QStringLiteral("lei"));
  std::filesystem::create_directories(temp.Path());
  ASSERT_EQ(boxes.Seen().size(), 1u);
  EXPECT_EQ(boxes.Seen()[0].text, QString::fromUtf8("Erro na gravação dos resultados da procura."));
  ExpectTreeState();
  EXPECT_EQ(Lists(), lists);
  EXPECT_EQ(Shown(), shown);
}

// The reader and quorvela-dados take one road: on a search text with control bytes and odd line
// ends they find the same topics, each under the same key.
TEST_F(SearchFlowTest, TheReaderAndTheToolFindTheSameTopics) {
  Code code = LawCode();
  code.search =
      "[1-1\r\nLE\x01I do condom\xEDnio\r\n"
      "[1-2\rle\ti\r\r\n"
      "[2-1\nA\x0BLEI\x7F\n"
      "[2-2\r\nlei\x01\r\n"
      "[3\r\npleito\x1B";
  window.reset();
  delete formStatus;
  Open(code);
  struct Case {
    const char* word;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"lei", {"2-1", "2-2", "3"}},
      {"le\x01i", {"1-1"}},
      {"le\ti", {"1-2"}},
      {"pleito\x1b", {"3"}},
  };
  for (const Case& c : cases) {
    test::MessageBoxCatcher boxes;
    Search(QString::fromLatin1(c.word));
    std::vector<std::string> reader;
    if (window->SearchMode()) {
      const platform::IniFile results(temp.Path() + "~temp.ini");
      for (int n = 1; !results.ReadString("indice", std::to_string(n)).empty(); ++n) {
        reader.push_back(results.ReadString("indice", std::to_string(n)));
      }
      window->buttonProcurar->click();  // back to the tree
    }
    EXPECT_EQ(reader, c.keys) << c.word;

    const test::ProgramRun tool = test::RunQuorvelaDados({"procura", app.Path() + "dados", "codigo", c.word});
    EXPECT_EQ(tool.status, 0) << c.word << tool.err;
    std::vector<std::string> keys;
    for (std::size_t at = 0; at < tool.out.size();) {
      const std::size_t tab = tool.out.find('\t', at);
      const std::size_t next = tool.out.find('\t', tab + 1);
      keys.push_back(tool.out.substr(tab + 1, next - tab - 1));
      at = tool.out.find('\n', at) + 1;
    }
    EXPECT_EQ(keys, reader) << c.word;
  }
}

// A search text past its cap of 64 MiB is refused, not cut (a cut text would hide hits).
TEST_F(SearchFlowTest, ASearchTextPastItsCapEndsWithTheReadingError) {
  std::string text = "[2-1\r\nlei\r\n";
  text.resize(platform::kMaxTextFileBytes + 1, 'x');
  app.Write("dados/codigo.prc", text);
  test::MessageBoxCatcher boxes;
  Search(QStringLiteral("lei"));
  ASSERT_EQ(boxes.Seen().size(), 1u);
  EXPECT_EQ(boxes.Seen()[0].text, QString::fromUtf8("Erro na leitura do texto de procura."));
  ExpectTreeState();
  EXPECT_EQ(test::RunQuorvelaDados({"procura", app.Path() + "dados", "codigo", "lei"}).status, 1);
}

// A sparse search text claiming 64 GiB is read up to its first zero byte, by the reader as by
// the tool, instead of being loaded whole.
TEST_F(SearchFlowTest, ASparseSearchTextIsSearchedUpToItsFirstZeroByte) {
  const std::string path = app.Write("dados/codigo.prc", "[2-1\r\nlei\r\n");
  std::error_code ec;
  std::filesystem::resize_file(path, std::uintmax_t{64} << 30, ec);
  if (ec) GTEST_SKIP() << "no sparse files here: " << ec.message();
  Search(QStringLiteral("lei"));
  ASSERT_TRUE(window->SearchMode());
  EXPECT_EQ(List(1)->count(), 1);
  EXPECT_EQ(test::RunQuorvelaDados({"procura", app.Path() + "dados", "codigo", "lei"}).out, "1\t2-1\tArt. 3\n");
}

// A code whose index has no topic 1, searched for "lei" right after it was opened.
class SearchFlowBrokenIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    const Code code{"Quebrado", "quebrado", "2=Dois\r\n", "[2\r\n\\pard a lei\\par\r\n", "[2\r\na lei\r\n"};
    test_data::WriteCodes(app, {code});
    formStatus = new TformStatus();
    window = std::make_unique<TformLeis>(app.Path(), temp.Path(), test_data::CatalogueOf({code}));
    window->comboCodigosChange(window->comboCodigos);
    listHiddenBeforeSearch = window->TopicCombos()[0]->isHidden();
    window->buttonProcurar->click();
    window->FindDialog->SetFindText(QStringLiteral("lei"));
    window->FindDialog->FindButton()->click();
  }
  void TearDown() override {
    window.reset();
    delete formStatus;
    formStatus = nullptr;
  }

  test::TempDir app;
  test::TempDir temp;
  std::unique_ptr<TformLeis> window;
  bool listHiddenBeforeSearch = false;
};

// An index without topic 1 shows no list, but its found topics are listed all the same.
TEST_F(SearchFlowBrokenIndex, TheFoundTopicsOfACodeWithoutTopicOneAreListed) {
  ASSERT_TRUE(listHiddenBeforeSearch);
  EXPECT_FALSE(window->TopicCombos()[0]->isHidden());
  ASSERT_EQ(window->TopicCombos()[0]->count(), 1);
  EXPECT_EQ(window->TopicCombos()[0]->itemText(0), "Dois");
  EXPECT_EQ(window->Texto->Text(), "a lei\r\n");
}

// Back in the tree, such a code shows no list again: the found titles do not stay behind.
TEST_F(SearchFlowBrokenIndex, ShowingAllTopicsHidesTheFoundTopicsAgain) {
  ASSERT_FALSE(window->TopicCombos()[0]->isHidden());

  window->buttonProcurar->click();
  EXPECT_FALSE(window->SearchMode());
  EXPECT_EQ(window->buttonProcurar->text(), "&Procurar palavra");
  for (vcl::ComboBox* combo : window->TopicCombos()) EXPECT_TRUE(combo->isHidden());
  EXPECT_EQ(window->Texto->Text(), "");
}

TEST_F(SearchFlowTest, ACodeChosenFromTheResultsReturnsToTheTree) {
  Search(QStringLiteral("lei"));
  ASSERT_TRUE(window->SearchMode());
  Choose(window->comboCodigos, 0);
  ExpectTreeState();
  EXPECT_EQ(VisibleLevels(), (std::vector<int>{1, 2}));
  EXPECT_TRUE(Marked().empty());
}

}  // namespace
}  // namespace qv::reader
