#include "reading_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_dir.h"

namespace qv::reader {
namespace {

// A data folder of three codes: a penal code, and a civil code in two volumes. Each index
// holds the articles it has; the text files are left empty, which the session never reads.
class ReadingSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteCode("cp", "1=Parte Geral\r\n1-1=Art. 1\xBA\r\n1-2=Art. 2\xBA\r\n2=Parte Especial\r\n2-1=Art. 121\r\n");
    WriteCode("cc-1", "1=Art. 1.367\r\n2=Art. 1.368\r\n");
    WriteCode("cc-2", "1=Art. 1.368-C\r\n2=Art. 2.046\r\n");
    session.SetFolders(app.Path(), {});
    session.SetCodes({{"C\xF3"
                       "digo Penal",
                       "cp"},
                      {"C\xF3"
                       "digo Civil \x97 Parte 1",
                       "cc-1"},
                      {"C\xF3"
                       "digo Civil \x97 Parte 2",
                       "cc-2"}});
  }
  void WriteCode(const std::string& base, const std::string& index) const {
    app.Write("dados/" + base + ".idx", "[indice]\r\n" + index);
    for (const char* extension : {".hdr", ".dat", ".prc"}) app.Write("dados/" + base + extension, "");
  }

  test::TempDir app;
  test::TempDir temp;
  ReadingSession session{temp.Path()};
};

TEST_F(ReadingSessionTest, TakesTheFoldersAndAtMostThirtyCodes) {
  EXPECT_EQ(session.DataDir(), app.Path() + "dados/");
  EXPECT_EQ(session.TempFilePath("~temp.ini"), temp.Path() + "~temp.ini");
  EXPECT_EQ(ReadingSession(std::string()).TempFilePath("~temp.ini"), "");

  std::vector<datasets::CodeEntry> many;
  for (int i = 1; i <= 31; ++i) many.push_back({"Nome", "base" + std::to_string(i)});
  EXPECT_EQ(session.SetCodes(many), 30);
  EXPECT_EQ(session.CodeFiles()[29], "base30");
  EXPECT_EQ(session.CodeFiles()[30], "");
  session.SetFolders(app.Path(), "/outra/");
  EXPECT_EQ(session.DataDir(), "/outra/");
}

// Opening a code leaves the search: its results go, with their file.
TEST_F(ReadingSessionTest, OpeningACodeDropsTheResultsAndTheirFile) {
  session.OpenCode(0);
  ASSERT_TRUE(session.StartResults());
  ASSERT_TRUE(session.WriteResult(1, "1-2"));
  session.SetSearchMode(true);
  EXPECT_TRUE(session.ShowsResults());
  EXPECT_EQ(session.ResultKey(1), "1-2");
  ASSERT_TRUE(temp.Exists("~temp.ini"));

  session.OpenCode(2);
  EXPECT_EQ(session.CurrentCode(), 2);
  EXPECT_FALSE(session.SearchMode());
  EXPECT_FALSE(session.HoldsResults());
  EXPECT_FALSE(temp.Exists("~temp.ini"));
  EXPECT_EQ(session.TopicTitle("2"), "Art. 2.046");
}

// Without a temporary folder there is nowhere to keep results: the search cannot start.
TEST_F(ReadingSessionTest, NoResultsWithoutATemporaryFolder) {
  ReadingSession homeless{std::string()};
  EXPECT_FALSE(homeless.StartResults());
  EXPECT_FALSE(homeless.WriteResult(1, "1"));
  EXPECT_EQ(homeless.ResultKey(1), "");
}

// Each topic shown is a step of the history, unless it is shown on the way to a place.
TEST_F(ReadingSessionTest, TopicsShownAreRecordedUnlessPaused) {
  session.OpenCode(0);
  session.TopicShown("1-1", "", 0);
  {
    const ReadingSession::RecordingPause pause(session);
    session.TopicShown("1-2", "", 0);
    {
      const ReadingSession::RecordingPause inner(session);
      session.TopicShown("2-1", "", 0);
    }
    session.TopicShown("2-1", "", 0);  // still paused by the outer one
  }
  EXPECT_EQ(session.CurrentKey(), "2-1");
  EXPECT_EQ(session.History().Size(), 1u);
  session.TopicShown("1-2", "", 0);
  EXPECT_EQ(session.History().Size(), 2u);
  EXPECT_EQ(*session.History().Current(), (TopicPlace{0, "1-2", {}, 0}));
}

// The word and the entry belong to a place only while the results are shown.
TEST_F(ReadingSessionTest, APlaceCarriesTheWordOnlyInTheResults) {
  session.OpenCode(1);
  session.TopicShown("2", "prazo", 3);
  EXPECT_EQ(*session.History().Current(), (TopicPlace{1, "2", {}, 0}));
  ASSERT_TRUE(session.StartResults());
  ASSERT_TRUE(session.WriteResult(1, "2"));
  EXPECT_EQ(session.Place("prazo", 3), (TopicPlace{1, "2", {}, 0}));  // results held, but not shown
  session.SetSearchMode(true);
  EXPECT_EQ(session.Place("prazo", 3), (TopicPlace{1, "2", "prazo", 3}));
  session.DropResults(false);
  EXPECT_TRUE(temp.Exists("~temp.ini"));
  EXPECT_EQ(session.Place("prazo", 3), (TopicPlace{1, "2", {}, 0}));
}

TEST_F(ReadingSessionTest, TheResultsAtHandServeTheSameCodeAndWord) {
  session.OpenCode(0);
  ASSERT_TRUE(session.StartResults());
  session.SetSearchMode(true);
  struct Case {
    TopicPlace place;
    std::string typed;
    bool serve;
  };
  const Case cases[] = {
      {{0, "1-1", "pena", 2}, "pena", true},
      {{0, "1-1", "pena", 2}, "Pena", false},
      {{1, "1", "pena", 2}, "pena", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + " in code " + std::to_string(c.place.code));
    EXPECT_EQ(session.ResultsServe(c.place, c.typed), c.serve);
  }
  session.SetSearchMode(false);
  EXPECT_FALSE(session.ResultsServe(cases[0].place, "pena"));
}

TEST_F(ReadingSessionTest, ARememberedPlaceIsOpenedOnlyWhereItStillExists) {
  session.OpenCode(0);
  session.TopicShown("1-1", "", 0);
  struct Case {
    const char* code;
    const char* key;
    std::optional<int> open;
  };
  const Case cases[] = {
      {"cc-2", "2", 2},        // another code
      {"cp", "2-1", 0},        // another topic of the open code
      {"cp", "1-1", {}},       // the place shown already
      {"cc-2", "3", {}},       // a topic that is gone
      {"cc-2", "02", {}},      // a key not spelled as the reader spells keys
      {"cc-2", "1/../1", {}},  //
      {"revogado", "1", {}},   // a code that is gone
      {"", "1", {}},           //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.key);
    EXPECT_EQ(session.CodeToRestore(c.code, c.key), c.open);
  }
}

// An article is looked for in the open code, then in the other volumes of its law.
TEST_F(ReadingSessionTest, ArticlesAreFoundInTheVolumesOfTheLaw) {
  session.OpenCode(1);
  EXPECT_EQ(session.ArticleVolumes(), (std::vector<int>{1, 2}));
  EXPECT_EQ(session.ArticleKey(1, "1.368"), "2");
  EXPECT_EQ(session.ArticleKey(2, "1.368-C"), "1");
  EXPECT_EQ(session.ArticleKey(2, "1.367"), "");
  EXPECT_EQ(session.ArticleKey(7, "1.367"), "");
  session.OpenCode(0);
  EXPECT_EQ(session.ArticleVolumes(), (std::vector<int>{0}));
}

TEST(KeyPositionsTest, ComponentsOutOfRangeReadAsZero) {
  struct Case {
    const char* key;
    std::vector<int> positions;
  };
  const Case cases[] = {
      {"1", {1}},
      {"2-10-3", {2, 10, 3}},
      {"2147483647", {2147483647}},
      {"2147483648-1", {0, 1}},
      {"99999999999999999999-2", {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(KeyPositions(c.key), c.positions);
  }
}

}  // namespace
}  // namespace qv::reader
