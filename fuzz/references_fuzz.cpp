// Arbitrary bytes as a topic's text: the references found lie in the text, in order, without
// overlapping, each with a label or an act; an act read back from its text is the same act.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "references.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t last = 0;
  for (const qv::datasets::Reference& reference : qv::datasets::FindReferences(text)) {
    if (reference.begin < last || reference.end <= reference.begin || reference.end > text.size()) std::abort();
    if (reference.article.empty() && reference.law.kind != qv::datasets::LawMention::Kind::kAct) std::abort();
    last = reference.end;
  }
  const qv::datasets::ActNumber act = qv::datasets::ParseAct(text);
  if (!act.Empty() && !(qv::datasets::ParseAct(act.Text()) == act)) std::abort();
  return 0;
}
