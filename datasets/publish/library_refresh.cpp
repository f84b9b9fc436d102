/*
 * Brings a person's copy folder up to date with the installed library, one law at a time.
 * RefreshFromLibrary locks the copy and lists the library's recorded laws through RecordedStems.
 * It keeps those that LibraryIsNewer finds newer by DayOrder and hands each one to Replace.
 * Replace stages the law's files, its changes log, its record and the catalogue in one
 * FolderChange, then commits it. A failed law goes into `kept` and the loop goes on, except for a
 * pending change, which ends the run.
 */
#include "library_refresh.h"

#include <algorithm>
#include <optional>

#include "ansi.h"
#include "files.h"
#include "folder_change.h"
#include "law_source.h"
#include "update_support.h"

namespace qv::datasets {

namespace {

namespace os = platform::os;

constexpr const char* kNotWritten = "a pasta de dados não pode ser escrita";
// RefreshFromLibrary compares Replace's result with this text by value to stop its loop, so a
// pending commit must return exactly this text.
constexpr std::string_view kPendingChange =
    "interrompida: um arquivo não pôde ser substituído; a troca será concluída na próxima vez";

std::string RecordName(const std::string& stem) { return stem + std::string(kLawSourceExtension); }

// The laws of the library's catalogue that have a record, in its order; a volume names its law.
std::vector<std::string> RecordedStems(const std::string& folder, const std::vector<CatalogueFile::Entry>& entries) {
  std::vector<std::string> stems;
  for (const CatalogueFile::Entry& entry : entries) {
    std::string stem = entry.base;
    const std::size_t dash = stem.rfind('-');
    // An entry with no record of its own is counted under its law when the part before its last
    // dash is a law by OfLaw, as a volume is.
    if (!platform::FileExists(platform::DataFilePath(folder, RecordName(stem))) && dash != std::string::npos &&
        OfLaw(stem, stem.substr(0, dash))) {
      stem.resize(dash);
    }
    if (!IsPlainName(stem) || !platform::FileExists(platform::DataFilePath(folder, RecordName(stem)))) continue;
    // Names are compared upper-cased, so the several volumes of one law give a single stem, at the
    // place of the first.
    if (std::none_of(stems.begin(), stems.end(),
                     [&](const std::string& s) { return UpperName(s) == UpperName(stem); })) {
      stems.push_back(stem);
    }
  }
  return stems;
}

// Whether the library's text of the law is newer than the copy's: a later day in its record, or
// a law the copy has no record of.
bool LibraryIsNewer(const LawSource& library, const std::string& copy, const std::string& stem) {
  const std::optional<LawSource> own = ReadLawSource(platform::DataFilePath(copy, RecordName(stem)));
  // When the copy has no readable record, the library counts as newer. Equal days do not. A day
  // that DayOrder cannot read ranks 0, below any valid day.
  if (!own) return true;
  return DayOrder(library.day) > DayOrder(own->day);
}

// One law built into the copy from the library's Markdown, with the library's record and
// changes log; the copy's volumes that the new build has not are removed with it.
std::string Replace(const std::string& library, const std::string& copy, const std::string& stem,
                    const LawSource& source, const std::vector<CatalogueFile::Entry>& libraryEntries,
                    const std::function<void()>& onStep) {
  bool read = false;
  const std::string markdown =
      ReadAll(platform::DataFilePath(library, stem + std::string(kLawMarkdownExtension)), &read);
  if (!read) return "falta o texto " + platform::Utf8From1252(stem) + ".md na biblioteca instalada";
  const std::string record = ReadAll(platform::DataFilePath(library, RecordName(stem)), &read);
  if (!read) return "o registro de fonte não pode ser lido";
  const std::vector<CatalogueFile::Entry> copyEntries = ReadCatalogue(copy);
  const std::vector<std::string> oldBases = LawBases(copyEntries, stem);
  // With no entries of this law in the copy, the build would add one, so a full catalogue refuses
  // the law before any folder change is opened.
  if (oldBases.empty() && copyEntries.size() >= static_cast<std::size_t>(kMaxCodes)) {
    return "o catálogo já tem 30 códigos, o máximo que o leitor lista";
  }

  FolderChange change(copy, onStep);
  if (!change.Open()) return kNotWritten;
  const std::string catalogueBytes = ReadAll(CatalogueFile::PathIn(copy), &read);
  if (!read) return "o catálogo não pode ser lido por inteiro";
  if (!change.Write(std::string(CatalogueFile::kFileName), catalogueBytes)) return kNotWritten;
  std::vector<std::string> newBases;
  const std::string name = LawNameOf(source, libraryEntries, stem);
  if (std::string why = StageLaw(change, stem, markdown, name, newBases); !why.empty()) return why;
  const std::string logName = stem + std::string(kLawChangesExtension);
  const std::string log = ReadAll(platform::DataFilePath(library, logName), &read);
  if (read) {
    if (!change.Write(logName, log)) return kNotWritten;
    change.Install(logName);
  }
  // Volumes the copy has but the new build no longer makes are removed, so a law that shrank from
  // three volumes to two leaves no third behind. The names are compared case-insensitively.
  for (const std::string& base : oldBases) {
    if (std::any_of(newBases.begin(), newBases.end(),
                    [&](const std::string& b) { return UpperName(b) == UpperName(base); }))
      continue;
    for (const char* extension : kCodeExtensions) change.Remove(base + extension);
  }
  // The record is staged last and installed with the catalogue, so its later day goes in by the
  // same commit as the text it dates.
  if (!change.Write(RecordName(stem), record)) return kNotWritten;
  change.Install(RecordName(stem));
  change.Install(std::string(CatalogueFile::kFileName));
  switch (change.Commit()) {
    case FolderChange::CommitEnd::kDone:
      return {};
    case FolderChange::CommitEnd::kRefused:
      return "os arquivos novos não puderam ser postos no lugar";
    case FolderChange::CommitEnd::kPending:
      break;
  }
  return std::string(kPendingChange);
}

}  // namespace

// The day is read at 0–1, the month at 3–4 and the year at 6–9. For example, "25/07/1990" gives
// 1990·10000 + 7·100 + 25 = 19900725.
int DayOrder(std::string_view day) {
  if (!IsRecordDay(day)) return 0;
  const auto number = [&](std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (day[i] - '0');
    return value;
  };
  return number(6, 4) * 10000 + number(3, 2) * 100 + number(0, 2);
}

RefreshRun RefreshFromLibrary(const std::string& libraryArg, const std::string& copyArg,
                              const std::atomic<bool>* cancel, const std::function<void()>& onStep) {
  RefreshRun run;
  const std::string library = os::AsFolder(libraryArg);
  std::string copy = copyArg;
  std::optional<os::FileLock> lock;
  // TakeFolder may rewrite `copy` and holds its lock for the whole run. An error from it ends the
  // run with nothing tried.
  if (run.error = TakeFolder(copy, lock, false); !run.error.empty()) return run;
  if (UpperName(library) == UpperName(copy)) return run;
  const std::vector<CatalogueFile::Entry> entries = ReadCatalogue(library);
  for (const std::string& stem : RecordedStems(library, entries)) {
    // Cancel is looked at only between laws, so it never stops a law that is already inside
    // Replace.
    if (cancel != nullptr && cancel->load()) break;
    const std::optional<LawSource> source = ReadLawSource(platform::DataFilePath(library, RecordName(stem)));
    // A library record that cannot be read, or one that is not newer, leaves the copy's law alone
    // and is reported nowhere.
    if (!source || !LibraryIsNewer(*source, copy, stem)) continue;
    const std::string base = platform::Utf8From1252(stem);
    if (std::string why = Replace(library, copy, stem, *source, entries, onStep); !why.empty()) {
      run.kept.push_back(base + ": " + why);
      // A change left half done is finished before any other: the next start, F5 or update.
      if (why == kPendingChange) break;
    } else {
      run.replaced.push_back(base);
    }
  }
  return run;
}

}  // namespace qv::datasets
