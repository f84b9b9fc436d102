/*
 * Keeps the places shown as a browser-style back and forward list, capped at a limit of at least
 * one, with current_ indexing the place in view.
 */
#include "topic_history.h"

#include <algorithm>

namespace qv::reader {

TopicHistory::TopicHistory(std::size_t limit) : limit_(std::max<std::size_t>(limit, 1)) {}

void TopicHistory::Visit(const TopicPlace& place) {
  if (!places_.empty() && places_[current_] == place) return;
  // The places ahead of the current one are dropped before the new place is added.
  if (!places_.empty()) places_.erase(places_.begin() + static_cast<std::ptrdiff_t>(current_) + 1, places_.end());
  places_.push_back(place);
  while (places_.size() > limit_) places_.pop_front();
  // For example, with limit 3 holding A, B, C, visiting D trims A, leaving B, C, D with current 2.
  current_ = places_.size() - 1;
}

std::optional<TopicPlace> TopicHistory::Back() {
  if (!CanGoBack()) return std::nullopt;
  return places_[--current_];
}

std::optional<TopicPlace> TopicHistory::Forward() {
  if (!CanGoForward()) return std::nullopt;
  return places_[++current_];
}

}  // namespace qv::reader
