// The reader started on the bundled library, as a person gets it.

#include "library.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ansi.h"
#include "catalogue.h"
#include "combo_box.h"
#include "dataset.h"
#include "find_dialog.h"
#include "main_probe.h"
#include "main_window.h"
#include "modal_helpers.h"
#include "reader_fixture.h"
#include "rich_edit.h"

namespace qv::reader {
namespace {

using test_data::Choose;

class LibraryTest : public test::ReaderFixture {
 protected:
  // The order matters: the manifest is checked first, then the codes are loaded, then the reader
  // is shown. An empty manifest fails here, so the tests below cannot pass over an empty library.
  void SetUp() override {
    ReaderFixture::SetUp();
    library = test::LibraryManifest();
    ASSERT_FALSE(library.empty());
    LoadBundledCodes();
    ShowReader(BundledReader());
  }

  // The titles of the topics where the word is found, over the code and all its volumes.
  std::vector<QString> Hits(const std::string& base, const QString& word) {
    // For each loaded entry that is the code or one of its volumes, this selects the entry, opens
    // the search, searches the word and gathers every title in the first topic list. An entry
    // whose search raises a message box adds nothing, so volumes without the word are skipped
    // rather than failing.
    std::vector<QString> hits;
    for (std::size_t i = 0; i < codes.size(); ++i) {
      if (!test::IsCodeOrVolume(codes[i].baseName, base)) continue;
      // A previous entry may have left the window in search mode. This click returns to the tree,
      // so the click below enters the search instead of leaving it.
      if (window->SearchMode()) window->buttonProcurar->click();  // back to the tree
      Choose(window->comboCodigos, static_cast<int>(i));
      // The catcher is made anew for each entry, so Seen holds only the boxes of this entry's
      // search.
      test::MessageBoxCatcher boxes;  // a volume without the word says so
      window->buttonProcurar->click();
      window->FindDialog->SetFindText(word);
      window->FindDialog->FindButton()->click();
      if (!boxes.Seen().empty()) continue;
      // After a search that found the word, the first topic list holds one title per hit.
      vcl::ComboBox* results = window->TopicCombos()[0];
      for (int n = 0; n < results->count(); ++n) hits.push_back(results->itemText(n));
    }
    return hits;
  }

  std::vector<test::LibraryCode> library;
};

TEST_F(LibraryTest, TheCodesAreListedInTheCatalogueOrderAndEachOpensAtItsFirstTopic) {
  ASSERT_EQ(window->comboCodigos->count(), static_cast<int>(codes.size()));
  // at walks the loaded entries alongside the manifest. Each manifest code must start at at, and
  // then its run of volumes is skipped. For example, with entries for cf, a volume of cf and cp,
  // at goes 0, 2, 3.
  std::size_t at = 0;
  for (const test::LibraryCode& code : library) {
    ASSERT_LT(at, codes.size());
    EXPECT_TRUE(test::IsCodeOrVolume(codes[at].baseName, code.base)) << codes[at].baseName;
    while (at < codes.size() && test::IsCodeOrVolume(codes[at].baseName, code.base)) ++at;
  }
  // No loaded entry is left past the last manifest code.
  EXPECT_EQ(at, codes.size());

  // One catcher spans every selection, so opening any code must raise no message box.
  test::MessageBoxCatcher boxes;
  for (int i = 0; i < window->comboCodigos->count(); ++i) {
    SCOPED_TRACE(codes[static_cast<std::size_t>(i)].baseName);
    // The stored display name goes through Utf8From1252 before it is compared with the combo text.
    EXPECT_EQ(window->comboCodigos->itemText(i).toStdString(),
              platform::Utf8From1252(codes[static_cast<std::size_t>(i)].displayName));
    Choose(window->comboCodigos, i);
    // Every list down from the top stands at its first topic.
    ASSERT_GT(window->LevelCount(), 0);
    for (int level = 0; level < window->LevelCount(); ++level)
      EXPECT_EQ(window->TopicCombos()[level]->currentIndex(), 0);
    const std::string shown = window->Texto->Text();
    EXPECT_FALSE(shown.empty());
    // The text shown must not be the data-file error message.
    EXPECT_EQ(shown.find("Erro no arquivo de dados"), std::string::npos);
  }
  EXPECT_TRUE(boxes.Seen().empty());
}

struct WordCase {
  const char* base;
  const char* word;  // UTF-8
  const char* hit;   // UTF-8, a title among the hits
};

class LibrarySearch : public LibraryTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(LibrarySearch, TheWordSearchFindsTheArticle) {
  // A base missing from the manifest would make Hits search nothing, so it fails here with the
  // base named.
  ASSERT_NE(test::FindLibraryCode(library, GetParam().base), nullptr) << GetParam().base;
  const std::vector<QString> hits = Hits(GetParam().base, QString::fromUtf8(GetParam().word));
  // On failure, the message gives how many titles were gathered.
  EXPECT_NE(std::find(hits.begin(), hits.end(), QString::fromUtf8(GetParam().hit)), hits.end())
      << hits.size() << " hits";
}

// Test names are the base alone, so each base may appear only once in these values.
INSTANTIATE_TEST_SUITE_P(Cases, LibrarySearch,
                         testing::Values(WordCase{"cf", "habeas", "Art. 5º"},
                                         WordCase{"cp", "feminicídio", "Art. 121-A"},
                                         WordCase{"cc", "nascituro", "Art. 2º"}),
                         [](const testing::TestParamInfo<WordCase>& info) { return std::string(info.param.base); });

struct ArticleCase {
  const char* base;
  const char* typed;          // UTF-8, as a person types it in "Ir para o artigo"
  const char* title;          // UTF-8, the topic's title in the index
  const char* top = nullptr;  // UTF-8, the start of the title of its top-level topic, when it matters
};

class LibraryGoTo : public LibraryTest, public ::testing::WithParamInterface<ArticleCase> {};

// Going to an article of a real code opens it, and going back returns to the topic before.
TEST_P(LibraryGoTo, TheArticleOpensAndBackReturns) {
  // The match is on the exact base name, not its volumes, so the code's first entry is chosen.
  const auto code = std::find_if(codes.begin(), codes.end(),
                                 [](const datasets::CodeEntry& c) { return c.baseName == GetParam().base; });
  ASSERT_NE(code, codes.end()) << GetParam().base;
  Choose(window->comboCodigos, static_cast<int>(code - codes.begin()));
  // before is the key of the topic the code opens at; GoBack must return to it.
  const std::string before = window->CurrentKey();

  // GoToArticle returns an empty string when it opens the article.
  EXPECT_EQ(window->GoToArticle(QString::fromUtf8(GetParam().typed)).toStdString(), "");
  // The data set is opened straight from the bundled folder, so the title is read apart from the
  // window's own state.
  const datasets::DataSet dataSet = datasets::OpenDataSetFromFolder(test::BundledLibraryFolder(), GetParam().base);
  EXPECT_EQ(platform::Utf8From1252(datasets::TopicTitle(dataSet, window->CurrentKey())), GetParam().title);
  if (GetParam().top != nullptr) {
    const std::string key = window->CurrentKey();
    // The top-level key is the part of the current key before its first '-'. With no '-', find
    // returns npos and substr keeps the whole key.
    EXPECT_TRUE(
        platform::Utf8From1252(datasets::TopicTitle(dataSet, key.substr(0, key.find('-')))).starts_with(GetParam().top))
        << key;
  }
  EXPECT_FALSE(window->Texto->Text().empty());

  window->GoBack();
  EXPECT_EQ(window->CurrentKey(), before);
}

// Bases repeat among the cases, so the index is appended, as in cp_0 and cp_1.
INSTANTIATE_TEST_SUITE_P(Cases, LibraryGoTo,
                         testing::Values(ArticleCase{"cp", "121", "Art. 121"}, ArticleCase{"cp", "121-A", "Art. 121-A"},
                                         ArticleCase{"cc", "art. 1.368-C", "Art. 1.368-C"},
                                         ArticleCase{"cc", "1368c", "Art. 1.368-C"},
                                         ArticleCase{"cf", "5\xC2\xBA", "Art. 5\xC2\xBA"},
                                         ArticleCase{"cp", "359-M-A", "Art. 359-M-A"},
                                         ArticleCase{"cp", "art. 359-m-b", "Art. 359-M-B"},
                                         ArticleCase{"cf", "54", "Art. 54", "T\xC3\x8DTULO IV"},
                                         ArticleCase{"cf", "ADCT 54", "Art. 54", "ATO DAS DISPOSI"},
                                         ArticleCase{"cf", "adct art. 1\xC2\xBA", "Art. 1\xC2\xBA", "ATO DAS DISPOSI"},
                                         ArticleCase{"clt", "1", "Art. 1\xC2\xBA", "CONSOLIDA"},
                                         ArticleCase{"clt", "ato 1", "Art. 1\xC2\xBA", "Art. 1\xC2\xBA"}),
                         [](const testing::TestParamInfo<ArticleCase>& info) {
                           return std::string(info.param.base) + "_" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace qv::reader
