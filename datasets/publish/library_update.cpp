#include "library_update.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>

#include "catalogue.h"
#include "dataset_writer.h"
#include "law_import.h"
#include "law_page.h"
#include "law_source.h"
#include "verify.h"
#include "ansi.h"
#include "files.h"
#include "os.h"

namespace qv::datasets {

namespace {

namespace os = platform::os;

constexpr std::string_view kJournalName = "diario";
constexpr std::string_view kJournalHead = "quorvela-atualizacao 1";
constexpr std::string_view kNewFolder = "novo/";
constexpr std::size_t kMaxLogLines = 5000;
constexpr const char* kExtensions[] = {".idx", ".hdr", ".dat", ".prc"};

std::string Upper(std::string_view text) { return platform::UpperCase1252(text); }

// A plain file name of the folder, as a journal may name it: the journal is outside input too.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
}

std::string NameIn(const std::string& folder, const std::string& path) {
  return path.starts_with(folder) ? path.substr(folder.size()) : path;
}

// A change of a data folder, staged in its staging folder and listed in the journal.
class FolderChange {
 public:
  FolderChange(std::string folder, const UpdateOptions& options)
      : folder_(std::move(folder)),
        stage_(folder_ + std::string(kUpdateStagingFolder) + "/"),
        newFolder_(stage_ + std::string(kNewFolder)),
        step_(options.onStep) {}
  ~FolderChange() {
    // Whatever was not committed is thrown away; a committed change has removed it already.
    if (!committed_) os::RemoveFolderTree(stage_);
  }

  bool Open() {
    os::RemoveFolderTree(stage_);
    return os::MakeFolders(newFolder_);
  }
  const std::string& NewFolder() const { return newFolder_; }

  // `name` of the staging folder goes over the folder's own file of that name (found in any
  // letter case); listed in order, so the catalogue is given last.
  void Install(const std::string& name) {
    installs_.emplace_back(name, NameIn(folder_, platform::DataFilePath(folder_, name)));
  }
  void Remove(const std::string& name) {
    const std::string found = platform::DataFilePath(folder_, name);
    if (platform::FileExists(found)) removes_.push_back(NameIn(folder_, found));
  }
  bool Write(const std::string& name, std::string_view bytes) {
    Step();
    return platform::WriteFileAtomically(newFolder_ + name, bytes);
  }
  void Step() const {
    if (step_) step_();
  }

  // Writes the journal (the change is decided from then on) and carries it out.
  bool Commit() {
    std::string journal(kJournalHead);
    journal += "\n";
    for (const auto& [from, to] : installs_) journal += "+" + from + "\t" + to + "\n";
    for (const std::string& name : removes_) journal += "-" + name + "\n";
    journal += "fim\n";
    Step();
    if (!platform::WriteFileAtomically(stage_ + std::string(kJournalName), journal)) return false;
    committed_ = true;
    Step();
    return Finish(folder_, step_);
  }

  // Carries out the journal of `folder` if it has one, then removes the staging folder.
  static bool Finish(const std::string& folder, const std::function<void()>& step) {
    const std::string stage = folder + std::string(kUpdateStagingFolder) + "/";
    const std::string journalPath = stage + std::string(kJournalName);
    const std::optional<platform::FileText> text = platform::ReadFileText(journalPath, 1u << 20);
    if (text && text->end == platform::TextEnd::kEndOfFile) {
      std::vector<std::pair<std::string, std::string>> installs;
      std::vector<std::string> removes;
      if (!ParseJournal(text->bytes, installs, removes)) {
        // Never written so: a journal is written in one step. Nothing of it is trusted.
        os::RemoveFolderTree(stage);
        return false;
      }
      const std::string newFolder = stage + std::string(kNewFolder);
      for (const auto& [from, to] : installs) {
        // Gone from staging when an earlier run put it in place already.
        if (!platform::FileExists(newFolder + from)) continue;
        os::SharePermissions(newFolder + from, folder + to);
        if (!os::RenameFile(newFolder + from, folder + to)) return false;
        if (step) step();
      }
      for (const std::string& name : removes) {
        os::RemoveFile(folder + name);
        if (step) step();
      }
    }
    os::RemoveFile(journalPath);
    if (step) step();
    os::RemoveFolderTree(stage);
    return true;
  }

 private:
  static bool ParseJournal(std::string_view text, std::vector<std::pair<std::string, std::string>>& installs,
                           std::vector<std::string>& removes) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      if (end == std::string_view::npos) return false;
      lines.push_back(text.substr(0, end));
      text.remove_prefix(end + 1);
    }
    if (lines.size() < 2 || lines.front() != kJournalHead || lines.back() != "fim") return false;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
      const std::string_view line = lines[i];
      if (line.starts_with('+')) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return false;
        const std::string_view from = line.substr(1, tab - 1);
        const std::string_view to = line.substr(tab + 1);
        if (!IsPlainName(from) || !IsPlainName(to)) return false;
        installs.emplace_back(from, to);
      } else if (line.starts_with('-') && IsPlainName(line.substr(1))) {
        removes.emplace_back(line.substr(1));
      } else {
        return false;
      }
    }
    return true;
  }

  std::string folder_;
  std::string stage_;
  std::string newFolder_;
  std::function<void()> step_;
  std::vector<std::pair<std::string, std::string>> installs_;
  std::vector<std::string> removes_;
  bool committed_ = false;
};

std::string ReadAll(const std::string& path, bool* ok = nullptr) {
  std::optional<platform::FileText> text =
      platform::ReadFileText(path, platform::kMaxTextFileBytes, nullptr, platform::ZeroBytes::kKeep);
  const bool whole = text && text->end == platform::TextEnd::kEndOfFile;
  if (ok) *ok = whole;
  return whole ? std::move(text->bytes) : std::string();
}

// The catalogue's entries, up to the reader's end.
std::vector<CatalogueFile::Entry> ReadCatalogue(const std::string& folder) {
  std::vector<CatalogueFile::Entry> entries;
  const CatalogueFile catalogue(CatalogueFile::PathIn(folder));
  for (int n = 1; n <= kMaxCodes; ++n) {
    CatalogueFile::Entry entry = catalogue.Read(n);
    if (entry.name.empty()) break;
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Whether the catalogue's base (Windows-1252) is the law `stem1252` or one of its volumes.
bool OfLaw(const std::string& base, const std::string& stem1252) {
  const std::string upper = Upper(base);
  const std::string wanted = Upper(stem1252);
  if (upper == wanted) return true;
  if (!upper.starts_with(wanted) || upper.size() < wanted.size() + 2 || upper[wanted.size()] != '-') return false;
  return upper.find_first_not_of("0123456789", wanted.size() + 1) == std::string::npos;
}

std::vector<std::string> LawBases(const std::vector<CatalogueFile::Entry>& entries, const std::string& stem1252) {
  std::vector<std::string> bases;
  for (const CatalogueFile::Entry& entry : entries) {
    if (OfLaw(entry.base, stem1252)) bases.push_back(entry.base);
  }
  return bases;
}

std::string FetchMessage(const FetchResult& result) {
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

struct Imported {
  std::string markdown;
  std::string error;
  std::size_t articles = 0;
};

Imported ImportPage(std::string_view body) {
  Imported imported;
  const LawPageResult page = ReadLawPage(body);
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
  if (markdown.starts_with("\xEF\xBB\xBF")) markdown.remove_prefix(3);
  while (!markdown.empty()) {
    const std::size_t end = std::min(markdown.find('\n'), markdown.size());
    std::string_view line = markdown.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with("# ")) return std::string(platform::TrimIniBlanks(line.substr(2)));
    markdown.remove_prefix(std::min(end + 1, markdown.size()));
  }
  return {};
}

// The changes log with this update's lines after the earlier ones, the oldest dropped past the cap.
std::string ChangesLogText(std::string_view earlier, const std::string& day,
                           const std::vector<ArticleChange>& changes) {
  std::vector<std::string_view> lines;
  while (!earlier.empty()) {
    const std::size_t end = std::min(earlier.find('\n'), earlier.size());
    std::string_view line = earlier.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty() && !line.starts_with(';')) lines.push_back(line);
    earlier.remove_prefix(std::min(end + 1, earlier.size()));
  }
  std::vector<std::string> added;
  for (const ArticleChange& change : changes) {
    std::string line = day + "\t" + ChangeKindName(change.kind) + "\t" + change.part + "\t" + change.label;
    std::replace(line.begin() + static_cast<std::ptrdiff_t>(day.size()) + 1, line.end(), '\n', ' ');
    added.push_back(platform::Utf8To1252(line).value_or(day + "\t" + ChangeKindName(change.kind) + "\t\t?"));
  }
  const std::size_t total = lines.size() + added.size();
  const std::size_t skip = total > kMaxLogLines ? std::min(total - kMaxLogLines, lines.size()) : 0;
  std::string text = "; Mudanças das atualizações: dia, tipo, parte e artigo, separados por tabulação.\r\n";
  for (std::size_t i = skip; i < lines.size(); ++i) text.append(lines[i]).append("\r\n");
  for (const std::string& line : added) text.append(line).append("\r\n");
  return text;
}

std::string Plural(std::size_t n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

// The law's name for the catalogue without a volume's " — arts. X a Y".
std::string LawNameOf(const LawSource& source, const std::vector<CatalogueFile::Entry>& entries,
                      const std::string& stem1252) {
  if (!source.nameUtf8.empty()) return source.nameUtf8;
  for (const CatalogueFile::Entry& entry : entries) {
    if (Upper(entry.base) == Upper(stem1252)) return platform::Utf8From1252(entry.name);
  }
  std::string name = entries.empty() ? std::string() : platform::Utf8From1252(entries.front().name);
  if (const std::size_t at = name.rfind(" \u2014 art"); at != std::string::npos) name.resize(at);
  return name;
}

struct Context {
  std::string folder;
  const UpdateOptions& options;
  std::string today;
  FetchFunction fetch;
  bool fetched = false;

  FetchResult Fetch(FetchRequest request) {
    if (fetched && options.pauseMilliseconds > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(options.pauseMilliseconds));
    }
    fetched = true;
    request.timeoutSeconds = options.timeoutSeconds;
    request.maxBytes = platform::kMaxTextFileBytes;
    request.userAgent = DefaultUserAgent();
    return fetch(request, options.cancel);
  }
};

// Builds the law's Markdown into the staging folder as the codes of `stem`, checks them and
// lists their files. Empty on success, else why not.
std::string StageLaw(FolderChange& change, const std::string& stem, const std::string& markdown,
                     const std::string& nameUtf8, std::vector<std::string>& newBases) {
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
    newBases.push_back(*platform::Utf8To1252(code.baseName));
    for (const Finding& finding : VerifyCode(change.NewFolder(), newBases.back())) {
      if (finding.kind == Finding::Kind::kProblem) {
        return "o código novo não passa na verificação: " + finding.file + ": " +
               (finding.place.empty() ? "" : finding.place + ": ") + finding.text;
      }
    }
  }
  for (const std::string& base : newBases) {
    for (const char* extension : kExtensions) change.Install(base + extension);
  }
  change.Install(mdName);
  return {};
}

CodeUpdate UpdateOne(Context& context, const std::string& stem1252) {
  const std::string& folder = context.folder;
  CodeUpdate update;
  update.base = platform::Utf8From1252(stem1252);
  const auto kept = [&](std::string reason) {
    update.outcome = UpdateOutcome::kKept;
    update.reason = std::move(reason);
    return update;
  };
  const std::string recordPath = platform::DataFilePath(folder, stem1252 + std::string(kLawSourceExtension));
  std::string problem;
  const std::optional<LawSource> source = ReadLawSource(recordPath, &problem);
  if (!source) return kept("o registro de fonte " + update.base + ".fonte: " + problem);
  const std::vector<CatalogueFile::Entry> entries = ReadCatalogue(folder);
  const std::vector<std::string> oldBases = LawBases(entries, stem1252);
  if (oldBases.empty()) return kept("o código não está no catálogo");
  for (const std::string& base : oldBases) update.codeBases.push_back(platform::Utf8From1252(base));
  const std::string nameUtf8 = NameWithDay(LawNameOf(*source, entries, stem1252), context.today);
  update.day = source->day;
  update.nameUtf8 = LawNameOf(*source, entries, stem1252);
  bool oldRead = false;
  const std::string mdName = stem1252 + std::string(kLawMarkdownExtension);
  const std::string oldMarkdown = ReadAll(platform::DataFilePath(folder, mdName), &oldRead);
  if (!oldRead) return kept("falta o texto atual " + update.base + ".md, com que o novo seria comparado");

  FetchRequest request;
  request.url = MirrorAddress(source->address, context.options.mirrorRoot);
  request.etag = source->etag;
  request.lastModified = source->lastModified;
  const FetchResult fetched = context.Fetch(request);
  if (fetched.status != FetchStatus::kOk && fetched.status != FetchStatus::kNotModified) {
    return kept(FetchMessage(fetched));
  }
  LawSource record = *source;
  record.day = context.today;
  record.nameUtf8 = nameUtf8;
  if (!fetched.etag.empty() || fetched.status == FetchStatus::kOk) record.etag = fetched.etag;
  if (!fetched.lastModified.empty() || fetched.status == FetchStatus::kOk) record.lastModified = fetched.lastModified;

  FolderChange change(folder, context.options);
  if (!change.Open()) return kept("a pasta de dados não pode ser escrita");
  std::vector<std::string> newBases;
  std::vector<ArticleChange> changes;
  const bool samePage = fetched.status == FetchStatus::kNotModified || PageHash(fetched.body) == source->pageHash;
  if (!samePage) {
    record.pageHash = PageHash(fetched.body);
    const Imported imported = ImportPage(fetched.body);
    if (!imported.error.empty()) return kept(imported.error);
    if (imported.markdown != oldMarkdown) {
      LawComparison comparison = CompareLawTexts(oldMarkdown, imported.markdown);
      if (!SameLaw(FirstTitle(oldMarkdown), FirstTitle(imported.markdown))) {
        return kept("a página é de outra lei: «" + FirstTitle(imported.markdown) + "»");
      }
      if (!context.options.force && comparison.newArticles * 10 < comparison.oldArticles * 9) {
        return kept("o texto novo tem " + std::to_string(comparison.newArticles) + " artigos; o atual tem " +
                    std::to_string(comparison.oldArticles));
      }
      // The catalogue as it is, for the build to enter the new codes into.
      bool read = false;
      const std::string catalogueBytes = ReadAll(CatalogueFile::PathIn(folder), &read);
      if (!read) return kept("o catálogo não pode ser lido por inteiro");
      if (!change.Write(std::string(CatalogueFile::kFileName), catalogueBytes)) {
        return kept("a pasta de dados não pode ser escrita");
      }
      if (std::string why = StageLaw(change, stem1252, imported.markdown, nameUtf8, newBases); !why.empty()) {
        return kept(why);
      }
      changes = std::move(comparison.changes);
      if (!changes.empty()) {
        const std::string logName = stem1252 + std::string(kLawChangesExtension);
        const std::string earlier = ReadAll(platform::DataFilePath(folder, logName));
        if (!change.Write(logName, ChangesLogText(earlier, context.today, changes))) {
          return kept("a pasta de dados não pode ser escrita");
        }
        change.Install(logName);
      }
      for (const std::string& base : oldBases) {
        if (std::any_of(newBases.begin(), newBases.end(),
                        [&](const std::string& b) { return Upper(b) == Upper(base); }))
          continue;
        for (const char* extension : kExtensions) change.Remove(base + extension);
      }
    }
  }
  const std::string recordName = stem1252 + std::string(kLawSourceExtension);
  if (newBases.empty()) {
    // The text stands: only the day in the names and the record change, if even they do.
    const bool namesCurrent = std::all_of(entries.begin(), entries.end(), [&](const CatalogueFile::Entry& entry) {
      return !OfLaw(entry.base, stem1252) ||
             platform::Utf8From1252(entry.name) == NameWithDay(platform::Utf8From1252(entry.name), context.today);
    });
    if (namesCurrent && ReadAll(recordPath) == LawSourceText(record)) {
      update.outcome = UpdateOutcome::kUnchanged;
      update.day = context.today;
      return update;
    }
    bool read = false;
    const std::string catalogueBytes = ReadAll(CatalogueFile::PathIn(folder), &read);
    if (!read) return kept("o catálogo não pode ser lido por inteiro");
    const std::string staged = change.NewFolder() + std::string(CatalogueFile::kFileName);
    if (!change.Write(std::string(CatalogueFile::kFileName), catalogueBytes)) {
      return kept("a pasta de dados não pode ser escrita");
    }
    CatalogueFile catalogue(staged);
    for (int n = 1; n <= static_cast<int>(entries.size()); ++n) {
      const CatalogueFile::Entry& entry = entries[static_cast<std::size_t>(n - 1)];
      if (!OfLaw(entry.base, stem1252)) continue;
      const std::optional<std::string> name =
          platform::Utf8To1252(NameWithDay(platform::Utf8From1252(entry.name), context.today));
      if (name && *name != entry.name && !catalogue.Write(n, *name, entry.base)) {
        return kept("a pasta de dados não pode ser escrita");
      }
    }
    newBases = oldBases;
  }
  if (!change.Write(recordName, LawSourceText(record))) return kept("a pasta de dados não pode ser escrita");
  change.Install(recordName);
  change.Install(std::string(CatalogueFile::kFileName));
  if (!change.Commit()) return kept("os arquivos novos não puderam ser postos no lugar");

  update.outcome = changes.empty() ? UpdateOutcome::kUnchanged : UpdateOutcome::kUpdated;
  update.day = context.today;
  update.nameUtf8 = nameUtf8;
  update.codeBases.clear();
  for (const std::string& base : newBases) update.codeBases.push_back(platform::Utf8From1252(base));
  update.changes = std::move(changes);
  return update;
}

// The folder ending in '/', its lock and a finished earlier change; an error when any fails.
std::string TakeFolder(std::string& folder, std::optional<os::FileLock>& lock, bool create) {
  if (os::KindOf(folder) != os::EntryKind::kFolder) {
    if (!create) return "a pasta de dados " + folder + " não existe";
    if (!os::MakeFolders(folder)) return "a pasta de dados " + folder + " não pode ser criada";
  }
  folder = os::AsFolder(std::move(folder));
  lock.emplace(folder + std::string(kUpdateLockFile));
  if (!lock->Held()) {
    if (platform::FileExists(folder + std::string(kUpdateLockFile))) return "outra atualização em curso";
    return "a pasta de dados " + folder + " não pode ser escrita";
  }
  if (!FolderChange::Finish(folder, {})) {
    return "uma atualização interrompida não pôde ser concluída em " + folder;
  }
  return {};
}

// The laws with a record, in catalogue order.
std::vector<std::string> RecordedLaws(const std::string& folder) {
  std::vector<std::string> stems;
  for (const CatalogueFile::Entry& entry : ReadCatalogue(folder)) {
    std::string stem = entry.base;
    const std::size_t dash = stem.rfind('-');
    if (!platform::FileExists(platform::DataFilePath(folder, stem + std::string(kLawSourceExtension))) &&
        dash != std::string::npos && OfLaw(stem, stem.substr(0, dash))) {
      stem.resize(dash);
    }
    if (!platform::FileExists(platform::DataFilePath(folder, stem + std::string(kLawSourceExtension)))) continue;
    if (std::none_of(stems.begin(), stems.end(), [&](const std::string& s) { return Upper(s) == Upper(stem); })) {
      stems.push_back(stem);
    }
  }
  return stems;
}

}  // namespace

bool UpdateRun::AnyKept() const {
  return std::any_of(codes.begin(), codes.end(), [](const CodeUpdate& c) { return c.outcome == UpdateOutcome::kKept; });
}

std::string UpdateLine(const CodeUpdate& update) {
  switch (update.outcome) {
    case UpdateOutcome::kKept:
      return update.base + ": mantido: " + update.reason;
    case UpdateOutcome::kUnchanged:
      return update.base + ": sem mudanças";
    case UpdateOutcome::kUpdated:
      break;
  }
  std::size_t counts[4] = {};
  for (const ArticleChange& change : update.changes) ++counts[static_cast<int>(change.kind)];
  std::string line = update.base + ": atualizado (texto de " + update.day + "):";
  const char* words[] = {"incluído", "alterado", "revogado", "removido"};
  bool first = true;
  for (int kind = 0; kind < 4; ++kind) {
    if (counts[kind] == 0) continue;
    line += first ? " " : ", ";
    line += Plural(counts[kind], words[kind]);
    first = false;
  }
  return line;
}

UpdateRun UpdateCodes(const std::string& folderArg, const std::vector<std::string>& bases,
                      const UpdateOptions& options) {
  UpdateRun run;
  std::string folder = folderArg;
  std::optional<os::FileLock> lock;
  if (run.error = TakeFolder(folder, lock, false); !run.error.empty()) return run;
  Context context{folder, options, options.today.empty() ? Today() : options.today,
                  options.fetch ? options.fetch : FetchFunction(FetchPage)};
  std::vector<std::string> stems;
  if (bases.empty()) {
    stems = RecordedLaws(folder);
  } else {
    for (const std::string& base : bases) {
      std::string stem = platform::Utf8To1252(base).value_or(std::string());
      // A volume names its law.
      const std::size_t dash = stem.rfind('-');
      if (!platform::FileExists(platform::DataFilePath(folder, stem + std::string(kLawSourceExtension))) &&
          dash != std::string::npos && OfLaw(stem, stem.substr(0, dash)) &&
          platform::FileExists(
              platform::DataFilePath(folder, stem.substr(0, dash) + std::string(kLawSourceExtension)))) {
        stem.resize(dash);
      }
      stems.push_back(stem);
    }
  }
  for (const std::string& stem : stems) {
    if (options.cancel && options.cancel->load()) {
      run.cancelled = true;
      break;
    }
    if (options.onStart) options.onStart(platform::Utf8From1252(stem));
    CodeUpdate update;
    if (stem.empty() || !IsPlainName(stem) || !BaseNameProblem(platform::Utf8From1252(stem)).empty()) {
      update.base = platform::Utf8From1252(stem);
      update.reason = "nome-base inválido";
    } else {
      update = UpdateOne(context, stem);
    }
    if (options.onCode) options.onCode(update);
    run.codes.push_back(std::move(update));
  }
  return run;
}

AddResult AddLaw(const std::string& folderArg, const AddRequest& request, const UpdateOptions& options) {
  AddResult result;
  std::string folder = folderArg;
  std::optional<os::FileLock> lock;
  if (result.error = TakeFolder(folder, lock, true); !result.error.empty()) return result;
  const std::vector<CatalogueFile::Entry> entries = ReadCatalogue(folder);
  if (entries.size() >= static_cast<std::size_t>(kMaxCodes)) {
    result.error = "o catálogo já tem 30 códigos, o máximo que o leitor lista";
    return result;
  }
  result.baseName = request.baseName.empty() ? AddressFileStem(request.address) : request.baseName;
  if (const std::string problem = BaseNameProblem(result.baseName); !problem.empty()) {
    result.error = problem + ": «" + result.baseName + "»; dê um com --base";
    return result;
  }
  const std::string stem = *platform::Utf8To1252(result.baseName);
  bool inUse = !LawBases(entries, stem).empty();
  for (const std::string_view extension : {".idx", ".hdr", ".dat", ".prc", ".fonte", ".md", ".mudancas"}) {
    inUse = inUse || platform::FileExists(platform::DataFilePath(folder, stem + std::string(extension)));
  }
  if (inUse) {
    result.error = "o nome-base " + result.baseName + " já está em uso nesta pasta";
    return result;
  }
  Context context{folder, options, options.today.empty() ? Today() : options.today,
                  options.fetch ? options.fetch : FetchFunction(FetchPage)};
  FetchRequest fetchRequest;
  fetchRequest.url = MirrorAddress(request.address, options.mirrorRoot);
  const FetchResult fetched = context.Fetch(fetchRequest);
  if (fetched.status != FetchStatus::kOk) {
    result.error = FetchMessage(fetched);
    return result;
  }
  const Imported imported = ImportPage(fetched.body);
  if (!imported.error.empty()) {
    result.error = imported.error;
    return result;
  }
  result.day = context.today;
  result.articles = imported.articles;
  result.nameUtf8 = request.nameUtf8.empty()
                        ? NormalisedLawTitle(FirstTitle(imported.markdown)) + " \u2014 texto de " + context.today
                        : request.nameUtf8;

  FolderChange change(folder, options);
  if (!change.Open()) {
    result.error = "a pasta de dados não pode ser escrita";
    return result;
  }
  bool read = false;
  const std::string catalogueBytes = ReadAll(CatalogueFile::PathIn(folder), &read);
  if (!read && platform::FileExists(CatalogueFile::PathIn(folder))) {
    result.error = "o catálogo não pode ser lido por inteiro";
    return result;
  }
  if (read && !change.Write(std::string(CatalogueFile::kFileName), catalogueBytes)) {
    result.error = "a pasta de dados não pode ser escrita";
    return result;
  }
  std::vector<std::string> newBases;
  if (std::string why = StageLaw(change, stem, imported.markdown, result.nameUtf8, newBases); !why.empty()) {
    result.error = why;
    return result;
  }
  LawSource record;
  record.address = request.address;
  record.day = context.today;
  record.nameUtf8 = result.nameUtf8;
  record.etag = fetched.etag;
  record.lastModified = fetched.lastModified;
  record.pageHash = PageHash(fetched.body);
  const std::string recordName = stem + std::string(kLawSourceExtension);
  if (!change.Write(recordName, LawSourceText(record))) {
    result.error = "a pasta de dados não pode ser escrita";
    return result;
  }
  change.Install(recordName);
  change.Install(std::string(CatalogueFile::kFileName));
  if (!change.Commit()) {
    result.error = "os arquivos novos não puderam ser postos no lugar";
    return result;
  }
  for (const std::string& base : newBases) result.codeBases.push_back(platform::Utf8From1252(base));
  return result;
}

std::string RecoverFolder(const std::string& folderArg) {
  std::string folder = folderArg;
  std::optional<os::FileLock> lock;
  return TakeFolder(folder, lock, false);
}

std::string MirrorRoot(const std::string& option) {
  if (!option.empty()) return option;
  const char* variable = std::getenv("QUORVELA_ESPELHO");
  return variable ? std::string(variable) : std::string();
}

std::string NormalisedLawTitle(std::string_view title) {
  while (!title.empty() && (title.back() == '.' || title.back() == ' ')) title.remove_suffix(1);
  std::string out;
  out.reserve(title.size());
  bool wordStart = true;
  bool firstWord = true;
  for (std::size_t i = 0; i < title.size(); ++i) {
    const auto c = static_cast<unsigned char>(title[i]);
    const bool capital = out.empty() || (firstWord && wordStart);
    if (c >= 'A' && c <= 'Z') {
      out += capital ? static_cast<char>(c) : static_cast<char>(c + 32);
    } else if (c == 0xC3 && i + 1 < title.size() && static_cast<unsigned char>(title[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(title[i + 1]) <= 0x9E && static_cast<unsigned char>(title[i + 1]) != 0x97) {
      // Latin capitals with accents, as the site writes its titles.
      out += title[i];
      out += capital ? title[i + 1] : static_cast<char>(title[i + 1] + 0x20);
      ++i;
    } else {
      out += static_cast<char>(c);
    }
    wordStart = c == '-' || c == ' ';
    if (c == ' ') firstWord = false;
  }
  // "No 2.848", "N° 2.848": the sign the site means.
  for (std::size_t at = out.find(" no "); at != std::string::npos; at = out.find(" no ", at + 1)) {
    if (at + 4 < out.size() && out[at + 4] >= '0' && out[at + 4] <= '9') out.replace(at, 4, " n\u00ba ");
  }
  for (std::size_t at = out.find("n\u00b0"); at != std::string::npos; at = out.find("n\u00b0", at + 1)) {
    out.replace(at, 3, "n\u00ba");
  }
  return out;
}

bool SameLaw(std::string_view oldTitle, std::string_view newTitle) {
  // The kind of act (the words before the number, without "nº") and its number.
  const auto key = [](std::string_view title) {
    const std::string upper = platform::UpperCase1252(platform::Utf8To1252(title).value_or(std::string(title)));
    const std::size_t digit = std::min(upper.find_first_of("0123456789"), upper.size());
    std::string kind;
    std::size_t start = 0;
    while (start < digit) {
      std::size_t end = std::min(upper.find(' ', start), digit);
      const std::string word = upper.substr(start, end - start);
      if (!word.empty() && word != "N\xBA" && word != "NO" && word != "N\xB0" && word != "N." && word != "N") {
        kind += word + " ";
      }
      start = end + 1;
    }
    std::string number;
    for (std::size_t i = digit; i < upper.size(); ++i) {
      if (upper[i] >= '0' && upper[i] <= '9') {
        number += upper[i];
      } else if (upper[i] != '.') {
        break;
      }
    }
    return kind + "|" + number;
  };
  return key(oldTitle) == key(newTitle);
}

}  // namespace qv::datasets
