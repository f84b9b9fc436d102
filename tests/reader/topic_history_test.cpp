#include "topic_history.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::reader {
namespace {

TopicPlace Tree(int code, const std::string& key) { return {code, key, {}, 0}; }

TEST(TopicHistoryTest, BackAndForwardLikeABrowser) {
  TopicHistory history;
  EXPECT_FALSE(history.Back());
  EXPECT_FALSE(history.Forward());
  EXPECT_EQ(history.Current(), nullptr);

  history.Visit(Tree(0, "1"));
  history.Visit(Tree(0, "2-1"));
  history.Visit(Tree(1, "1"));  // another code is a step like any other
  EXPECT_EQ(history.Back(), Tree(0, "2-1"));
  EXPECT_EQ(history.Back(), Tree(0, "1"));
  EXPECT_FALSE(history.Back());
  EXPECT_EQ(history.Forward(), Tree(0, "2-1"));
  EXPECT_EQ(history.Forward(), Tree(1, "1"));
  EXPECT_FALSE(history.Forward());
  EXPECT_EQ(*history.Current(), Tree(1, "1"));
}

TEST(TopicHistoryTest, ANewPlaceDropsThoseAhead) {
  TopicHistory history;
  history.Visit(Tree(0, "1"));
  history.Visit(Tree(0, "2"));
  history.Visit(Tree(0, "3"));
  history.Back();
  history.Back();
  history.Visit(Tree(0, "4"));
  EXPECT_FALSE(history.CanGoForward());
  EXPECT_EQ(history.Size(), 2u);
  EXPECT_EQ(history.Back(), Tree(0, "1"));
}

// The same topic shown again (a list chosen anew) is no step; the same topic found by a search
// is another place.
TEST(TopicHistoryTest, RepeatsAreNoSteps) {
  TopicHistory history;
  history.Visit(Tree(0, "1"));
  history.Visit(Tree(0, "1"));
  EXPECT_EQ(history.Size(), 1u);
  history.Visit({0, "1", "prazo", 1});
  history.Visit({0, "1", "prazo", 1});
  EXPECT_EQ(history.Size(), 2u);
  history.Visit({0, "1", "prazo", 2});
  EXPECT_EQ(history.Size(), 3u);
}

// Going back and showing the place reached once more (the list chosen anew) is no new step: the
// places ahead stay ahead.
TEST(TopicHistoryTest, ShowingThePlaceReachedByGoingBackKeepsThePlacesAhead) {
  TopicHistory history;
  history.Visit(Tree(0, "1"));
  history.Visit(Tree(0, "2"));
  history.Visit(Tree(0, "3"));
  history.Back();
  history.Back();
  history.Visit(Tree(0, "1"));
  EXPECT_EQ(history.Size(), 3u);
  EXPECT_EQ(history.Position(), 0u);
  EXPECT_EQ(history.Forward(), Tree(0, "2"));
  EXPECT_EQ(history.Forward(), Tree(0, "3"));
  EXPECT_FALSE(history.Forward());
}

TEST(TopicHistoryTest, KeepsTheLastHundredSteps) {
  TopicHistory history;
  for (int i = 1; i <= 130; ++i) history.Visit(Tree(0, std::to_string(i)));
  EXPECT_EQ(history.Size(), 100u);
  int steps = 0;
  std::optional<TopicPlace> place;
  while (auto back = history.Back()) {
    place = back;
    ++steps;
  }
  EXPECT_EQ(steps, 99);
  EXPECT_EQ(place, Tree(0, "31"));
}

TEST(TopicHistoryTest, ALimitOfOneKeepsOnlyTheCurrentPlace) {
  TopicHistory history(1);
  history.Visit(Tree(0, "1"));
  history.Visit(Tree(0, "2"));
  EXPECT_FALSE(history.CanGoBack());
  EXPECT_EQ(*history.Current(), Tree(0, "2"));
}

}  // namespace
}  // namespace qv::reader
