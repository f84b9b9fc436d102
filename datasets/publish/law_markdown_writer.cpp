#include "law_markdown_writer.h"

#include <algorithm>

namespace qv::datasets::law_import {

namespace {

// Markdown has six heading levels: "#" (structure once the name is given) to "######".
constexpr int kLevels = 6;

}  // namespace

std::string Escape(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Windows-1252 has no "≤" and "≥": a code keeps them as a table of the law writes them out,
    // so that the word search finds them.
    if (s.substr(i).starts_with("\xE2\x89\xA4") || s.substr(i).starts_with("\xE2\x89\xA5")) {
      out += s[i + 2] == '\xA4' ? "<=" : ">=";
      i += 2;
      continue;
    }
    const char c = s[i];
    if (c == '\\' || c == '*' || c == '_' || (c == '#' && i == 0)) out += '\\';
    out += c;
  }
  return out;
}

std::string Italic(std::string_view s) {
  std::string out = "_";
  out += Escape(s);
  out += '_';
  return out;
}

std::string WriteLawMarkdown(std::string_view name, const std::vector<Unit>& units,
                             const std::array<bool, kKindCount>& usedKinds) {
  int used = 0;
  std::array<int, kKindCount> level{};
  for (int k = 0; k < kKindCount; ++k) {
    if (usedKinds[static_cast<std::size_t>(k)]) level[static_cast<std::size_t>(k)] = used++;
  }
  // Six kinds or more need every level from "#"; "#" is structure only after the name. The
  // seventh, when a law uses them all, shares the deepest level.
  const int base = (used >= kLevels && !name.empty()) ? 1 : 2;
  std::string md;
  std::size_t bytes = 0;
  for (const Unit& unit : units) bytes += unit.text.size() + 16;
  md.reserve(bytes + name.size() + 8);
  if (!name.empty()) md += "# " + Escape(name) + "\n\n";
  for (const Unit& unit : units) {
    switch (unit.kind) {
      case UnitKind::kHeading: {
        // A part of its own (the ADCT, an annexed code) stands above the law's kinds when "#"
        // is free, so that what follows it is its own.
        const int depth = unit.rank >= 0 ? base + level[static_cast<std::size_t>(unit.rank)]
                                         : (base == 2 && !name.empty() ? 1 : base);
        md.append(static_cast<std::size_t>(std::min(kLevels, depth)), '#');
        md += ' ';
        break;
      }
      case UnitKind::kTopic:
        break;
      case UnitKind::kParagraph:
        md.append(static_cast<std::size_t>(unit.rank), ' ');
        break;
    }
    md += unit.text;
    md += "\n\n";
  }
  return md;
}

}  // namespace qv::datasets::law_import
