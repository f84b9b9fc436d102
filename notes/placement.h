#pragma once

// Finding a highlight's words again in an article's current text. A highlight is stored as its
// words (the quote) with up to kContextChars characters of the text on each side, never as a
// place: after an update of the code the words are looked for again. Blanks are compared as one
// space wherever they run, so a line broken elsewhere does not lose a highlight; anything else
// must agree byte for byte.
//
// For each highlight, in time linear in the article's text:
//   1. the quote where the text around it agrees with the stored context on both sides;
//   2. else the quote where it occurs once;
//   3. else, among several, the one whose surroundings agree best with the context, when one
//      agrees better than every other;
//   4. else nowhere: a "grifo sem lugar", kept and listed, never put on other words.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::notes {

// Characters (not bytes) of context kept on each side of a quote.
inline constexpr std::size_t kContextChars = 32;
// The longest quote, in bytes: a highlight is a passage, not a chapter.
inline constexpr std::size_t kMaxQuoteBytes = 4096;

struct HighlightAnchor {
  std::string quote;   // blanks as single spaces, none at either end
  std::string before;  // the text just before the quote, as above, at most kContextChars
  std::string after;   // the text just after it
};

// The anchor of the words [begin, end) (byte offsets into the UTF-8 `text`, moved out to whole
// characters): the quote without blanks at its ends and its context. An empty quote when the
// selection holds no word or the quote is past kMaxQuoteBytes.
HighlightAnchor AnchorFor(std::string_view text, std::size_t begin, std::size_t end);

// The same clean-up for an anchor given in parts (an import, an older caller): blanks run
// together, the quote trimmed, the context cut to kContextChars on the side away from the quote.
HighlightAnchor NormalizeAnchor(std::string_view quote, std::string_view before, std::string_view after);

enum class PlaceHow {
  kExact,        // quote and context agree
  kQuoteOnly,    // the only occurrence of the quote
  kBestContext,  // the occurrence whose context agrees best
  kUnplaced,     // "grifo sem lugar"
};

struct Placement {
  std::int64_t id = 0;  // the highlight's
  PlaceHow how = PlaceHow::kUnplaced;
  std::size_t begin = 0;  // byte offsets into the text given, when placed
  std::size_t end = 0;
  bool Placed() const { return how != PlaceHow::kUnplaced; }
};

struct StoredAnchor {
  std::int64_t id = 0;
  const HighlightAnchor* anchor = nullptr;
};

// Places every anchor in the UTF-8 `text` of the article as shown now; one Placement per anchor,
// in the order given.
std::vector<Placement> PlaceAnchors(std::string_view text, const std::vector<StoredAnchor>& anchors);

// The UTF-16 offset (a QString index) of the byte offset `byteOffset` of UTF-8 `text`.
std::size_t Utf16Offset(std::string_view text, std::size_t byteOffset);

}  // namespace qv::notes
