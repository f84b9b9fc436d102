/*
 * Compares documents by what they show: paragraph formats, run text, size, styles, colours and
 * each run's font name, so tables ordering fonts differently still match.
 */
#include "document.h"

namespace qv::platform {

const std::string& Document::FontName(const CharFormat& format) const {
  // Static, so the returned reference stays valid for an index outside the table.
  static const std::string kNone;
  return format.font >= 0 && static_cast<std::size_t>(format.font) < fonts.size()
             ? fonts[static_cast<std::size_t>(format.font)]
             : kNone;
}

bool operator==(const Document& a, const Document& b) {
  if (a.paragraphs.size() != b.paragraphs.size()) return false;
  for (std::size_t p = 0; p < a.paragraphs.size(); ++p) {
    const Paragraph& x = a.paragraphs[p];
    const Paragraph& y = b.paragraphs[p];
    if (!(x.format == y.format) || x.runs.size() != y.runs.size()) return false;
    for (std::size_t r = 0; r < x.runs.size(); ++r) {
      const Run& u = x.runs[r];
      const Run& v = y.runs[r];
      // Fields are compared one by one rather than with CharFormat's ==, which would compare
      // indexes: font 1 "Arial" here matches font 2 "Arial" there.
      if (u.text != v.text || u.format.size != v.format.size || !(u.format.styles == v.format.styles) ||
          u.format.color != v.format.color || u.format.background != v.format.background ||
          a.FontName(u.format) != b.FontName(v.format))
        return false;
    }
  }
  return true;
}

}  // namespace qv::platform
