#include "code_update.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "ansi.h"
#include "files.h"

namespace qv::datasets {

namespace {

constexpr const char* kNotWritten = "a pasta de dados não pode ser escrita";

// What one law's update has gathered so far; each step adds to it or says why the law is kept.
struct LawUpdate {
  LawUpdate(UpdateContext& c, std::string stem) : context(c), stem1252(std::move(stem)) {}

  UpdateContext& context;
  std::string stem1252;
  CodeUpdate update;
  std::string recordPath;
  std::optional<LawSource> source;
  std::vector<CatalogueFile::Entry> entries;
  std::vector<std::string> oldBases;
  std::string nameUtf8;
  std::string oldMarkdown;
  FetchResult fetched;
  LawSource record;
  Imported imported;
  LawComparison comparison;
  std::vector<std::string> newBases;
  std::vector<ArticleChange> changes;
  bool textReplaced = false;  // the codes are built anew from the page's text
};

// 1. The record, the catalogue's entries of the law and its current text.
std::string ReadCurrent(LawUpdate& law) {
  const std::string& folder = law.context.folder;
  law.recordPath = platform::DataFilePath(folder, law.stem1252 + std::string(kLawSourceExtension));
  std::string problem;
  law.source = ReadLawSource(law.recordPath, &problem);
  if (!law.source) return "o registro de fonte " + law.update.base + ".fonte: " + problem;
  law.entries = ReadCatalogue(folder);
  law.oldBases = LawBases(law.entries, law.stem1252);
  if (law.oldBases.empty()) return "o código não está no catálogo";
  for (const std::string& base : law.oldBases) law.update.codeBases.push_back(platform::Utf8From1252(base));
  law.nameUtf8 = NameWithDay(LawNameOf(*law.source, law.entries, law.stem1252), law.context.today);
  law.update.day = law.source->day;
  law.update.nameUtf8 = LawNameOf(*law.source, law.entries, law.stem1252);
  bool oldRead = false;
  const std::string mdName = law.stem1252 + std::string(kLawMarkdownExtension);
  law.oldMarkdown = ReadAll(platform::DataFilePath(folder, mdName), &oldRead);
  if (!oldRead) return "falta o texto atual " + law.update.base + ".md, com que o novo seria comparado";
  return {};
}

// 2. The page, asked only for what changed since the record's answer.
std::string FetchLawPage(LawUpdate& law) {
  FetchRequest request;
  request.url = MirrorAddress(law.source->address, law.context.options.mirrorRoot);
  request.etag = law.source->etag;
  request.lastModified = law.source->lastModified;
  law.fetched = law.context.Fetch(request);
  const FetchResult& fetched = law.fetched;
  if (fetched.status != FetchStatus::kOk && fetched.status != FetchStatus::kNotModified) {
    return FetchMessage(fetched);
  }
  law.record = *law.source;
  law.record.day = law.context.today;
  law.record.nameUtf8 = law.nameUtf8;
  if (!fetched.etag.empty() || fetched.status == FetchStatus::kOk) law.record.etag = fetched.etag;
  if (!fetched.lastModified.empty() || fetched.status == FetchStatus::kOk) {
    law.record.lastModified = fetched.lastModified;
  }
  return {};
}

// 3. The page's law in Markdown.
std::string Import(LawUpdate& law) {
  law.record.pageHash = PageHash(law.fetched.body);
  law.imported = ImportPage(law.fetched.body);
  return law.imported.error;
}

// 4. The new text against the current one: the same law, and not a text cut short.
std::string CompareAndJudge(LawUpdate& law) {
  law.comparison = CompareLawTexts(law.oldMarkdown, law.imported.markdown);
  if (!SameLaw(FirstTitle(law.oldMarkdown), FirstTitle(law.imported.markdown))) {
    return "a página é de outra lei: «" + FirstTitle(law.imported.markdown) + "»";
  }
  const LawComparison& comparison = law.comparison;
  if (!law.context.options.force && comparison.newArticles * 10 < comparison.oldArticles * 9) {
    return "o texto novo tem " + std::to_string(comparison.newArticles) + " artigos; o atual tem " +
           std::to_string(comparison.oldArticles);
  }
  return {};
}

// 5. The new codes, the changes log and the removal of volumes that are no more, beside the old.
std::string BuildBeside(LawUpdate& law, FolderChange& change) {
  const std::string& folder = law.context.folder;
  // The catalogue as it is, for the build to enter the new codes into.
  bool read = false;
  const std::string catalogueBytes = ReadAll(CatalogueFile::PathIn(folder), &read);
  if (!read) return "o catálogo não pode ser lido por inteiro";
  if (!change.Write(std::string(CatalogueFile::kFileName), catalogueBytes)) return kNotWritten;
  if (std::string why = StageLaw(change, law.stem1252, law.imported.markdown, law.nameUtf8, law.newBases);
      !why.empty()) {
    return why;
  }
  law.textReplaced = true;
  law.changes = std::move(law.comparison.changes);
  if (!law.changes.empty()) {
    const std::string logName = law.stem1252 + std::string(kLawChangesExtension);
    const std::string earlier = ReadAll(platform::DataFilePath(folder, logName));
    if (!change.Write(logName, ChangesLogText(earlier, law.context.today, law.changes))) return kNotWritten;
    change.Install(logName);
  }
  for (const std::string& base : law.oldBases) {
    if (std::any_of(law.newBases.begin(), law.newBases.end(),
                    [&](const std::string& b) { return UpperName(b) == UpperName(base); }))
      continue;
    for (const char* extension : kCodeExtensions) change.Remove(base + extension);
  }
  return {};
}

// The text stands: only the day in the names and the record change, if even they do. Sets
// `unchanged` when nothing does.
std::string StageNamesOnly(LawUpdate& law, FolderChange& change, bool& unchanged) {
  const std::string& folder = law.context.folder;
  const std::string& today = law.context.today;
  const bool namesCurrent = std::all_of(law.entries.begin(), law.entries.end(), [&](const CatalogueFile::Entry& entry) {
    return !OfLaw(entry.base, law.stem1252) ||
           platform::Utf8From1252(entry.name) == NameWithDay(platform::Utf8From1252(entry.name), today);
  });
  if (namesCurrent && ReadAll(law.recordPath) == LawSourceText(law.record)) {
    unchanged = true;
    return {};
  }
  bool read = false;
  const std::string catalogueBytes = ReadAll(CatalogueFile::PathIn(folder), &read);
  if (!read) return "o catálogo não pode ser lido por inteiro";
  const std::string staged = change.NewFolder() + std::string(CatalogueFile::kFileName);
  if (!change.Write(std::string(CatalogueFile::kFileName), catalogueBytes)) return kNotWritten;
  CatalogueFile catalogue(staged);
  for (int n = 1; n <= static_cast<int>(law.entries.size()); ++n) {
    const CatalogueFile::Entry& entry = law.entries[static_cast<std::size_t>(n - 1)];
    if (!OfLaw(entry.base, law.stem1252)) continue;
    const std::optional<std::string> name =
        platform::Utf8To1252(NameWithDay(platform::Utf8From1252(entry.name), today));
    if (name && *name != entry.name && !catalogue.Write(n, *name, entry.base)) return kNotWritten;
  }
  law.newBases = law.oldBases;
  return {};
}

// 6. The record and the catalogue last, then the journal puts everything in place. Sets
// `pending` when the change was decided but could not be finished.
std::string Replace(LawUpdate& law, FolderChange& change, bool& pending) {
  const std::string recordName = law.stem1252 + std::string(kLawSourceExtension);
  if (!change.Write(recordName, LawSourceText(law.record))) return kNotWritten;
  change.Install(recordName);
  change.Install(std::string(CatalogueFile::kFileName));
  // Stopped before the change is decided, the code stays as it was.
  if (law.context.options.cancel != nullptr && law.context.options.cancel->load()) return "cancelado";
  switch (change.Commit()) {
    case FolderChange::CommitEnd::kDone:
      return {};
    case FolderChange::CommitEnd::kRefused:
      return "os arquivos novos não puderam ser postos no lugar: " + change.Problem();
    case FolderChange::CommitEnd::kPending:
      break;
  }
  pending = true;
  return change.Problem() + "; a troca será concluída na próxima atualização";
}

}  // namespace

CodeUpdate UpdateOne(UpdateContext& context, const std::string& stem1252) {
  LawUpdate law(context, stem1252);
  law.update.base = platform::Utf8From1252(stem1252);
  const auto kept = [&](std::string reason) {
    law.update.outcome = UpdateOutcome::kKept;
    law.update.reason = std::move(reason);
    return law.update;
  };
  if (std::string why = ReadCurrent(law); !why.empty()) return kept(why);
  if (std::string why = FetchLawPage(law); !why.empty()) return kept(why);

  FolderChange change(context.folder, context.options.onStep);
  if (!change.Open()) return kept(kNotWritten);
  const bool samePage =
      law.fetched.status == FetchStatus::kNotModified || PageHash(law.fetched.body) == law.source->pageHash;
  if (!samePage) {
    if (std::string why = Import(law); !why.empty()) return kept(why);
    if (law.imported.markdown != law.oldMarkdown) {
      if (std::string why = CompareAndJudge(law); !why.empty()) return kept(why);
      if (std::string why = BuildBeside(law, change); !why.empty()) return kept(why);
    }
  }
  if (law.newBases.empty()) {
    bool unchanged = false;
    if (std::string why = StageNamesOnly(law, change, unchanged); !why.empty()) return kept(why);
    if (unchanged) {
      law.update.outcome = UpdateOutcome::kUnchanged;
      law.update.day = context.today;
      return law.update;
    }
  }
  bool pending = false;
  if (std::string why = Replace(law, change, pending); !why.empty()) {
    law.update = kept(why);
    if (pending) law.update.outcome = UpdateOutcome::kPending;
    return law.update;
  }

  CodeUpdate& update = law.update;
  // A new text is an update even where no article's text in force changed (notes, headings).
  update.outcome = law.textReplaced ? UpdateOutcome::kUpdated : UpdateOutcome::kUnchanged;
  update.day = context.today;
  update.nameUtf8 = law.nameUtf8;
  update.codeBases.clear();
  for (const std::string& base : law.newBases) update.codeBases.push_back(platform::Utf8From1252(base));
  update.changes = std::move(law.changes);
  return update;
}

}  // namespace qv::datasets
