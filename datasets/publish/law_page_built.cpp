#include "law_page.h"

namespace qv::datasets {

#ifdef QV_HAS_LAW_PAGE

bool LawPageReaderBuilt() { return true; }

#else

// Without libxml2 there is no page reader; the tool asks LawPageReaderBuilt first, and these
// keep its one road linkable.
bool LawPageReaderBuilt() { return false; }

std::size_t MaxLawPageBytes() { return 0; }

LawPageResult ReadLawPage(std::string_view) {
  LawPageResult result;
  result.error = "esta versão foi feita sem a libxml2";
  return result;
}

#endif

}  // namespace qv::datasets
