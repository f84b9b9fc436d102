#pragma once

// A law too large for one code, split into volumes at its top-level topics: each volume is a
// code of its own, its top-level topics numbered from 1, in the law's order.

#include <cstddef>
#include <string>
#include <vector>

#include "law_markdown.h"

namespace qv::datasets {

struct LawVolume {
  LawCode code;
  std::string firstArticle;  // UTF-8 label without "Art.", as "1º"; empty when it holds no article
  std::string lastArticle;
};

struct LawVolumesResult {
  std::vector<LawVolume> volumes;  // one when the law fits; then its topics are the law's own
  std::string error;               // Portuguese, empty on success
  int errorLine = 0;               // the source line of a top-level topic that fits no volume
};

// The fewest consecutive volumes whose data text holds at most `limit` bytes each. A top-level
// topic is never cut: one that does not fit alone is an error.
LawVolumesResult SplitLawIntoVolumes(const LawCode& code, std::size_t limit);

// "NAME — arts. X a Y" for a volume, "NAME — parte N" for one without articles.
std::string VolumeName(const std::string& nameUtf8, const LawVolume& volume, int number);

}  // namespace qv::datasets
