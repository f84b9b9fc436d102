#include "placement.h"

#include <algorithm>
#include <cstring>

namespace qv::notes {
namespace {

// The length of a blank at `i` (ASCII white space or a no-break space), 0 when none.
std::size_t BlankAt(std::string_view text, std::size_t i) {
  const char c = text[i];
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') return 1;
  if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') return 2;
  return 0;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The text with every run of blanks made one space, and for each of its bytes the offset of the
// byte of the original it stands for.
struct Folded {
  std::string text;
  std::vector<std::uint32_t> from;
};

Folded FoldBlanks(std::string_view text) {
  Folded folded;
  folded.text.reserve(text.size());
  folded.from.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t blank = BlankAt(text, i);
    if (blank == 0) {
      folded.text.push_back(text[i]);
      folded.from.push_back(static_cast<std::uint32_t>(i));
      ++i;
      continue;
    }
    if (folded.text.empty() || folded.text.back() != ' ') {
      folded.text.push_back(' ');
      folded.from.push_back(static_cast<std::uint32_t>(i));
    }
    i += blank;
  }
  return folded;
}

std::string CollapseBlanks(std::string_view text) { return FoldBlanks(text).text; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The last `chars` characters of `text`, or its first when `fromEnd` is false.
std::string_view CutChars(std::string_view text, std::size_t chars, bool fromEnd) {
  if (fromEnd) {
    std::size_t i = text.size();
    for (std::size_t n = 0; i > 0 && n < chars; ++n) {
      --i;
      while (i > 0 && IsContinuation(text[i])) --i;
    }
    return text.substr(i);
  }
  std::size_t i = 0;
  for (std::size_t n = 0; i < text.size() && n < chars; ++n) {
    ++i;
    while (i < text.size() && IsContinuation(text[i])) ++i;
  }
  return text.substr(0, i);
}

// Knuth-Morris-Pratt: every place of `needle` in `haystack` in time linear in both, whatever
// their bytes.
class Finder {
 public:
  explicit Finder(std::string_view needle) : needle_(needle), fail_(needle.size(), 0) {
    for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
      while (k > 0 && needle[i] != needle[k]) k = fail_[k - 1];
      if (needle[i] == needle[k]) ++k;
      fail_[i] = k;
    }
  }
  template <typename Call>
  void ForEach(std::string_view haystack, Call&& call) const {
    if (needle_.empty()) return;
    for (std::size_t i = 0, k = 0; i < haystack.size(); ++i) {
      if (k == 0) {
        // Nothing matched yet: jump to the next place of the needle's first byte.
        const void* next = std::memchr(haystack.data() + i, needle_[0], haystack.size() - i);
        if (next == nullptr) return;
        i = static_cast<std::size_t>(static_cast<const char*>(next) - haystack.data());
      }
      while (k > 0 && haystack[i] != needle_[k]) k = fail_[k - 1];
      if (haystack[i] == needle_[k]) ++k;
      if (k == needle_.size()) {
        call(i + 1 - k);
        k = fail_[k - 1];
      }
    }
  }

 private:
  std::string_view needle_;
  std::vector<std::size_t> fail_;
};

std::size_t CommonSuffix(std::string_view text, std::size_t end, std::string_view context) {
  std::size_t n = 0;
  while (n < context.size() && n < end && text[end - 1 - n] == context[context.size() - 1 - n]) ++n;
  return n;
}

std::size_t CommonPrefix(std::string_view text, std::size_t begin, std::string_view context) {
  std::size_t n = 0;
  while (n < context.size() && begin + n < text.size() && text[begin + n] == context[n]) ++n;
  return n;
}

Placement Place(const Folded& folded, const HighlightAnchor& anchor) {
  Placement placement;
  const std::string_view text = folded.text;
  if (anchor.quote.empty() || anchor.quote.size() > kMaxQuoteBytes) return placement;
  std::size_t count = 0;
  std::size_t exact = std::string_view::npos;
  std::size_t best = std::string_view::npos;
  std::size_t bestScore = 0;
  bool bestTied = false;
  Finder(anchor.quote).ForEach(text, [&](std::size_t at) {
    ++count;
    if (exact != std::string_view::npos) return;
    const std::size_t before = CommonSuffix(text, at, anchor.before);
    const std::size_t after = CommonPrefix(text, at + anchor.quote.size(), anchor.after);
    if (before == anchor.before.size() && after == anchor.after.size()) {
      exact = at;
      return;
    }
    const std::size_t score = before + after;
    if (best == std::string_view::npos || score > bestScore) {
      best = at;
      bestScore = score;
      bestTied = false;
    } else if (score == bestScore) {
      bestTied = true;
    }
  });
  std::size_t at = std::string_view::npos;
  if (exact != std::string_view::npos) {
    at = exact;
    placement.how = PlaceHow::kExact;
  } else if (count == 1) {
    at = best;
    placement.how = PlaceHow::kQuoteOnly;
  } else if (count > 1 && !bestTied && bestScore > 0) {
    at = best;
    placement.how = PlaceHow::kBestContext;
  }
  if (at == std::string_view::npos) {
    placement.how = PlaceHow::kUnplaced;
    return placement;
  }
  // A quote never begins or ends with a blank, so its ends map to bytes of the original.
  placement.begin = folded.from[at];
  placement.end = folded.from[at + anchor.quote.size() - 1] + 1;
  return placement;
}

}  // namespace

HighlightAnchor NormalizeAnchor(std::string_view quote, std::string_view before, std::string_view after) {
  HighlightAnchor anchor;
  anchor.quote = std::string(Trim(CollapseBlanks(quote)));
  if (anchor.quote.size() > kMaxQuoteBytes) {
    anchor.quote.clear();
    return anchor;
  }
  anchor.before = std::string(CutChars(CollapseBlanks(before), kContextChars, true));
  anchor.after = std::string(CutChars(CollapseBlanks(after), kContextChars, false));
  return anchor;
}

HighlightAnchor AnchorFor(std::string_view text, std::size_t begin, std::size_t end) {
  end = std::min(end, text.size());
  begin = std::min(begin, end);
  while (begin > 0 && begin < text.size() && IsContinuation(text[begin])) --begin;
  while (end < text.size() && IsContinuation(text[end])) ++end;
  // The context is cut from the text before and after, blanks collapsed first so that the
  // kContextChars counted are those stored.
  const std::size_t reach = kContextChars * 4 * 4;  // enough bytes for the characters and blanks
  const std::size_t beforeFrom = begin > reach ? begin - reach : 0;
  std::string quote = CollapseBlanks(text.substr(begin, end - begin));
  std::string before = CollapseBlanks(text.substr(beforeFrom, begin - beforeFrom));
  std::string after = CollapseBlanks(text.substr(end, std::min(reach, text.size() - end)));
  // Blanks trimmed off the quote belong to its context.
  const std::string_view trimmed = Trim(quote);
  if (trimmed.empty() || trimmed.size() > kMaxQuoteBytes) return {};
  const std::size_t lead = static_cast<std::size_t>(trimmed.data() - quote.data());
  const std::size_t trail = quote.size() - lead - trimmed.size();
  if (lead > 0 && (before.empty() || before.back() != ' ')) before += ' ';
  if (trail > 0 && (after.empty() || after.front() != ' ')) after.insert(after.begin(), ' ');
  return NormalizeAnchor(trimmed, before, after);
}

std::vector<Placement> PlaceAnchors(std::string_view text, const std::vector<StoredAnchor>& anchors) {
  std::vector<Placement> placements;
  placements.reserve(anchors.size());
  if (anchors.empty()) return placements;
  const Folded folded = FoldBlanks(text);
  for (const StoredAnchor& stored : anchors) {
    Placement placement = stored.anchor != nullptr ? Place(folded, *stored.anchor) : Placement{};
    placement.id = stored.id;
    placements.push_back(placement);
  }
  return placements;
}

std::size_t Utf16Offset(std::string_view text, std::size_t byteOffset) {
  byteOffset = std::min(byteOffset, text.size());
  std::size_t units = 0;
  for (std::size_t i = 0; i < byteOffset; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) != 0x80) ++units;  // a lead byte or an ASCII one starts a character
    if (c >= 0xF0) ++units;           // four bytes: a surrogate pair
  }
  return units;
}

}  // namespace qv::notes
