/*
 * Shared helpers for the update and law-adding runs: ReadAll and ReadCatalogue load a data
 * folder's files and catalogue, OfLaw and LawBases pick out a law's codes and volumes by
 * upper-cased Windows-1252 name, and LawNameOf chooses the catalogue name. A page goes through
 * UpdateContext::Fetch, which applies the run's timeout, size cap, user agent and pause, then
 * through ImportPage, which turns its body into Markdown, then through StageLaw, which writes,
 * publishes, verifies and installs the new codes in a FolderChange. ChangesLogText rebuilds the
 * changes log under a line cap.
 */
#include "update_support.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "ansi.h"
#include "article_lookup.h"
#include "dataset_writer.h"
#include "files.h"
#include "law_import.h"
#include "law_page.h"
#include "verify.h"

namespace qv::datasets {

namespace {

// Cap on the data lines the changes log keeps; ChangesLogText drops the oldest earlier lines to
// stay under it, but never this update's own lines.
constexpr std::size_t kMaxLogLines = 5000;

}  // namespace

// Upper-casing in Windows-1252 makes catalogue bases and stems compare case-blind in OfLaw,
// LawBases and LawNameOf.
std::string UpperName(std::string_view text) { return platform::UpperCase1252(text); }

std::string ReadAll(const std::string& path, bool* ok) {
  std::optional<platform::FileText> text =
      platform::ReadFileText(path, platform::kMaxTextFileBytes, nullptr, platform::ZeroBytes::kKeep);
  // Only a read that reached the end of file counts, so a text cut at kMaxTextFileBytes gives an
  // empty string and *ok false, and no caller works on half a file.
  const bool whole = text && text->end == platform::TextEnd::kEndOfFile;
  if (ok) *ok = whole;
  return whole ? std::move(text->bytes) : std::string();
}

std::vector<CatalogueFile::Entry> ReadCatalogue(const std::string& folder) {
  std::vector<CatalogueFile::Entry> entries;
  const CatalogueFile catalogue(CatalogueFile::PathIn(folder));
  // Entries are numbered from 1, and the first with an empty name ends the list, so a gap hides
  // every later entry; at most kMaxCodes are read.
  for (int n = 1; n <= kMaxCodes; ++n) {
    CatalogueFile::Entry entry = catalogue.Read(n);
    if (entry.name.empty()) break;
    entries.push_back(std::move(entry));
  }
  return entries;
}

// A base matches when it is the stem itself, or when VolumeStem gives a non-empty stem equal to
// it; both tests compare upper-cased.
bool OfLaw(const std::string& base, const std::string& stem1252) {
  const std::string wanted = UpperName(stem1252);
  if (UpperName(base) == wanted) return true;
  const std::string_view law = VolumeStem(base);
  return !law.empty() && UpperName(law) == wanted;
}

// Catalogue order is kept, so the law's code and its volumes come out as the catalogue lists them.
std::vector<std::string> LawBases(const std::vector<CatalogueFile::Entry>& entries, const std::string& stem1252) {
  std::vector<std::string> bases;
  for (const CatalogueFile::Entry& entry : entries) {
    if (OfLaw(entry.base, stem1252)) bases.push_back(entry.base);
  }
  return bases;
}

std::string FetchMessage(const FetchResult& result) {
  // A message set by the fetcher wins over the per-status text; kOk and kNotModified have no text
  // and give an empty string.
  if (!result.message.empty()) return result.message;
  switch (result.status) {
    case FetchStatus::kNoConnection:
      return "sem conexão";
    case FetchStatus::kTimeout:
      return "a página não respondeu a tempo";
    case FetchStatus::kHttpStatus:
      return "a página respondeu com o código HTTP " + std::to_string(result.httpStatus);
    case FetchStatus::kCutShort:
      return "a resposta veio cortada";
    case FetchStatus::kTooLarge:
      return "a página passa de 64 MiB";
    case FetchStatus::kTooManyRedirects:
      return "redirecionamentos demais";
    case FetchStatus::kBadAddress:
      return "endereço inválido";
    case FetchStatus::kCancelled:
      return "cancelado";
    case FetchStatus::kOk:
    case FetchStatus::kNotModified:
      break;
  }
  return {};
}

Imported ImportPage(std::string_view body) {
  Imported imported;
  const LawPageResult page = ReadLawPage(body);
  // Two stages, each failing with its own prefix: the body is read as a law page, then its law is
  // imported to Markdown; on either error articles stays 0.
  if (!page.page) {
    imported.error = "a página não pode ser lida: " + page.error;
    return imported;
  }
  ImportResult result = ImportLaw(*page.page);
  if (!result.error.empty()) {
    imported.error = "a página não tem lei: " + result.error;
    return imported;
  }
  imported.markdown = std::move(result.markdown);
  imported.articles = static_cast<std::size_t>(result.summary.articles);
  return imported;
}

std::string FirstTitle(std::string_view markdown) {
  // A leading UTF-8 byte-order mark is skipped, then the first line starting with "# " gives the
  // title, trimmed. Example: "intro\r\n# Lei X \n" gives "Lei X".
  if (markdown.starts_with("\xEF\xBB\xBF")) markdown.remove_prefix(3);
  while (!markdown.empty()) {
    const std::size_t end = std::min(markdown.find('\n'), markdown.size());
    std::string_view line = markdown.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with("# ")) return std::string(platform::TrimIniBlanks(line.substr(2)));
    // end + 1 is capped at the size, so a last line without a newline empties the view and ends
    // the loop.
    markdown.remove_prefix(std::min(end + 1, markdown.size()));
  }
  return {};
}

std::string ChangesLogText(std::string_view earlier, const std::string& day,
                           const std::vector<ArticleChange>& changes) {
  std::vector<std::string_view> lines;
  while (!earlier.empty()) {
    const std::size_t end = std::min(earlier.find('\n'), earlier.size());
    std::string_view line = earlier.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Blank lines and ';' lines of the earlier log are dropped, its old header among them; a fresh
    // header is written below.
    if (!line.empty() && !line.starts_with(';')) lines.push_back(line);
    earlier.remove_prefix(std::min(end + 1, earlier.size()));
  }
  std::vector<std::string> added;
  for (const ArticleChange& change : changes) {
    std::string line = day + "\t" + ChangeKindName(change.kind) + "\t" + change.part + "\t" + change.label;
    // Newlines inside part or label become spaces so each change stays one log line; the replace
    // starts after the day and its tab.
    std::replace(line.begin() + static_cast<std::ptrdiff_t>(day.size()) + 1, line.end(), '\n', ' ');
    // A line that cannot be converted to Windows-1252 falls back to day, kind, an empty part and
    // "?", so every change still gets a line.
    added.push_back(platform::Utf8To1252(line).value_or(day + "\t" + ChangeKindName(change.kind) + "\t\t?"));
  }
  const std::size_t total = lines.size() + added.size();
  // Example: 4990 earlier and 20 added lines make 5010, so the 10 oldest earlier lines go. With
  // 100 earlier and 6000 added, skip is capped at 100 and the log keeps all 6000 new lines.
  const std::size_t skip = total > kMaxLogLines ? std::min(total - kMaxLogLines, lines.size()) : 0;
  std::string text = "; Mudanças das atualizações: dia, tipo, parte e artigo, separados por tabulação.\r\n";
  for (std::size_t i = skip; i < lines.size(); ++i) text.append(lines[i]).append("\r\n");
  for (const std::string& line : added) text.append(line).append("\r\n");
  return text;
}

std::string LawNameOf(const LawSource& source, const std::vector<CatalogueFile::Entry>& entries,
                      const std::string& stem1252) {
  // Order of preference: the source record's name, then the name of the entry whose base is the
  // stem itself, then the name of the law's first volume.
  if (!source.nameUtf8.empty()) return source.nameUtf8;
  for (const CatalogueFile::Entry& entry : entries) {
    if (UpperName(entry.base) == UpperName(stem1252)) return platform::Utf8From1252(entry.name);
  }
  // A law in volumes: the first of its own volumes, never another law's code.
  const auto volume = std::find_if(entries.begin(), entries.end(),
                                   [&](const CatalogueFile::Entry& entry) { return OfLaw(entry.base, stem1252); });
  std::string name = volume == entries.end() ? std::string() : platform::Utf8From1252(volume->name);
  if (const std::size_t at = name.rfind(" \u2014 art"); at != std::string::npos) name.resize(at);
  return name;
}

FetchResult UpdateContext::Fetch(FetchRequest request) {
  // Only the second and later requests of a run wait; the first goes out at once because fetched
  // starts false.
  if (fetched && options.pauseMilliseconds > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(options.pauseMilliseconds));
  }
  fetched = true;
  // The caller's timeout, size cap and user agent are replaced by the run's values, and the fetch
  // function gets the run's cancel flag.
  request.timeoutSeconds = options.timeoutSeconds;
  request.maxBytes = platform::kMaxTextFileBytes;
  request.userAgent = DefaultUserAgent();
  return fetch(request, options.cancel);
}

std::string StageLaw(FolderChange& change, const std::string& stem, const std::string& markdown,
                     const std::string& nameUtf8, std::vector<std::string>& newBases) {
  // Order matters: the Markdown is written to the staging folder first because PublishLaw reads it
  // there, and no file is installed until every new code passes verification.
  const std::string mdName = stem + std::string(kLawMarkdownExtension);
  if (!change.Write(mdName, markdown)) return "a pasta de dados não pode ser escrita";
  PublishRequest request;
  request.sourcePath = change.NewFolder() + mdName;
  request.folder = change.NewFolder();
  request.baseName = platform::Utf8From1252(stem);
  request.nameUtf8 = nameUtf8;
  request.volumes = true;
  const PublishResult published = PublishLaw(request);
  change.Step();
  if (!published.error.empty()) return "o código novo não pode ser montado: " + published.error;
  for (const PublishedCode& code : published.codes) {
    // newBases grows code by code, so after a verification failure it holds the bases handled so
    // far, the failing one included.
    newBases.push_back(*platform::Utf8To1252(code.baseName));
    for (const Finding& finding : VerifyCode(change.NewFolder(), newBases.back())) {
      // Only kProblem findings stop staging; findings of other kinds are passed over.
      if (finding.kind == Finding::Kind::kProblem) {
        return "o código novo não passa na verificação: " + finding.file + ": " +
               (finding.place.empty() ? "" : finding.place + ": ") + finding.text;
      }
    }
  }
  // Each new base installs one file per entry of kCodeExtensions, four in all, and the Markdown is
  // installed after them.
  for (const std::string& base : newBases) {
    for (const char* extension : kCodeExtensions) change.Install(base + extension);
  }
  change.Install(mdName);
  return {};
}

}  // namespace qv::datasets
