#include "law_volumes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataset_writer.h"
#include "law_markdown.h"

namespace qv::datasets {
namespace {

// Titles 1..titles, title t holding t articles of `words` words each, numbered on throughout.
LawCode Law(int titles, int words) {
  std::string markdown = "# Lei\n\n";
  int article = 1;
  for (int t = 1; t <= titles; ++t) {
    markdown += "## T" + std::to_string(t) + "\n\n";
    for (int a = 0; a < t; ++a) {
      markdown += "**Art. " + std::to_string(article++) + "\xC2\xBA** ";
      for (int w = 0; w < words; ++w) markdown += "palavra ";
      markdown += "\n\n";
    }
  }
  LawParseResult parsed = ParseLawMarkdown(markdown);
  EXPECT_EQ(parsed.error, "");
  return std::move(parsed.code);
}

std::size_t DataSize(const LawCode& code) {
  std::vector<MissingCharacter> missing;
  return BuildCodeFiles(code, missing).data.size();
}

std::vector<std::string> Keys(const LawCode& code) {
  std::vector<std::string> keys;
  for (const LawTopic& topic : code.topics) keys.push_back(topic.key);
  return keys;
}

TEST(LawVolumes, ALawThatFitsToTheByteIsOneVolumeOfItsOwnTopics) {
  const LawCode law = Law(3, 10);
  const std::size_t size = DataSize(law);
  const LawVolumesResult fits = SplitLawIntoVolumes(law, size);
  ASSERT_EQ(fits.error, "");
  ASSERT_EQ(fits.volumes.size(), 1u);
  EXPECT_EQ(Keys(fits.volumes[0].code), Keys(law));

  const LawVolumesResult over = SplitLawIntoVolumes(law, size - 1);
  ASSERT_EQ(over.error, "");
  EXPECT_EQ(over.volumes.size(), 2u);
}

// Twelve titles of growing size: the volumes cover the law in order, each within the limit
// as built, with its titles numbered from 1, and none could take the next title as well.
TEST(LawVolumes, TheFewestVolumesEachWithinTheLimit) {
  const LawCode law = Law(12, 30);
  for (const std::size_t limit : {DataSize(law) / 2, DataSize(law) / 3, DataSize(law) / 5}) {
    SCOPED_TRACE(limit);
    const LawVolumesResult split = SplitLawIntoVolumes(law, limit);
    ASSERT_EQ(split.error, "");
    ASSERT_GE(split.volumes.size(), 2u);
    std::size_t topics = 0;
    for (std::size_t v = 0; v < split.volumes.size(); ++v) {
      const LawCode& volume = split.volumes[v].code;
      EXPECT_LE(DataSize(volume), limit);
      EXPECT_EQ(volume.topics.front().key, "1");
      for (std::size_t i = 0; i < volume.topics.size(); ++i) {
        EXPECT_EQ(volume.topics[i].title, law.topics[topics + i].title);
        const std::string& key = law.topics[topics + i].key;
        EXPECT_EQ(volume.topics[i].key.substr(volume.topics[i].key.find('-') == std::string::npos
                                                  ? volume.topics[i].key.size()
                                                  : volume.topics[i].key.find('-')),
                  key.substr(key.find('-') == std::string::npos ? key.size() : key.find('-')));
      }
      topics += volume.topics.size();
      if (v + 1 == split.volumes.size()) continue;
      // The volume with the next title added no longer fits.
      LawCode more = volume;
      const std::string next = std::to_string(std::stoi(volume.topics.back().key) + 1);
      for (const LawTopic& topic : split.volumes[v + 1].code.topics) {
        if (topic.key.substr(0, topic.key.find('-')) != "1") break;
        LawTopic moved = topic;
        moved.key = next + topic.key.substr(1);
        more.topics.push_back(moved);
      }
      EXPECT_GT(DataSize(more), limit);
    }
    EXPECT_EQ(topics, law.topics.size());
  }
}

// Titles 1..titles of the same shape, each of `articles` articles of `words` words, the
// articles numbered from `firstArticle`.
LawCode EvenLaw(int titles, int articles, int words, int firstArticle = 1) {
  std::string markdown = "# Lei\n\n";
  int article = firstArticle;
  for (int t = 1; t <= titles; ++t) {
    markdown += "## T\n\n";
    for (int a = 0; a < articles; ++a) {
      markdown += "**Art. " + std::to_string(article++) + "\xC2\xBA** ";
      for (int w = 0; w < words; ++w) markdown += "palavra ";
      markdown += "\n\n";
    }
  }
  LawParseResult parsed = ParseLawMarkdown(markdown);
  EXPECT_EQ(parsed.error, "");
  return std::move(parsed.code);
}

// A title's size is that of its markers as numbered in its own volume: of twenty titles where
// the last ten fit a volume exactly (and the first ten, of shorter article numbers, too), two
// volumes are made. Sized by their numbers in the whole law, titles 11 to 20 would each seem
// longer by a digit per marker, and take three.
TEST(LawVolumes, ATitleIsMeasuredByItsNumberInItsVolume) {
  const LawCode law = EvenLaw(20, 100, 12);
  const std::size_t lastTen = DataSize(EvenLaw(10, 100, 12, 1001));
  const LawVolumesResult split = SplitLawIntoVolumes(law, lastTen);
  ASSERT_EQ(split.error, "");
  ASSERT_EQ(split.volumes.size(), 2u);
  EXPECT_EQ(DataSize(split.volumes[1].code), lastTen);
  for (const LawVolume& volume : split.volumes) EXPECT_EQ(volume.code.topics.back().key, "10-100");
}

TEST(LawVolumes, EachVolumeIsNamedAfterItsFirstAndLastArticle) {
  const LawCode law = Law(4, 10);  // articles 1-1, 2-3, 4-6, 7-10
  const LawVolumesResult split = SplitLawIntoVolumes(law, DataSize(law) * 6 / 10);
  ASSERT_EQ(split.volumes.size(), 2u);
  EXPECT_EQ(VolumeName("Lei", split.volumes[0], 1), "Lei \xE2\x80\x94 arts. 1\xC2\xBA a 6\xC2\xBA");
  EXPECT_EQ(VolumeName("Lei", split.volumes[1], 2), "Lei \xE2\x80\x94 arts. 7\xC2\xBA a 10\xC2\xBA");

  LawVolume one;
  one.firstArticle = one.lastArticle = "5\xC2\xBA-A";
  EXPECT_EQ(VolumeName("Lei", one, 1), "Lei \xE2\x80\x94 art. 5\xC2\xBA-A");
  EXPECT_EQ(VolumeName("Lei", LawVolume{}, 3), "Lei \xE2\x80\x94 parte 3");
}

TEST(LawVolumes, ATitleLargerThanAVolumeIsRefusedWithItsLine) {
  const LawCode law = Law(3, 40);
  const LawVolumesResult split = SplitLawIntoVolumes(law, DataSize(law) / 3);
  EXPECT_TRUE(split.volumes.empty());
  EXPECT_NE(split.error.find("\xC2\xABT3\xC2\xBB"), std::string::npos) << split.error;
  EXPECT_EQ(split.errorLine, law.topics[law.topics.size() - 4].line);
}

}  // namespace
}  // namespace qv::datasets
