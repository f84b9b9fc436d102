#pragma once

// Export and import of everything a NotesStore holds.
//
// JSON is the backup: complete, read back by ReadNotesJson and merged by NotesStore::Merge
// without duplicates. Its one format (UTF-8, times in milliseconds since 1970, UTC):
//   {"formato": "quorvela-anotacoes", "versao": 1,
//    "artigos": [{"codigo": "cp", "lei": "Código Penal", "artigo": "121-A", "titulo": "...",
//                 "marcado": 1765700000000,                       (only when marked)
//                 "grifos": [{"trecho": "...", "antes": "...", "depois": "...", "criado": ...}],
//                 "notas": [{"texto": "...", "criada": ..., "alterada": ...}]}]}
// Markdown is for reading: grouped by code and article, with the article's current text quoted
// when the caller can give it.
//
// Both are written through the one atomic writer (platform::WriteFileAtomically).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notes_store.h"

namespace qv::notes {

inline constexpr std::string_view kJsonFormat = "quorvela-anotacoes";
inline constexpr int kJsonVersion = 1;
// The largest file ReadNotesFile reads.
inline constexpr std::size_t kMaxImportBytes = std::size_t{32} << 20;

std::string WriteNotesJson(const std::vector<ArticleRecord>& records);

struct NotesJson {
  std::vector<ArticleRecord> records;
  std::string error;  // in Portuguese, with the line; empty when the text was read
};
// Reads exactly the format above, strictly: any other shape, a string that is not UTF-8, a
// number that is no whole number, nesting past the format's own, or a later version is an
// error and nothing is returned. Keys it does not know are passed over. Linear in the text.
NotesJson ReadNotesJson(std::string_view json);
// The same for a file of at most kMaxImportBytes.
NotesJson ReadNotesFile(const std::string& path);

struct MarkdownOptions {
  // The article's current plain text (UTF-8), or nothing when the code has the article no more:
  // the export then says so. Without a provider no text is quoted.
  std::function<std::optional<std::string>(const ArticleRef&)> text;
  // Whether the library has the article's law at all; without it the export cannot tell.
  std::function<bool(const ArticleRef&)> lawInstalled;
  // How a time is shown; FormatUtc by default (the reader passes its local time).
  std::function<std::string(std::int64_t millis, bool withHour)> time;
};
std::string WriteNotesMarkdown(const std::vector<ArticleRecord>& records, const MarkdownOptions& options = {});

// Writes `bytes` to `path` in one step; false when it could not.
bool WriteExportFile(const std::string& path, std::string_view bytes);

}  // namespace qv::notes
