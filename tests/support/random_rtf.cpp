/*
 * Builds random RTF from a fixed list of 26 fragments, each drawn uniformly with the caller's
 * mt19937, so the same seed gives the same document on every run. RandomRtf wraps the body in a
 * header whose font and colour tables define the \f0, \f1, \cf1 and \cf2 that the fragments use.
 */
#include "random_rtf.h"

#include <array>
#include <string_view>

namespace qv::test {

std::string RandomRtfBody(std::mt19937& random, int pieces) {
  // "\\par " and "\\line " appear twice, so each is drawn twice as often as any other entry.
  static constexpr std::array<std::string_view, 26> kPieces = {
      "a",     "A",     "b",    " ",       "  ",     "\\tab ", "lei",  "LEI ", "\\'e7",
      "\\'a0", "\\~",   "\\_",  "\\u916?", "\\par ", "\\par ", "\\line ", "\\line ", "\\pard\\qc ",
      "\\b ",  "\\b0 ", "\\i ", "\\i0 ",   "\\f1 ",  "\\f0 ",  "\\cf1 ", "{\\cf2\\ul a }",
  };
  std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
  std::string body;
  // A `pieces` of zero or less gives an empty body.
  for (int i = 0; i < pieces; ++i) body += kPieces[pick(random)];
  return body;
}

std::string RandomRtf(std::mt19937& random, int pieces) {
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times;}}{\\colortbl;\\red255\\green0\\blue0;"
         "\\red0\\green0\\blue255;}\\pard\\fs20 " +
         RandomRtfBody(random, pieces) + "}";
}

}  // namespace qv::test
