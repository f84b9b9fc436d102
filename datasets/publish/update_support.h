// What the update and the adding of a law share: reading the folder's catalogue and files, the
// fetch with the run's options, the import of a page and the staging of a law's new codes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue.h"
#include "folder_change.h"
#include "law_source.h"
#include "library_update.h"

namespace qv::datasets {

inline constexpr const char* kCodeExtensions[] = {".idx", ".hdr", ".dat", ".prc"};

std::string UpperName(std::string_view text);

// A file of the folder whole, within the reader's limit; empty when it cannot be read so.
std::string ReadAll(const std::string& path, bool* ok = nullptr);

// The catalogue's entries, up to the reader's end.
std::vector<CatalogueFile::Entry> ReadCatalogue(const std::string& folder);

// Whether the catalogue's base (Windows-1252) is the law `stem1252` or one of its volumes.
bool OfLaw(const std::string& base, const std::string& stem1252);
std::vector<std::string> LawBases(const std::vector<CatalogueFile::Entry>& entries, const std::string& stem1252);

std::string FetchMessage(const FetchResult& result);

struct Imported {
  std::string markdown;
  std::string error;
  std::size_t articles = 0;
};
Imported ImportPage(std::string_view body);

std::string FirstTitle(std::string_view markdown);

// The changes log with this update's lines after the earlier ones, the oldest dropped past the cap.
std::string ChangesLogText(std::string_view earlier, const std::string& day, const std::vector<ArticleChange>& changes);

// The law's name for the catalogue: the record's, else its own entries' without a volume's
// " — arts. X a Y".
std::string LawNameOf(const LawSource& source, const std::vector<CatalogueFile::Entry>& entries,
                      const std::string& stem1252);

struct UpdateContext {
  std::string folder;
  const UpdateOptions& options;
  std::string today;
  FetchFunction fetch;
  bool fetched = false;

  // Pauses between requests, so a run over a library does not press the site.
  FetchResult Fetch(FetchRequest request);
};

// Builds the law's Markdown into the staging folder as the codes of `stem`, checks them and
// lists their files. Empty on success, else why not.
std::string StageLaw(FolderChange& change, const std::string& stem, const std::string& markdown,
                     const std::string& nameUtf8, std::vector<std::string>& newBases);

}  // namespace qv::datasets
