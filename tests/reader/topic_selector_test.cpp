#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "modal_helpers.h"
#include "temp_dir.h"
#include "main_probe.h"
#include "combo_box.h"
#include "label.h"
#include "panel.h"
#include "rich_edit.h"
#include "main_window.h"

namespace qv::reader {
namespace {

using test_data::Choose;
using test_data::Code;

// Each topic's body is its own name, so the view tells which topic it shows.
std::string Body(const std::string& key) { return "[" + key + "\r\n\\pard T" + key + "\\par\r\n"; }

std::string DataOf(const std::vector<std::string>& keys) {
  std::string data;
  for (const std::string& key : keys) data += Body(key);
  return data;
}

std::string IndexOf(const std::vector<std::string>& keys) {
  std::string index;
  for (const std::string& key : keys) index += key + "=Titulo " + key + "\r\n";
  return index;
}

Code CodeOf(const std::string& name, const std::string& base, const std::vector<std::string>& keys) {
  return Code{name, base, IndexOf(keys), DataOf(keys), ""};
}

class TopicSelectorTest : public ::testing::Test {
 protected:
  void Open(const std::vector<Code>& codes) {
    test_data::WriteCodes(app, codes);
    window = std::make_unique<TformLeis>(app.Path(), temp.Path(), test_data::CatalogueOf(codes));
    window->comboCodigosChange(window->comboCodigos);
  }
  void TearDown() override {
    window.reset();
    QApplication::processEvents();
  }

  vcl::ComboBox* List(int level) const { return window->TopicCombos()[level - 1]; }
  // The topic's one line; each body is a single paragraph.
  std::string Shown() const { return window->Texto->LinesStrings(0); }
  std::vector<int> VisibleLevels() const {
    std::vector<int> levels;
    for (int n = 1; n <= 31; ++n)
      if (!List(n)->isHidden()) levels.push_back(n);
    return levels;
  }
  void ExpectHeights(int panel, int logos) const {
    EXPECT_EQ(window->panelCombo->height(), panel);
    EXPECT_EQ(window->imageLogo->height(), logos);
    EXPECT_EQ(window->ImageLogo2->height(), logos);
  }

  test::TempDir app;
  test::TempDir temp;
  std::unique_ptr<TformLeis> window;
};

const std::vector<std::string> kSmallTree = {"1", "1-1", "1-1-1", "2"};

TEST_F(TopicSelectorTest, OpeningACodeLaysOutTheLevelsAlongFirstChildren) {
  Open({CodeOf("Pequeno", "pequeno", kSmallTree)});
  EXPECT_EQ(VisibleLevels(), (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(List(1)->count(), 2);
  EXPECT_EQ(List(1)->itemText(0), "Titulo 1");
  EXPECT_EQ(List(1)->itemText(1), "Titulo 2");
  EXPECT_EQ(List(2)->itemText(0), "Titulo 1-1");
  EXPECT_EQ(List(3)->itemText(0), "Titulo 1-1-1");
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(List(n)->currentIndex(), 0);
  EXPECT_EQ(Shown(), "T1-1-1");
  ExpectHeights(94, 87);
  EXPECT_EQ(window->LevelCount(), 3);
  EXPECT_EQ(window->labelTitulo->text(), QString::fromUtf8("Pequeno - Procura por tópicos"));
  EXPECT_EQ(window->labelTitulo->size(), window->labelTitulo->sizeHint());
  EXPECT_EQ(window->buttonProcurar->text(), "&Procurar palavra");
  EXPECT_FALSE(window->SearchMode());
  // The taller top panel pushes the text area down.
  window->show();
  QApplication::processEvents();
  EXPECT_EQ(window->panelTexto->y(), 94);
  EXPECT_FALSE(temp.Exists("~temp.rtf"));
}

TEST_F(TopicSelectorTest, ATopLevelChoiceRebuildsTheLevelsBelowIt) {
  Open({CodeOf("Pequeno", "pequeno", kSmallTree)});
  Choose(List(1), 1);
  EXPECT_EQ(VisibleLevels(), (std::vector<int>{1}));
  EXPECT_EQ(Shown(), "T2");
  ExpectHeights(50, 43);
  EXPECT_EQ(window->LevelCount(), 1);

  Choose(List(1), 0);
  EXPECT_EQ(VisibleLevels(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(List(2)->currentIndex(), 0);
  EXPECT_EQ(List(3)->currentIndex(), 0);
  EXPECT_EQ(Shown(), "T1-1-1");
  ExpectHeights(94, 87);
}

// The key comes from the lists down to the one that changed; the list below is refilled for
// the new choice rather than read.
TEST_F(TopicSelectorTest, ALevelTwoChoiceComposesFromListsOneAndTwoOnly) {
  Open({CodeOf("Largo", "largo", {"1", "1-1", "1-1-1", "1-1-2", "1-1-3", "1-2", "1-2-1", "2"})});
  Choose(List(3), 2);
  EXPECT_EQ(Shown(), "T1-1-3");
  EXPECT_EQ(window->LevelCount(), 3);

  Choose(List(2), 1);
  EXPECT_EQ(Shown(), "T1-2-1");
  ASSERT_EQ(List(3)->count(), 1);
  EXPECT_EQ(List(3)->itemText(0), "Titulo 1-2-1");
  EXPECT_EQ(List(3)->currentIndex(), 0);
  EXPECT_EQ(List(1)->currentIndex(), 0);
  EXPECT_EQ(List(2)->currentIndex(), 1);
}

TEST_F(TopicSelectorTest, TheThirtyFirstLevelIsTheDeepest) {
  std::vector<std::string> keys;
  std::string key = "1";
  keys.push_back(key);
  for (int level = 2; level <= 31; ++level) {
    key += "-1";
    keys.push_back(key);
  }
  const std::string sibling = key.substr(0, key.size() - 1) + "2";
  keys.push_back(sibling);
  Open({CodeOf("Fundo", "fundo", keys)});
  EXPECT_EQ(window->LevelCount(), 31);
  EXPECT_EQ(VisibleLevels().size(), 31u);
  ExpectHeights(710, 703);
  EXPECT_EQ(Shown(), "T" + key);

  ASSERT_EQ(List(31)->count(), 2);
  const QString before = List(30)->itemText(0);
  Choose(List(31), 1);
  EXPECT_EQ(Shown(), "T" + sibling);
  EXPECT_EQ(window->LevelCount(), 31);
  ExpectHeights(710, 703);
  EXPECT_EQ(List(30)->itemText(0), before);
}

TEST_F(TopicSelectorTest, InSearchModeAChoiceReadsItsEntryFromTheResultsFile) {
  Open({CodeOf("Pequeno", "pequeno", kSmallTree)});
  const std::string results = temp.Write("~temp.ini", "[indice]\r\n1=1-1-1\r\n2=1-1-1\r\n3=2\r\n4=1-1-1\r\n");
  TformLeisProbe::SetSearchMode(*window, true);
  TformLeisProbe::HoldResults(*window, results);
  // The lists as the search flow leaves them: the found titles in list 1, the others hidden.
  List(1)->clear();
  List(1)->addItems({"a", "b", "c", "d"});
  for (int n = 2; n <= 31; ++n) List(n)->hide();

  Choose(List(1), 2);
  EXPECT_EQ(Shown(), "T2");  // composed from the lists, the key would have been 3
  EXPECT_EQ(VisibleLevels(), (std::vector<int>{1}));
  EXPECT_EQ(List(1)->count(), 4);  // nothing rebuilt
  EXPECT_EQ(window->LevelCount(), 3);

  Choose(List(1), 3);
  EXPECT_EQ(Shown(), "T1-1-1");
}

// The find dialog is open but no search has run: the lists still hold the tree.
TEST_F(TopicSelectorTest, SearchModeWithoutResultsComposesTheKeyFromTheLists) {
  Open({CodeOf("Pequeno", "pequeno", kSmallTree)});
  TformLeisProbe::SetSearchMode(*window, true);
  ASSERT_FALSE(TformLeisProbe::HoldsResults(*window));
  Choose(List(1), 1);
  EXPECT_EQ(Shown(), "T2");
  EXPECT_EQ(window->LevelCount(), 1);
}

TEST_F(TopicSelectorTest, ChoosingACodeDeletesTheResultsAndLeavesSearchMode) {
  Open({CodeOf("Pequeno", "pequeno", kSmallTree), CodeOf("Segundo C\xF3"
                                                         "digo",
                                                         "segundo", {"1", "2", "3"})});
  const std::string results = temp.Write("~temp.ini", "[indice]\r\n1=2\r\n");
  TformLeisProbe::SetSearchMode(*window, true);
  TformLeisProbe::HoldResults(*window, results);
  window->buttonProcurar->setText(QStringLiteral("&Exibir todos os tópicos"));

  Choose(window->comboCodigos, 1);
  EXPECT_FALSE(temp.Exists("~temp.ini"));
  EXPECT_FALSE(window->SearchMode());
  EXPECT_FALSE(TformLeisProbe::HoldsResults(*window));
  EXPECT_EQ(window->CurrentCode(), 1);
  EXPECT_EQ(window->buttonProcurar->text(), "&Procurar palavra");
  EXPECT_EQ(window->labelTitulo->text(), QString::fromUtf8("Segundo Código - Procura por tópicos"));
  EXPECT_EQ(VisibleLevels(), (std::vector<int>{1}));
  EXPECT_EQ(List(1)->count(), 3);
  EXPECT_EQ(Shown(), "T1");
  ExpectHeights(50, 43);
}

// An empty or broken index has no topic 1: no list, an empty view, and nothing to report.
TEST_F(TopicSelectorTest, AnIndexWithoutTopicOneShowsNoListAndAnEmptyView) {
  Code broken = CodeOf("Quebrado", "quebrado", {"2", "2-1"});
  test::MessageBoxCatcher boxes;
  Open({broken});
  EXPECT_TRUE(VisibleLevels().empty());
  EXPECT_EQ(window->Texto->Text(), "");
  EXPECT_EQ(window->LevelCount(), 0);
  ExpectHeights(50, 43);  // the designed height, room for the title and the logos
  QApplication::processEvents();
  EXPECT_TRUE(boxes.Seen().empty());

  // A code with a tree opened afterwards lays out its levels again.
  window.reset();
  Open({broken, CodeOf("Pequeno", "pequeno", kSmallTree)});
  Choose(window->comboCodigos, 1);
  EXPECT_EQ(VisibleLevels(), (std::vector<int>{1, 2, 3}));
  Choose(window->comboCodigos, 0);
  EXPECT_TRUE(VisibleLevels().empty());
  EXPECT_EQ(window->Texto->Text(), "");
}

// A base name longer than 50 characters is kept whole, so the code opens with its topics.
TEST_F(TopicSelectorTest, ALongBaseNameOpensItsOwnFiles) {
  const std::string base(60, 'b');
  Open({CodeOf("Longo", base, kSmallTree)});
  EXPECT_EQ(window->CodeFiles()[0], base);
  EXPECT_EQ(VisibleLevels(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Shown(), "T1-1-1");
}

// A code whose files have gone opens with empty texts and no list.
TEST_F(TopicSelectorTest, ACodeWithoutFilesOpensEmpty) {
  test::MessageBoxCatcher boxes;
  window = std::make_unique<TformLeis>(app.Path(), temp.Path(),
                                       test_data::CatalogueOf({CodeOf("Sumido", "sumido", kSmallTree)}));
  window->comboCodigosChange(window->comboCodigos);
  EXPECT_TRUE(VisibleLevels().empty());
  EXPECT_EQ(window->Texto->Text(), "");
  QApplication::processEvents();
  EXPECT_TRUE(boxes.Seen().empty());
}

}  // namespace
}  // namespace qv::reader
