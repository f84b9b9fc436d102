#pragma once

// The imported law written as Markdown in the convention ParseLawMarkdown reads: the heading
// kinds a law uses get the levels from the top, topics are bold labels, devices indented.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "law_labels.h"

namespace qv::datasets::law_import {

enum class UnitKind : std::uint8_t { kHeading, kTopic, kParagraph };

struct Unit {
  UnitKind kind = UnitKind::kParagraph;
  int rank = 0;      // headings: the kind's rank; paragraphs: the indent
  std::string text;  // Markdown, escaped
};

// Escapes what the Markdown reader would take for markup; "≤" and "≥" become "<=" and ">=".
std::string Escape(std::string_view s);
std::string Italic(std::string_view s);

// The law named name (no "#" line when empty), its units in order; usedKinds tells which
// heading kinds the law uses.
std::string WriteLawMarkdown(std::string_view name, const std::vector<Unit>& units,
                             const std::array<bool, kKindCount>& usedKinds);

}  // namespace qv::datasets::law_import
