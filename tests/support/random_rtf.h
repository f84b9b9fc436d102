#pragma once

// Random small RTF bodies for tests that hold a fast path against the slow literal one: many
// short runs, blank and non-blank lines, line breaks, accents and characters outside the code
// page, so that runs, pieces and line breaks meet in every order.

#include <random>
#include <string>

namespace qv::test {

// `pieces` random pieces of an RTF body (no header, no closing brace).
std::string RandomRtfBody(std::mt19937& random, int pieces);

// A whole document: a header with two fonts and two colours, then RandomRtfBody.
std::string RandomRtf(std::mt19937& random, int pieces);

}  // namespace qv::test
