#pragma once

// Where a code of a data folder comes from: the record "BASE.fonte" beside its files, an INI
// file in Windows-1252 with one section [fonte]:
//   endereco=   the official address of the law's page (http or https)
//   dia=        DD/MM/AAAA, the day its text was last known to match that page
//   nome=       the law's name in the catalogue (without the " — arts. X a Y" of a volume)
//   etag=       the ETag of the page's last answer, for a conditional request; may be empty
//   modificado= its Last-Modified; may be empty
//   resumo=     "fnv1a64:" and 16 hex digits of the page's bytes; may be empty
// A law built as volumes BASE-1, BASE-2, ... has one record, BASE.fonte, under the base name
// it was built with. Beside the record lie "BASE.md", the law's Markdown (UTF-8, as importa
// writes it) that the next update compares with, and "BASE.mudancas", the changes of every
// update (see law_changes_log). The reader reads none of them.

#include <optional>
#include <string>
#include <string_view>

namespace qv::datasets {

struct LawSource {
  std::string address;       // UTF-8
  std::string day;           // DD/MM/AAAA
  std::string nameUtf8;      // the law's name as the catalogue shows it
  std::string etag;          // as the server sent it
  std::string lastModified;  // as the server sent it
  std::string pageHash;      // "fnv1a64:" + 16 hex digits, or empty
};

inline constexpr std::string_view kLawSourceExtension = ".fonte";
inline constexpr std::string_view kLawMarkdownExtension = ".md";
inline constexpr std::string_view kLawChangesExtension = ".mudancas";

// The record as written: Windows-1252, CR LF. Characters that Windows-1252 lacks in the name
// are written as "?".
std::string LawSourceText(const LawSource& source);

// Reads a record's bytes. Nothing, with the reason in Portuguese in `problem`, when the file
// cannot be read, has no address, an address that is not http or https, or a day that is not
// DD/MM/AAAA.
std::optional<LawSource> ReadLawSource(const std::string& path, std::string* problem = nullptr);

// "fnv1a64:" and the 64-bit FNV-1a hash of the bytes in hex.
std::string PageHash(std::string_view bytes);

// True for DD/MM/AAAA with a real month and a day 1 to 31.
bool IsRecordDay(std::string_view day);

// The local day now, DD/MM/AAAA.
std::string Today();

// The name with its " — texto de DD/MM/AAAA" (or a trailing DD/MM/AAAA after "texto de") set to
// `day`; a name without one gets " — texto de DAY" appended.
std::string NameWithDay(std::string_view nameUtf8, std::string_view day);

// The page's own file name without extension ("l11343" for ".../leis/l11343.htm"); empty when
// the address has none.
std::string AddressFileStem(std::string_view address);

}  // namespace qv::datasets
