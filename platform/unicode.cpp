#include "unicode.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "ansi.h"

namespace qv::platform {

namespace {

struct Composition {
  char32_t base;
  char32_t mark;
  char32_t composite;
};

// Every primary composite of a letter and one mark that Windows-1252 holds.
constexpr std::array kCompositions = {
    Composition{U'A', 0x300, 0xC0},  Composition{U'E', 0x300, 0xC8},  Composition{U'I', 0x300, 0xCC},
    Composition{U'O', 0x300, 0xD2},  Composition{U'U', 0x300, 0xD9},  Composition{U'a', 0x300, 0xE0},
    Composition{U'e', 0x300, 0xE8},  Composition{U'i', 0x300, 0xEC},  Composition{U'o', 0x300, 0xF2},
    Composition{U'u', 0x300, 0xF9},  Composition{U'A', 0x301, 0xC1},  Composition{U'E', 0x301, 0xC9},
    Composition{U'I', 0x301, 0xCD},  Composition{U'O', 0x301, 0xD3},  Composition{U'U', 0x301, 0xDA},
    Composition{U'Y', 0x301, 0xDD},  Composition{U'a', 0x301, 0xE1},  Composition{U'e', 0x301, 0xE9},
    Composition{U'i', 0x301, 0xED},  Composition{U'o', 0x301, 0xF3},  Composition{U'u', 0x301, 0xFA},
    Composition{U'y', 0x301, 0xFD},  Composition{U'A', 0x302, 0xC2},  Composition{U'E', 0x302, 0xCA},
    Composition{U'I', 0x302, 0xCE},  Composition{U'O', 0x302, 0xD4},  Composition{U'U', 0x302, 0xDB},
    Composition{U'a', 0x302, 0xE2},  Composition{U'e', 0x302, 0xEA},  Composition{U'i', 0x302, 0xEE},
    Composition{U'o', 0x302, 0xF4},  Composition{U'u', 0x302, 0xFB},  Composition{U'A', 0x303, 0xC3},
    Composition{U'N', 0x303, 0xD1},  Composition{U'O', 0x303, 0xD5},  Composition{U'a', 0x303, 0xE3},
    Composition{U'n', 0x303, 0xF1},  Composition{U'o', 0x303, 0xF5},  Composition{U'A', 0x308, 0xC4},
    Composition{U'E', 0x308, 0xCB},  Composition{U'I', 0x308, 0xCF},  Composition{U'O', 0x308, 0xD6},
    Composition{U'U', 0x308, 0xDC},  Composition{U'Y', 0x308, 0x178}, Composition{U'a', 0x308, 0xE4},
    Composition{U'e', 0x308, 0xEB},  Composition{U'i', 0x308, 0xEF},  Composition{U'o', 0x308, 0xF6},
    Composition{U'u', 0x308, 0xFC},  Composition{U'y', 0x308, 0xFF},  Composition{U'A', 0x30A, 0xC5},
    Composition{U'a', 0x30A, 0xE5},  Composition{U'C', 0x327, 0xC7},  Composition{U'c', 0x327, 0xE7},
    Composition{U'S', 0x30C, 0x160}, Composition{U's', 0x30C, 0x161}, Composition{U'Z', 0x30C, 0x17D},
    Composition{U'z', 0x30C, 0x17E},
};

struct Further {
  char32_t composite;
  char32_t mark;
};

// The composites above that NFC composes once more with a following mark (into letters the
// code page lacks: Vietnamese, pinyin and the like).
constexpr std::array kFurther = {
    Further{0xC4, 0x304}, Further{0xE4, 0x304}, Further{0xC5, 0x301}, Further{0xE5, 0x301},  Further{0xC7, 0x301},
    Further{0xE7, 0x301}, Further{0xCF, 0x301}, Further{0xEF, 0x301}, Further{0xD5, 0x301},  Further{0xF5, 0x301},
    Further{0xD5, 0x304}, Further{0xF5, 0x304}, Further{0xD5, 0x308}, Further{0xF5, 0x308},  Further{0xD6, 0x304},
    Further{0xF6, 0x304}, Further{0xDC, 0x300}, Further{0xFC, 0x300}, Further{0xDC, 0x301},  Further{0xFC, 0x301},
    Further{0xDC, 0x304}, Further{0xFC, 0x304}, Further{0xDC, 0x30C}, Further{0xFC, 0x30C},  Further{0xC2, 0x300},
    Further{0xE2, 0x300}, Further{0xC2, 0x301}, Further{0xE2, 0x301}, Further{0xC2, 0x303},  Further{0xE2, 0x303},
    Further{0xC2, 0x309}, Further{0xE2, 0x309}, Further{0xCA, 0x300}, Further{0xEA, 0x300},  Further{0xCA, 0x301},
    Further{0xEA, 0x301}, Further{0xCA, 0x303}, Further{0xEA, 0x303}, Further{0xCA, 0x309},  Further{0xEA, 0x309},
    Further{0xD4, 0x300}, Further{0xF4, 0x300}, Further{0xD4, 0x301}, Further{0xF4, 0x301},  Further{0xD4, 0x303},
    Further{0xF4, 0x303}, Further{0xD4, 0x309}, Further{0xF4, 0x309}, Further{0x160, 0x307}, Further{0x161, 0x307},
};

struct Singleton {
  char32_t from;
  char32_t to;
};

// Canonical singletons whose NFC form Windows-1252 holds.
constexpr std::array kSingletons = {
    Singleton{0x37E, U';'},  Singleton{0x387, 0xB7},  Singleton{0x1FEF, U'`'},
    Singleton{0x1FFD, 0xB4}, Singleton{0x212A, U'K'}, Singleton{0x212B, 0xC5},
};

constexpr int kUnknownMark = -1;

// Canonical combining class of the Combining Diacritical Marks; the marks of the other
// combining blocks are not known here (kUnknownMark). 0 for anything else.
int CombiningClass(char32_t c) {
  if (c >= 0x1AB0 && c <= 0x1AFF) return kUnknownMark;
  if (c >= 0x1DC0 && c <= 0x1DFF) return kUnknownMark;
  if (c >= 0x20D0 && c <= 0x20FF) return kUnknownMark;
  if (c >= 0xFE20 && c <= 0xFE2F) return kUnknownMark;
  if (c < 0x300 || c > 0x36F) return 0;
  struct Range {
    char32_t last;
    int ccc;
  };
  static constexpr std::array kRanges = {
      Range{0x314, 230}, Range{0x315, 232}, Range{0x319, 220}, Range{0x31A, 232}, Range{0x31B, 216}, Range{0x320, 220},
      Range{0x322, 202}, Range{0x326, 220}, Range{0x328, 202}, Range{0x333, 220}, Range{0x338, 1},   Range{0x33C, 220},
      Range{0x344, 230}, Range{0x345, 240}, Range{0x346, 230}, Range{0x349, 220}, Range{0x34C, 230}, Range{0x34E, 220},
      Range{0x34F, 0},   Range{0x352, 230}, Range{0x356, 220}, Range{0x357, 230}, Range{0x358, 232}, Range{0x35A, 220},
      Range{0x35B, 230}, Range{0x35C, 233}, Range{0x35E, 234}, Range{0x35F, 233}, Range{0x361, 234}, Range{0x362, 233},
      Range{0x36F, 230},
  };
  for (const Range& range : kRanges) {
    if (c <= range.last) return range.ccc;
  }
  return 0;
}

// The classes that occur above, in ascending order.
constexpr std::array kClasses = {1, 202, 216, 220, 230, 232, 233, 234, 240};

std::optional<char32_t> Compose(char32_t base, char32_t mark) {
  for (const Composition& c : kCompositions) {
    if (c.base == base && c.mark == mark) return c.composite;
  }
  return std::nullopt;
}

bool ComposesFurther(char32_t composite, char32_t mark) {
  for (const Further& f : kFurther) {
    if (f.composite == composite && f.mark == mark) return true;
  }
  return false;
}

std::optional<char32_t> SingletonTarget(char32_t c) {
  for (const Singleton& s : kSingletons) {
    if (s.from == c) return s.to;
  }
  return std::nullopt;
}

// A mark as NFC decomposes it: the tone marks are the grave and acute accents.
void AddMark(std::vector<char32_t>& marks, char32_t mark) {
  switch (mark) {
    case 0x340:
      marks.push_back(0x300);
      break;
    case 0x341:
      marks.push_back(0x301);
      break;
    case 0x343:
      marks.push_back(0x313);
      break;
    case 0x344:  // dialytika tonos
      marks.push_back(0x308);
      marks.push_back(0x301);
      break;
    default:
      marks.push_back(mark);
  }
}

bool MayBeBase(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }

// The letter and marks in NFC, or nothing when the table cannot say.
bool ComposeRun(char32_t base, const std::vector<char32_t>& marks, std::string& out) {
  int lowest = 256;
  for (const char32_t mark : marks) {
    const int ccc = CombiningClass(mark);
    if (ccc <= 0) return false;
    if (ccc < lowest) lowest = ccc;
  }
  // After canonical ordering the first mark of the lowest class stands next to the letter.
  std::size_t first = 0;
  while (CombiningClass(marks[first]) != lowest) ++first;
  const std::optional<char32_t> composite = Compose(base, marks[first]);
  if (!composite) return false;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (i != first && ComposesFurther(*composite, marks[i])) return false;
  }
  AppendUtf8(out, *composite);
  for (const int ccc : kClasses) {
    for (std::size_t i = 0; i < marks.size(); ++i) {
      if (i != first && CombiningClass(marks[i]) == ccc) AppendUtf8(out, marks[i]);
    }
  }
  return true;
}

}  // namespace

std::string ComposeNfc(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::vector<char32_t> marks;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::size_t start = i;
    char32_t c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      ++i;
    } else if (const std::optional<char32_t> decoded = DecodeUtf8(utf8, i)) {
      c = *decoded;
    } else {
      out += utf8[i++];  // not UTF-8: the byte as it is, a starter for what follows
      continue;
    }
    const std::size_t cpEnd = i;
    const std::optional<char32_t> singleton = SingletonTarget(c);
    char32_t base = singleton.value_or(c);
    marks.clear();
    if (base == 0xC5 && singleton) {
      base = U'A';  // Å is A and a ring above
      marks.push_back(0x30A);
    }
    // The combining marks that follow.
    std::size_t runEnd = cpEnd;
    std::size_t runMarks = 0;
    while (runEnd < utf8.size()) {
      std::size_t next = runEnd;
      const std::optional<char32_t> mark = DecodeUtf8(utf8, next);
      if (!mark || CombiningClass(*mark) == 0) break;
      if (MayBeBase(base)) AddMark(marks, *mark);
      runEnd = next;
      ++runMarks;
    }
    if (runMarks == 0) {
      if (singleton) {
        AppendUtf8(out, *singleton);
      } else {
        out.append(utf8.substr(start, cpEnd - start));
      }
      continue;
    }
    if (MayBeBase(base) && ComposeRun(base, marks, out)) {
      i = runEnd;
      continue;
    }
    if (singleton && !MayBeBase(base) && singleton != 0xC5) {
      AppendUtf8(out, *singleton);  // a mark cannot compose with the target; it follows as it is
    } else {
      out.append(utf8.substr(start, cpEnd - start));
    }
    // The marks go as they are, each a character of its own.
    out.append(utf8.substr(cpEnd, runEnd - cpEnd));
    i = runEnd;
  }
  return out;
}

}  // namespace qv::platform
