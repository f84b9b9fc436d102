/*
 * Fetches law pages into a data folder. UpdateCodes renews laws already recorded there, and AddLaw
 * brings in a new one. Both first take the folder's lock through TakeFolder and build an
 * UpdateContext that carries the folder, the options, the day and the fetch function. AddLaw runs
 * ChooseBase, FetchAndImport and BuildAndPlace in that order. Each step returns empty or the
 * Portuguese error that ends the addition, and only the last one writes, through one FolderChange.
 * UpdateLine, NormalisedLawTitle and SameLaw turn outcomes and page titles into the texts that are
 * shown and compared.
 */
#include "library_update.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "ansi.h"
#include "article_lookup.h"
#include "catalogue.h"
#include "code_update.h"
#include "dataset_writer.h"
#include "files.h"
#include "folder_change.h"
#include "law_source.h"
#include "os.h"
#include "update_support.h"

namespace qv::datasets {

namespace {

namespace os = platform::os;

// The laws with a record, in catalogue order.
std::vector<std::string> RecordedLaws(const std::string& folder) {
  std::vector<std::string> stems;
  for (const CatalogueFile::Entry& entry : ReadCatalogue(folder)) {
    std::string stem = entry.base;
    // VolumeStem gives the law part of a volume's base, or is empty. An entry without a record of
    // its own is counted under that law.
    const std::size_t law = VolumeStem(stem).size();
    if (!platform::FileExists(platform::DataFilePath(folder, stem + std::string(kLawSourceExtension))) && law != 0) {
      stem.resize(law);
    }
    if (!platform::FileExists(platform::DataFilePath(folder, stem + std::string(kLawSourceExtension)))) continue;
    // The comparison is case-insensitive, so a law's volumes give its stem once, at the place of
    // the first volume.
    if (std::none_of(stems.begin(), stems.end(),
                     [&](const std::string& s) { return UpperName(s) == UpperName(stem); })) {
      stems.push_back(stem);
    }
  }
  return stems;
}

// The stems of the laws `bases` name; a volume names its law.
std::vector<std::string> NamedLaws(const std::string& folder, const std::vector<std::string>& bases) {
  std::vector<std::string> stems;
  for (const std::string& base : bases) {
    // A base that Windows-1252 cannot write becomes an empty stem, which UpdateCodes reports as an
    // invalid name and never fetches.
    std::string stem = platform::Utf8To1252(base).value_or(std::string());
    const std::string law(VolumeStem(stem));
    // The base itself is kept when it has a record. Only otherwise is its law's record looked for.
    // A stem with neither is passed on unchanged.
    if (!platform::FileExists(platform::DataFilePath(folder, stem + std::string(kLawSourceExtension))) &&
        !law.empty() && platform::FileExists(platform::DataFilePath(folder, law + std::string(kLawSourceExtension)))) {
      stem = law;
    }
    stems.push_back(stem);
  }
  return stems;
}

constexpr const char* kNotWritten = "a pasta de dados não pode ser escrita";

// 1. The base name: given or from the address, valid and not in use in the folder.
std::string ChooseBase(const std::string& folder, const AddRequest& request, AddResult& result) {
  const std::vector<CatalogueFile::Entry> entries = ReadCatalogue(folder);
  // A full catalogue refuses the addition before the name is even looked at.
  if (entries.size() >= static_cast<std::size_t>(kMaxCodes)) {
    return "o catálogo já tem 30 códigos, o máximo que o leitor lista";
  }
  result.baseName = request.baseName.empty() ? AddressFileStem(request.address) : request.baseName;
  if (const std::string problem = BaseNameProblem(result.baseName); !problem.empty()) {
    result.baseRefused = true;
    return problem + ": «" + result.baseName + "»";
  }
  const std::string stem = *platform::Utf8To1252(result.baseName);
  // The name is taken when the catalogue lists it as a law. It is also taken when a file of that
  // stem with any of these extensions is in the folder, even one the catalogue does not list.
  bool inUse = !LawBases(entries, stem).empty();
  for (const std::string_view extension : {".idx", ".hdr", ".dat", ".prc", ".fonte", ".md", ".mudancas"}) {
    inUse = inUse || platform::FileExists(platform::DataFilePath(folder, stem + std::string(extension)));
  }
  if (inUse) {
    result.baseRefused = true;
    return "o nome-base " + result.baseName + " já está em uso nesta pasta";
  }
  return {};
}

// 2. The page, fetched and imported; the law's name from its title unless one is given.
std::string FetchAndImport(UpdateContext& context, const AddRequest& request, FetchResult& fetched, Imported& imported,
                           AddResult& result) {
  FetchRequest fetchRequest;
  // The fetch may go through the mirror root from the options. The record written later keeps
  // request.address, not the address that was fetched.
  fetchRequest.url = MirrorAddress(request.address, context.options.mirrorRoot);
  fetched = context.Fetch(fetchRequest);
  if (fetched.status != FetchStatus::kOk) return FetchMessage(fetched);
  imported = ImportPage(fetched.body);
  if (!imported.error.empty()) return imported.error;
  result.day = context.today;
  result.articles = imported.articles;
  // Without a given name, the page's first title is normalised and the day is added: "Decreto-Lei
  // nº 2.848, de 7 de dezembro de 1940 — texto de " followed by today.
  result.nameUtf8 = request.nameUtf8.empty()
                        ? NormalisedLawTitle(FirstTitle(imported.markdown)) + " \u2014 texto de " + context.today
                        : request.nameUtf8;
  return {};
}

// 3. The codes built beside the folder with the record, then put in place.
std::string BuildAndPlace(UpdateContext& context, const AddRequest& request, const FetchResult& fetched,
                          const Imported& imported, AddResult& result) {
  const std::string& folder = context.folder;
  const std::string stem = *platform::Utf8To1252(result.baseName);
  FolderChange change(folder, context.options.onStep);
  if (!change.Open()) return kNotWritten;
  bool read = false;
  const std::string catalogueBytes = ReadAll(CatalogueFile::PathIn(folder), &read);
  // A catalogue that exists but cannot be read whole stops the addition. A folder with no
  // catalogue yet goes on without staging one.
  if (!read && platform::FileExists(CatalogueFile::PathIn(folder))) return "o catálogo não pode ser lido por inteiro";
  if (read && !change.Write(std::string(CatalogueFile::kFileName), catalogueBytes)) return kNotWritten;
  std::vector<std::string> newBases;
  if (std::string why = StageLaw(change, stem, imported.markdown, result.nameUtf8, newBases); !why.empty()) {
    return why;
  }
  // Besides the address, day and name, the record keeps the fetched page's etag, its last-modified
  // value and a hash of its body.
  LawSource record;
  record.address = request.address;
  record.day = context.today;
  record.nameUtf8 = result.nameUtf8;
  record.etag = fetched.etag;
  record.lastModified = fetched.lastModified;
  record.pageHash = PageHash(fetched.body);
  const std::string recordName = stem + std::string(kLawSourceExtension);
  if (!change.Write(recordName, LawSourceText(record))) return kNotWritten;
  change.Install(recordName);
  change.Install(std::string(CatalogueFile::kFileName));
  // This is the last point where cancel is honoured. Once Commit begins, the change runs to its
  // end.
  if (context.options.cancel != nullptr && context.options.cancel->load()) return "cancelado";
  switch (change.Commit()) {
    case FolderChange::CommitEnd::kDone:
      break;
    case FolderChange::CommitEnd::kRefused:
      return "os arquivos novos não puderam ser postos no lugar: " + change.Problem();
    case FolderChange::CommitEnd::kPending:
      return "interrompida: " + change.Problem() + "; a lei será posta no lugar na próxima atualização";
  }
  // The new bases are reported only after a commit that ends kDone, converted to UTF-8.
  for (const std::string& base : newBases) result.codeBases.push_back(platform::Utf8From1252(base));
  return {};
}

}  // namespace

bool UpdateRun::AnyKept() const {
  return std::any_of(codes.begin(), codes.end(), [](const CodeUpdate& c) {
    // A pending change counts as kept, because its law was not put in place.
    return c.outcome == UpdateOutcome::kKept || c.outcome == UpdateOutcome::kPending;
  });
}

std::string UpdateLine(const CodeUpdate& update) {
  switch (update.outcome) {
    case UpdateOutcome::kKept:
      return update.base + ": mantido: " + update.reason;
    case UpdateOutcome::kPending:
      return update.base + ": interrompida: " + update.reason;
    case UpdateOutcome::kUnchanged:
      return update.base + ": sem mudanças";
    case UpdateOutcome::kUpdated:
      break;
  }
  // There is one count per ChangeKind, indexed by the enum's value. The line lists the kinds in
  // that order and leaves out those with none. For example, counts {2,0,1,0} print the texts of
  // kinds 0 and 2, joined by ", ". With no changes at all, the line ends at the day.
  std::size_t counts[4] = {};
  for (const ArticleChange& change : update.changes) ++counts[static_cast<int>(change.kind)];
  std::string line = update.base + ": atualizado (texto de " + update.day + ")";
  bool first = true;
  for (int kind = 0; kind < 4; ++kind) {
    if (counts[kind] == 0) continue;
    line += first ? ": " : ", ";
    line += ChangeCount(counts[kind], static_cast<ChangeKind>(kind));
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
  // An empty today means Today(), and a missing fetch function means FetchPage. Tests can set
  // both.
  UpdateContext context{folder, options, options.today.empty() ? Today() : options.today,
                        options.fetch ? options.fetch : FetchFunction(FetchPage)};
  // When no bases are named, every recorded law in the catalogue is updated.
  const std::vector<std::string> stems = bases.empty() ? RecordedLaws(folder) : NamedLaws(folder, bases);
  for (const std::string& stem : stems) {
    if (options.cancel && options.cancel->load()) {
      run.cancelled = true;
      break;
    }
    if (options.onStart) options.onStart(platform::Utf8From1252(stem));
    CodeUpdate update;
    // A stem that is empty, not plain or refused by BaseNameProblem is reported with this reason
    // and never fetched. onStart and onCode are still called for it.
    if (stem.empty() || !IsPlainName(stem) || !BaseNameProblem(platform::Utf8From1252(stem)).empty()) {
      update.base = platform::Utf8From1252(stem);
      update.reason = "nome-base inválido";
    } else {
      update = UpdateOne(context, stem);
    }
    if (options.onCode) options.onCode(update);
    run.codes.push_back(std::move(update));
    // A change left pending is finished before any other is begun.
    if (run.codes.back().outcome == UpdateOutcome::kPending) {
      run.interrupted = true;
      break;
    }
  }
  return run;
}

AddResult AddLaw(const std::string& folderArg, const AddRequest& request, const UpdateOptions& options) {
  AddResult result;
  std::string folder = folderArg;
  std::optional<os::FileLock> lock;
  if (result.error = TakeFolder(folder, lock, true); !result.error.empty()) return result;
  if (result.error = ChooseBase(folder, request, result); !result.error.empty()) return result;
  UpdateContext context{folder, options, options.today.empty() ? Today() : options.today,
                        options.fetch ? options.fetch : FetchFunction(FetchPage)};
  FetchResult fetched;
  Imported imported;
  if (result.error = FetchAndImport(context, request, fetched, imported, result); !result.error.empty()) {
    return result;
  }
  // Nothing is written once the person has let the addition go.
  if (options.cancel != nullptr && options.cancel->load()) {
    result.error = "cancelado";
    return result;
  }
  result.error = BuildAndPlace(context, request, fetched, imported, result);
  return result;
}

std::string RecoverFolder(const std::string& folderArg) {
  std::string folder = folderArg;
  // Nothing left by a run: the folder is not touched, not even by the lock file.
  if (!os::EntryExists(os::AsFolder(folder) + std::string(kUpdateStagingFolder))) return {};
  // The lock is taken only when staging remains, and TakeFolder's error text, empty or not, is the
  // result.
  std::optional<os::FileLock> lock;
  return TakeFolder(folder, lock, false);
}

std::string MirrorRoot(const std::string& option) {
  if (!option.empty()) return option;
  // An empty option falls back to the environment variable, and an unset variable gives an empty
  // root.
  const char* variable = std::getenv("QUORVELA_ESPELHO");
  return variable ? std::string(variable) : std::string();
}

// Trailing dots and blanks are dropped. A capital stays only as the first letter or at a word
// start within the first word, and every other capital is lowered. "DECRETO-LEI No 2.848, DE 7 DE
// DEZEMBRO DE 1940." becomes "Decreto-Lei no 2.848, de 7 de dezembro de 1940", and the pass below
// then writes "nº 2.848".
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
      // Two-byte capitals C3 80..9E, except C3 97 (×), are lowered by adding 0x20 to the second
      // byte. For example, "Ç" (C3 87) becomes "ç" (C3 A7).
      out += capital ? title[i + 1] : static_cast<char>(title[i + 1] + 0x20);
      ++i;
    } else {
      out += static_cast<char>(c);
    }
    // Only a hyphen or a blank starts a word, and the first blank ends the first word. So
    // "Decreto-Lei" keeps both capitals, while later words lose theirs.
    wordStart = c == '-' || c == ' ';
    if (c == ' ') firstWord = false;
  }
  // "No 2.848", "N° 2.848": the sign the site means.
  for (std::size_t at = out.find(" no "); at != std::string::npos; at = out.find(" no ", at + 1)) {
    // The replacement is one byte longer than " no ". The search resumes one past the match, which
    // still lies before the new text's end.
    if (at + 4 < out.size() && out[at + 4] >= '0' && out[at + 4] <= '9') out.replace(at, 4, " n\u00ba ");
  }
  for (std::size_t at = out.find("n\u00b0"); at != std::string::npos; at = out.find("n\u00b0", at + 1)) {
    // "n°" with the degree sign and "nº" are both three bytes, so the positions after it do not
    // move.
    out.replace(at, 3, "n\u00ba");
  }
  return out;
}

// Titles are compared only by their kind words and their number. "Lei nº 8.072, de 25.7.90" and
// "LEI N° 8072" both key to "LEI |8072". Everything from the first character that is neither a
// digit nor a dot onward is ignored.
bool SameLaw(std::string_view oldTitle, std::string_view newTitle) {
  // The kind of act (the words before the number, without "nº") and its number.
  const auto key = [](std::string_view title) {
    const std::string upper = platform::UpperCase1252(platform::Utf8To1252(title).value_or(std::string(title)));
    // A title without digits keeps all its words as the kind and has an empty number.
    const std::size_t digit = std::min(upper.find_first_of("0123456789"), upper.size());
    std::string kind;
    std::size_t start = 0;
    while (start < digit) {
      // Words are split on blanks only, so "DECRETO-LEI" is one word. The empty words that double
      // blanks leave are skipped.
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
