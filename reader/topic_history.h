#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace qv::reader {

// One place the reader has shown: a topic of the tree, or an entry of a search's results.
struct TopicPlace {
  int code = 0;            // index in the list of codes
  std::string key;         // the topic shown
  std::string searchWord;  // UTF-8, as typed; empty for a place in the tree
  int resultEntry = 0;     // 1-based entry of the results when searchWord is set
  bool allCodes = false;   // the results were those of the search over every code

  bool operator==(const TopicPlace&) const = default;
};

// The places shown, as a browser keeps them: a new place drops those ahead of the current one,
// and the oldest go once there are more than the limit.
class TopicHistory {
 public:
  static constexpr std::size_t kDefaultLimit = 100;

  explicit TopicHistory(std::size_t limit = kDefaultLimit);

  // Records a place that was shown; showing the current place again records nothing.
  void Visit(const TopicPlace& place);
  bool CanGoBack() const { return current_ > 0; }
  bool CanGoForward() const { return current_ + 1 < places_.size(); }
  // Moves one step and returns the place to show; nothing when there is no step that way.
  std::optional<TopicPlace> Back();
  std::optional<TopicPlace> Forward();

  const TopicPlace* Current() const { return places_.empty() ? nullptr : &places_[current_]; }
  std::size_t Size() const { return places_.size(); }
  std::size_t Position() const { return current_; }

 private:
  std::size_t limit_;
  std::deque<TopicPlace> places_;
  std::size_t current_ = 0;
};

}  // namespace qv::reader
