/*
 * Exports and imports a user's article notes. WriteNotesJson lays out records as indented JSON by
 * hand through AppendMember and AppendString, and ReadNotesJson parses them back with the small
 * recursive Reader, which stops at the first error and reports its line. ReadArticle, ReadNote and
 * ReadHighlight fill records in place as the Reader walks each object, skipping unknown keys down
 * to a fixed depth and refusing repeated ones. WriteNotesMarkdown renders the same records as a
 * readable document, optionally with each article's current text and where its highlights fall.
 * ReadNotesFile and WriteExportFile connect these to files.
 */
#include "notes_export.h"

#include <cstdio>
#include <set>

#include "ansi.h"
#include "files.h"

namespace qv::notes {
namespace {

// ---- JSON writer -------------------------------------------------------------------------------

void AppendString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const std::optional<char32_t> c = platform::DecodeUtf8(text, i);
    if (!c) {
      out += "\\ufffd";  // the store holds UTF-8 only; a byte that is not stays out of the file
      ++i;
      continue;
    }
    switch (*c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (*c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(*c));
          out += escape;
        } else {
          out.append(text.substr(start, i - start));
        }
    }
  }
  out += '"';
}

// Writes one line of the form indent "key": value. Pass comma as false for an object's last
// member, so that no trailing comma is written.
void AppendMember(std::string& out, std::string_view indent, std::string_view key, std::string_view text,
                  bool comma = true) {
  out.append(indent);
  AppendString(out, key);
  out += ": ";
  AppendString(out, text);
  if (comma) out += ',';
  out += '\n';
}

// Numbers are written bare from to_string and may be negative.
void AppendMember(std::string& out, std::string_view indent, std::string_view key, std::int64_t number,
                  bool comma = true) {
  out.append(indent);
  AppendString(out, key);
  out += ": " + std::to_string(number);
  if (comma) out += ',';
  out += '\n';
}

// ---- JSON reader -------------------------------------------------------------------------------

class Reader {
 public:
  // The Reader parses `text_` with the cursor `at_`, which only moves forward. The viewed text
  // must outlive the reader.
  explicit Reader(std::string_view text) : text_(text) {}

  bool Failed() const { return !error_.empty(); }
  // Counts the newlines before the cursor to give a 1-based line: an error after two newlines
  // reads "linha 3: ...".
  std::string Error() const {
    std::size_t line = 1;
    for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) line += text_[i] == '\n' ? 1 : 0;
    return "linha " + std::to_string(line) + ": " + error_;
  }
  // Keeps only the first message, so failures while unwinding do not hide the cause. It always
  // returns false, so callers can return its result.
  bool Fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
  }

  void Blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  // Skips blanks, then consumes `c` only if it comes next; otherwise nothing is consumed.
  bool Take(char c) {
    Blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Expect(char c) { return Take(c) || Fail(std::string("esperava \"") + c + "\""); }
  bool AtEnd() {
    Blanks();
    return at_ >= text_.size();
  }
  // Gives '\0' at the end of the text, which no value begins with, so Skip reports an invalid
  // value there.
  char Peek() {
    Blanks();
    return at_ < text_.size() ? text_[at_] : '\0';
  }

  // Blanks before the opening quote are skipped; blanks inside are kept. Raw control bytes are
  // refused, and bytes outside an escape must decode as UTF-8 and are copied unchanged.
  bool String(std::string& out) {
    out.clear();
    if (!Take('"')) return Fail("esperava um texto entre aspas");
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '"') {
        ++at_;
        return true;
      }
      if (static_cast<unsigned char>(c) < 0x20) return Fail("caractere de controle dentro de um texto");
      if (c != '\\') {
        const std::size_t start = at_;
        if (!platform::DecodeUtf8(text_, at_)) return Fail("texto que não é UTF-8");
        out.append(text_.substr(start, at_ - start));
        continue;
      }
      // A backslash as the last byte leaves the loop and fails as an unclosed text.
      if (++at_ >= text_.size()) break;
      const char e = text_[at_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          char32_t unit = 0;
          if (!Hex4(unit)) return false;
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            char32_t low = 0;
            if (at_ + 1 >= text_.size() || text_[at_] != '\\' || text_[at_ + 1] != 'u') {
              return Fail("surrogado sem par num texto");
            }
            at_ += 2;
            if (!Hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return Fail("surrogado sem par num texto");
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return Fail("surrogado sem par num texto");
          }
          platform::AppendUtf8(out, unit);
          break;
        }
        default:
          return Fail("escape desconhecido num texto");
      }
    }
    return Fail("texto sem aspas de fecho");
  }

  // Takes an optional minus and 1 to 18 digits, which always fit in int64; a 19th digit fails. "0"
  // and "-0" pass, "07" fails, and a fraction or exponent is refused rather than cut off.
  bool Integer(std::int64_t& out) {
    Blanks();
    const bool negative = at_ < text_.size() && text_[at_] == '-';
    if (negative) ++at_;
    const std::size_t start = at_;
    std::int64_t value = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      if (at_ - start >= 18) return Fail("número grande demais");
      value = value * 10 + (text_[at_] - '0');
      ++at_;
    }
    if (at_ == start) return Fail("esperava um número");
    if (at_ - start > 1 && text_[start] == '0') return Fail("número com zero à esquerda");
    if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E')) {
      return Fail("esperava um número inteiro");
    }
    out = negative ? -value : value;
    return true;
  }

  // Passes over a value of a key the format does not use, as deep as the format itself goes.
  bool Skip(int depth) {
    // Each nested array or object adds one to the depth, and any value reached at depth 5 fails.
    // The callers start at 1, 2 or 3, by how deep their object sits.
    if (depth > 4) return Fail("aninhamento fundo demais");
    const char c = Peek();
    std::string ignored;
    std::int64_t number = 0;
    if (c == '"') return String(ignored);
    if (c == '-' || (c >= '0' && c <= '9')) return Integer(number);
    // The literals are matched by prefix only; whatever follows is left for the caller's next Take
    // to judge.
    for (std::string_view word : {"true", "false", "null"}) {
      if (text_.substr(at_, word.size()) == word) {
        at_ += word.size();
        return true;
      }
    }
    if (c == '[') {
      ++at_;
      if (Take(']')) return true;
      do {
        if (!Skip(depth + 1)) return false;
      } while (Take(','));
      return Expect(']');
    }
    if (c == '{') {
      ++at_;
      if (Take('}')) return true;
      do {
        if (!String(ignored) || !Expect(':') || !Skip(depth + 1)) return false;
      } while (Take(','));
      return Expect('}');
    }
    return Fail("valor inválido");
  }

  // Reads an object, calling `member(key)` for each key, which reads its value; a key given twice
  // is an error.
  template <typename Member>
  bool Object(Member&& member) {
    if (!Expect('{')) return false;
    if (Take('}')) return true;
    // Keys are checked per object, so {"a":1,"a":2} fails naming "a". The member callback reads
    // the value after the colon and must consume it.
    std::set<std::string> seen;
    std::string key;
    do {
      if (!String(key) || !Expect(':')) return false;
      if (!seen.insert(key).second) return Fail("chave repetida \"" + key + "\"");
      if (!member(key)) return false;
    } while (Take(','));
    return Expect('}');
  }

  template <typename Item>
  bool Array(Item&& item) {
    if (!Expect('[')) return false;
    if (Take(']')) return true;
    // An empty array passes without calling `item`. A trailing comma fails, because `item` is then
    // called on the ']'.
    do {
      if (!item()) return false;
    } while (Take(','));
    return Expect(']');
  }

 private:
  bool Hex4(char32_t& out) {
    // Needs four characters left; the subtraction relies on `at_` not passing the end. On a digit
    // that is not hex, the cursor is left after that digit.
    if (text_.size() - at_ < 4) return Fail("escape \\u incompleto");
    out = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = text_[at_++];
      out <<= 4;
      if (h >= '0' && h <= '9') {
        out |= static_cast<char32_t>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        out |= static_cast<char32_t>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        out |= static_cast<char32_t>(h - 'A' + 10);
      } else {
        return Fail("escape \\u incompleto");
      }
    }
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string error_;
};

// `quote` becomes true only once "trecho" was read, so a highlight without it fails. Unknown keys
// are skipped.
bool ReadHighlight(Reader& in, Highlight& highlight) {
  bool quote = false;
  const bool read = in.Object([&](const std::string& key) {
    if (key == "trecho") return quote = in.String(highlight.anchor.quote);
    if (key == "antes") return in.String(highlight.anchor.before);
    if (key == "depois") return in.String(highlight.anchor.after);
    if (key == "criado") return in.Integer(highlight.created);
    return in.Skip(3);
  });
  return read && (quote || in.Fail("grifo sem \"trecho\""));
}

bool ReadNote(Reader& in, Note& note) {
  bool text = false;
  const bool read = in.Object([&](const std::string& key) {
    if (key == "texto") return text = in.String(note.text);
    if (key == "criada") return in.Integer(note.created);
    if (key == "alterada") return in.Integer(note.updated);
    return in.Skip(3);
  });
  // An edit time before the creation time is raised to it: "criada" 500 with "alterada" 200 gives
  // updated 500.
  if (note.updated < note.created) note.updated = note.created;
  return read && (text || in.Fail("nota sem \"texto\""));
}

bool ReadArticle(Reader& in, ArticleRecord& record) {
  bool base = false;
  bool label = false;
  const bool read = in.Object([&](const std::string& key) {
    if (key == "codigo") return base = in.String(record.article.code.base);
    if (key == "lei") return in.String(record.article.code.law);
    if (key == "artigo") return label = in.String(record.article.label);
    if (key == "titulo") return in.String(record.article.title);
    if (key == "parte") return in.String(record.article.part);
    // markedAt is set only when the key is present; an absent key leaves it untouched.
    if (key == "marcado") {
      std::int64_t when = 0;
      if (!in.Integer(when)) return false;
      record.markedAt = when;
      return true;
    }
    if (key == "grifos") {
      // Each element is appended before it is read, so a failed element leaves a partial record
      // behind. ReadNotesJson then drops all records.
      return in.Array([&] { return ReadHighlight(in, record.highlights.emplace_back()); });
    }
    if (key == "notas") return in.Array([&] { return ReadNote(in, record.notes.emplace_back()); });
    return in.Skip(2);
  });
  if (!read) return false;
  if (!base || !label) return in.Fail("artigo sem \"codigo\" ou \"artigo\"");
  // The label as the store keeps it, whatever form the file gives.
  const ArticleRef ref =
      ArticleRef::FromLabel(record.article.code, record.article.label, record.article.title, record.article.part);
  // A label that normalizes to no valid article fails, quoting the file's own text. Otherwise the
  // record takes the normalized reference.
  if (!ref.Valid()) return in.Fail("\"" + record.article.label + "\" não é o rótulo de um artigo");
  record.article = ref;
  return true;
}

// ---- Markdown ----------------------------------------------------------------------------------

// User text shown as text: the characters Markdown would read as formatting are escaped.
std::string Plain(std::string_view text) {
  // Works byte by byte. Bytes of non-ASCII UTF-8 are all 0x80 or above and never match, so
  // multibyte text passes unchanged. "a*b" gives "a\*b".
  std::string out;
  for (char c : text) {
    if (std::string_view("\\`*_[]<>#|").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// Each line of `text` after `prefix`; `first` before the first line instead when given.
void AppendLines(std::string& out, std::string_view text, std::string_view prefix, std::string_view first = {}) {
  bool firstLine = true;
  std::size_t start = 0;
  // Loops while start <= size, so an empty text still yields one prefixed line and a trailing
  // newline yields a final empty one: "a\nb" with "> " gives "> a\n> b\n". A CR before a newline
  // is dropped.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // `first` replaces the prefix only on the first line, so a note's later lines sit under its
    // list item with the two-space prefix.
    out.append(firstLine && !first.empty() ? first : prefix);
    out += Plain(line);
    out += '\n';
    firstLine = false;
    start = end + 1;
  }
}

}  // namespace

std::string WriteNotesJson(const std::vector<ArticleRecord>& records) {
  std::string out = "{\n";
  // The layout uses fixed indents. An empty array is written as "[]"; otherwise it is closed on
  // its own line, and each last member omits its comma.
  AppendMember(out, "  ", "formato", kJsonFormat);
  AppendMember(out, "  ", "versao", std::int64_t{kJsonVersion});
  out += "  \"artigos\": [";
  for (std::size_t r = 0; r < records.size(); ++r) {
    const ArticleRecord& record = records[r];
    out += r == 0 ? "\n" : ",\n";
    out += "    {\n";
    AppendMember(out, "      ", "codigo", record.article.code.base);
    AppendMember(out, "      ", "lei", record.article.code.law);
    AppendMember(out, "      ", "artigo", record.article.label);
    AppendMember(out, "      ", "titulo", record.article.title);
    // Written only off the body, so that a file of a code without parts reads as before.
    if (!record.article.part.empty()) AppendMember(out, "      ", "parte", record.article.part);
    // Written only when set, to match ReadArticle, which leaves it unset when the key is absent.
    if (record.markedAt) AppendMember(out, "      ", "marcado", *record.markedAt);
    out += "      \"grifos\": [";
    for (std::size_t h = 0; h < record.highlights.size(); ++h) {
      const Highlight& highlight = record.highlights[h];
      out += h == 0 ? "\n" : ",\n";
      out += "        {\n";
      AppendMember(out, "          ", "trecho", highlight.anchor.quote);
      AppendMember(out, "          ", "antes", highlight.anchor.before);
      AppendMember(out, "          ", "depois", highlight.anchor.after);
      AppendMember(out, "          ", "criado", highlight.created, false);
      out += "        }";
    }
    out += record.highlights.empty() ? "],\n" : "\n      ],\n";
    out += "      \"notas\": [";
    for (std::size_t n = 0; n < record.notes.size(); ++n) {
      const Note& note = record.notes[n];
      out += n == 0 ? "\n" : ",\n";
      out += "        {\n";
      AppendMember(out, "          ", "texto", note.text);
      AppendMember(out, "          ", "criada", note.created);
      AppendMember(out, "          ", "alterada", note.updated, false);
      out += "        }";
    }
    out += record.notes.empty() ? "]\n" : "\n      ]\n";
    out += "    }";
  }
  out += records.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

NotesJson ReadNotesJson(std::string_view json) {
  NotesJson result;
  Reader in(json);
  std::string format;
  std::int64_t version = 0;
  bool articles = false;
  const bool read = in.Object([&](const std::string& key) {
    if (key == "formato") return in.String(format);
    if (key == "versao") return in.Integer(version);
    if (key == "artigos") {
      articles = true;
      return in.Array([&] { return ReadArticle(in, result.records.emplace_back()); });
    }
    return in.Skip(1);
  });
  // Only the first failure is kept, so the order of these checks decides the message: trailing
  // text, then format, version and "artigos". A file without "versao" reads version 0 and fails.
  if (read && !in.AtEnd()) in.Fail("texto depois do fim");
  if (read && format != kJsonFormat) in.Fail("não é um arquivo de anotações do Quorvela");
  if (read && (version < 1 || version > kJsonVersion)) in.Fail("versão " + std::to_string(version) + " desconhecida");
  if (read && !articles) in.Fail("falta \"artigos\"");
  // On any failure the records read so far are cleared, so callers get either every record or
  // none, with an error.
  if (in.Failed() || !read) {
    result.records.clear();
    result.error = in.Error();
  }
  return result;
}

NotesJson ReadNotesFile(const std::string& path) {
  platform::FileStatus status = platform::FileStatus::kUnreadable;
  const std::optional<platform::FileText> file =
      platform::ReadFileText(path, kMaxImportBytes, &status, platform::ZeroBytes::kKeep);
  NotesJson result;
  if (!file) {
    result.error = platform::FileStatusText(status);
  } else if (file->end != platform::TextEnd::kEndOfFile) {
    result.error = "o arquivo passa de 32 MiB";
  } else {
    result = ReadNotesJson(file->bytes);
  }
  return result;
}

std::string WriteNotesMarkdown(const std::vector<ArticleRecord>& records, const MarkdownOptions& options) {
  // options.time overrides how times are shown; without it they go through FormatUtc.
  const auto time = [&](std::int64_t millis, bool withHour) {
    return options.time ? options.time(millis, withHour) : FormatUtc(millis, withHour);
  };
  std::string out = "# Anotações do Quorvela\n";
  std::string lastCode;
  for (const ArticleRecord& record : records) {
    const ArticleRef& article = record.article;
    // A heading is written whenever the code differs from the previous record's, so only
    // consecutive records of one code share a heading.
    const std::string code = LawKey(article.code.law) + '\n' + article.code.base;
    if (code != lastCode) {
      lastCode = code;
      out += "\n## " + Plain(article.code.law.empty() ? article.code.base : article.code.law) + "\n";
    }
    out += "\n### " + Plain(article.title.empty() ? article.ShownLabel() : article.title) + "\n\n";
    std::optional<std::string> text;
    // When texts are asked for, a missing text is told apart. The code counts as not installed
    // only when lawInstalled says so; otherwise, or without lawInstalled, the article is reported
    // as gone from the law.
    if (options.text) {
      text = options.text(article);
      if (text) {
        AppendLines(out, *text, "> ");
      } else if (options.lawInstalled && !options.lawInstalled(article)) {
        out += "*O código deste artigo não está na biblioteca.*\n";
      } else {
        out += "*Este artigo não está mais na lei.*\n";
      }
      out += '\n';
    }
    if (record.markedAt) out += "Marcado em " + time(*record.markedAt, false) + ".\n\n";
    if (!record.highlights.empty()) {
      // Highlights are placed only against a found text. The short-circuit below reads placed[h]
      // only then, indexed by the highlight's position.
      const std::vector<Placement> placed = text ? PlaceHighlights(*text, record.highlights) : std::vector<Placement>{};
      out += "Grifos:\n\n";
      for (std::size_t h = 0; h < record.highlights.size(); ++h) {
        out += "- \xE2\x80\x9C" + Plain(record.highlights[h].anchor.quote) + "\xE2\x80\x9D";
        // The unplaced mark is added only when texts were asked for, so an export without texts
        // does not flag every highlight.
        if (options.text && (!text || !placed[h].Placed())) out += " (grifo sem lugar)";
        out += '\n';
      }
      out += '\n';
    }
    if (!record.notes.empty()) {
      out += "Notas:\n\n";
      for (const Note& note : record.notes) {
        // Each note is dated by its last change, with the hour.
        AppendLines(out, note.text, "  ", "- " + time(note.updated, true) + " \xE2\x80\x94 ");
      }
      out += '\n';
    }
  }
  return out;
}

bool WriteExportFile(const std::string& path, std::string_view bytes) {
  return platform::WriteFileAtomically(path, bytes);
}

}  // namespace qv::notes
