#include "dataset_writer.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

#include "ansi.h"
#include "catalogue.h"
#include "dataset.h"
#include "document.h"
#include "files.h"
#include "law_volumes.h"
#include "numbers.h"
#include "os.h"
#include "profile.h"

namespace qv::datasets {

namespace {

// The most the profile reader gives back of a value.
constexpr std::size_t kMaxBaseNameChars = 50;
// A law source larger than this could never fit a data text.
constexpr std::size_t kMaxSourceBytes = std::size_t{64} << 20;
std::string CodePointName(char32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
  return buffer;
}

// The source whole; a zero byte stays at the end of the text, for the parser to report.
std::optional<std::string> ReadSource(const std::string& path, std::string& error) {
  platform::FileStatus status = platform::FileStatus::kUnreadable;
  std::optional<platform::FileText> text = platform::ReadFileText(path, kMaxSourceBytes, &status);
  if (!text) {
    error = platform::FileStatusText(status);
    return std::nullopt;
  }
  if (text->end == platform::TextEnd::kLimit) {
    error = "o arquivo tem mais de " + platform::GroupedNumber(kMaxSourceBytes) +
            " bytes, mais do que um código pode conter";
    return std::nullopt;
  }
  if (text->end == platform::TextEnd::kZeroByte) text->bytes.push_back('\0');
  return std::move(text->bytes);
}

// Writes a staged file with the permissions of the file it is to replace, or readable by all
// for a new one: a data folder is there to be read.
bool WriteStaged(const std::string& temp, const std::string& final, std::string_view bytes) {
  if (!platform::WriteFileAtomically(temp, bytes)) return false;
  platform::os::SharePermissions(temp, final);
  return true;
}

std::string RandomSuffix() {
  std::random_device device;
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, ".monta-%08x%08x", device(), device());
  return buffer;
}

// Files written under temporary names beside their final ones; those not renamed are removed.
class Staging {
 public:
  ~Staging() {
    for (const auto& [temp, final] : files_) {
      if (!temp.empty()) platform::os::RemoveFile(temp);
    }
  }

  const std::string& Add(const std::string& final) {
    files_.emplace_back(final + suffix_, final);
    return files_.back().first;
  }

  // Renames every file in the order added; the first failure ends it.
  bool Commit(std::string& failedPath) {
    for (auto& [temp, final] : files_) {
      if (!platform::os::RenameFile(temp, final)) {
        failedPath = final;
        return false;
      }
      temp.clear();
    }
    return true;
  }

 private:
  std::string suffix_ = RandomSuffix();
  std::vector<std::pair<std::string, std::string>> files_;
};

std::string FolderText(const std::string& folder) { return folder.empty() ? folder : platform::os::AsFolder(folder); }

}  // namespace

std::string BaseNameProblem(std::string_view baseUtf8) {
  if (baseUtf8.empty()) return "o nome-base está vazio";
  if (baseUtf8 == "." || baseUtf8 == ".." || !IsSafeBaseName(std::string(baseUtf8))) {
    return "o nome-base não pode conter separador de pastas nem ser \".\" ou \"..\"";
  }
  const std::optional<std::string> base = platform::Utf8To1252(baseUtf8);
  if (!base) return "o nome-base deve ser UTF-8 que Windows-1252 possa escrever";
  if (base->size() > kMaxBaseNameChars) return "o nome-base tem mais de 50 caracteres";
  for (char c : *base) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "o nome-base contém caractere de controle";
  }
  if (platform::IsIniBlank(base->front()) || platform::IsIniBlank(base->back()) ||
      platform::QuotedIniValue(*base) != *base) {
    return "o nome-base não pode começar ou terminar com espaço nem estar entre aspas";
  }
  return {};
}

namespace {

// The codes to write: the law whole, or its volumes.
struct Planned {
  std::string base;  // UTF-8
  std::string name1252;
  CodeFiles files;
  std::size_t topicCount = 0;
};

// The catalogue as the reader sees it, with the entries this law replaces taken out.
struct CatalogueMerge {
  bool folderExists = false;
  std::string path;   // the catalogue found, or the one to create
  std::string bytes;  // its bytes, empty for a new one
  std::vector<CatalogueFile::Entry> before;
  std::vector<CatalogueFile::Entry> after;
  std::vector<std::string> replacedSuffixes;  // of the BASE-N entries given way, as "-N"
  int firstReplaced = 0;
  int replacedCount = 0;
  bool replacedBase = false;
};

std::string WithLine(const std::string& source, int line, const std::string& error) {
  return source + (line > 0 ? ", linha " + std::to_string(line) : "") + ": " + error;
}

// Step 1: the base name and the law.
std::optional<LawCode> ValidateLaw(const PublishRequest& request, std::string& error) {
  if (const std::string problem = BaseNameProblem(request.baseName); !problem.empty()) {
    error = problem + ": " + request.baseName;
    return std::nullopt;
  }
  std::string readError;
  const std::optional<std::string> text = ReadSource(request.sourcePath, readError);
  if (!text) {
    error = request.sourcePath + ": " + readError;
    return std::nullopt;
  }
  LawParseResult parsed = ParseLawMarkdown(*text);
  if (!parsed.error.empty()) {
    error = WithLine(request.sourcePath, parsed.errorLine, parsed.error);
    return std::nullopt;
  }
  return std::move(parsed.code);
}

// Step 2: the codes to write, each within the reader's limit.
bool PlanCodes(const PublishRequest& request, const LawCode& law, const std::string& nameUtf8, Missing& nameMissing,
               std::vector<MissingCharacter>& missing, std::vector<Planned>& planned, std::string& error) {
  if (request.volumes) {
    LawVolumesResult split = SplitLawIntoVolumes(law, platform::kMaxWholeFileBytes);
    if (!split.error.empty()) {
      error = WithLine(request.sourcePath, split.errorLine, split.error);
      return false;
    }
    const bool whole = split.volumes.size() == 1;
    for (std::size_t v = 0; v < split.volumes.size(); ++v) {
      const LawVolume& volume = split.volumes[v];
      const int number = static_cast<int>(v + 1);
      Planned code;
      code.base = whole ? request.baseName : request.baseName + "-" + std::to_string(number);
      if (const std::string problem = BaseNameProblem(code.base); !problem.empty()) {
        error = problem + ": " + code.base;
        return false;
      }
      code.name1252 = IniLine(Plain1252(whole ? nameUtf8 : VolumeName(nameUtf8, volume, number), &nameMissing, 0));
      code.files = BuildCodeFiles(volume.code, missing);
      code.topicCount = volume.code.topics.size();
      planned.push_back(std::move(code));
    }
  } else {
    planned.push_back(Planned{request.baseName, IniLine(Plain1252(nameUtf8, &nameMissing, 0)),
                              BuildCodeFiles(law, missing), law.topics.size()});
  }
  const std::string limit = platform::GroupedNumber(platform::kMaxWholeFileBytes);
  for (const Planned& code : planned) {
    const std::pair<const char*, const std::string*> sized[] = {{".hdr", &code.files.header},
                                                                {".dat", &code.files.data}};
    for (const auto& [extension, bytes] : sized) {
      if (bytes->size() <= platform::kMaxWholeFileBytes) continue;
      error =
          FolderText(request.folder) + code.base + extension + ": teria " + platform::GroupedNumber(bytes->size()) +
          " bytes, " + platform::GroupedNumber(bytes->size() - platform::kMaxWholeFileBytes) + " além do limite de " +
          limit + " que o leitor lê; " +
          (request.volumes ? std::string("um dos seus títulos \"##\" é grande demais para um volume")
                           : std::string("monte-a com --volumes, que a divide em volumes pelos seus títulos \"##\""));
      return false;
    }
  }
  return true;
}

// Step 3: the catalogue read whole. The entries this law replaces (its base, and with volumes
// every BASE-N) give way to its codes at the first one's place; else they go last.
bool MergeCatalogue(const PublishRequest& request, std::size_t plannedCount, CatalogueMerge& merge,
                    std::string& error) {
  const std::string folderText = FolderText(request.folder);
  const platform::os::EntryKind folderKind = platform::os::KindOf(request.folder);
  merge.folderExists = folderKind != platform::os::EntryKind::kNone;
  if (merge.folderExists && folderKind != platform::os::EntryKind::kFolder) {
    error = folderText + ": não é uma pasta";
    return false;
  }
  const std::string found = merge.folderExists ? CatalogueFile::PathIn(folderText) : "";
  const bool exists = merge.folderExists && platform::FileExists(found);
  merge.path = exists ? found : folderText + std::string(CatalogueFile::kFileName);
  if (exists) {
    // Rewritten whole, so it must be read whole.
    std::optional<platform::FileText> text = platform::ReadFileText(found, platform::kMaxTextFileBytes);
    if (!text || text->end != platform::TextEnd::kEndOfFile) {
      error = merge.path + ": o catálogo não pode ser lido por inteiro";
      return false;
    }
    merge.bytes = std::move(text->bytes);
    const CatalogueFile catalogue(found);
    const std::string wanted = platform::UpperCase1252(*platform::Utf8To1252(request.baseName));
    for (int n = 1; n <= kMaxCodes; ++n) {
      CatalogueFile::Entry entry = catalogue.Read(n);
      if (entry.name.empty()) break;
      const std::string upper = platform::UpperCase1252(entry.base);
      const std::string_view suffix = std::string_view(upper).substr(std::min(upper.size(), wanted.size()));
      const bool volume = request.volumes && upper.starts_with(wanted) && suffix.size() >= 2 && suffix[0] == '-' &&
                          suffix.find_first_not_of("0123456789", 1) == std::string_view::npos;
      // Without volumes only the first entry of the base is replaced, as it always was.
      if ((upper == wanted && (request.volumes || merge.firstReplaced == 0)) || volume) {
        if (merge.firstReplaced == 0) merge.firstReplaced = n;
        ++merge.replacedCount;
        if (volume) {
          merge.replacedSuffixes.emplace_back(suffix);
        } else {
          merge.replacedBase = true;
        }
        continue;
      }
      (merge.firstReplaced == 0 ? merge.before : merge.after).push_back(std::move(entry));
    }
  }
  const std::size_t total = merge.before.size() + plannedCount + merge.after.size();
  if (total > static_cast<std::size_t>(kMaxCodes)) {
    const std::string most = std::to_string(kMaxCodes);
    error = plannedCount == 1 ? merge.path + ": o catálogo já tem " + most + " códigos, o máximo que o leitor lista"
                              : merge.path + ": o catálogo teria " + std::to_string(total) +
                                    " códigos, mais do que os " + most + " que o leitor lista";
    return false;
  }
  return true;
}

// The catalogue's entries from `number` on rewritten in the staged copy; those past the new last
// one are emptied, since the reader stops at the first empty name.
bool WriteEntries(const std::string& path, int number, const std::vector<Planned>& planned,
                  const CatalogueMerge& merge) {
  CatalogueFile catalogue(path);
  std::vector<CatalogueFile::Entry> entries;
  for (const Planned& code : planned) entries.push_back({code.name1252, *platform::Utf8To1252(code.base)});
  entries.insert(entries.end(), merge.after.begin(), merge.after.end());
  const std::size_t oldCount = merge.after.size() + static_cast<std::size_t>(merge.replacedCount);
  for (std::size_t i = 0; i < std::max(entries.size(), oldCount); ++i) {
    const int n = number + static_cast<int>(i);
    const CatalogueFile::Entry entry = i < entries.size() ? entries[i] : CatalogueFile::Entry{};
    const CatalogueFile::Entry present = catalogue.Read(n);
    if (present.name == entry.name && present.base == entry.base) continue;
    if (!catalogue.Write(n, entry.name, entry.base)) return false;
  }
  return true;
}

// Step 4: every file written under a temporary name, then all renamed, the catalogue last.
bool StageFiles(const std::string& folder, const std::vector<Planned>& planned, const CatalogueMerge& merge, int number,
                std::string& error) {
  const std::string folderText = FolderText(folder);
  if (!merge.folderExists && !platform::os::MakeFolders(folder)) {
    error = folderText + ": a pasta não pode ser criada";
    return false;
  }
  Staging staging;
  error = folderText + ": a pasta não pode ser escrita";
  for (const Planned& code : planned) {
    const std::pair<const char*, const std::string*> outputs[] = {{".idx", &code.files.index},
                                                                  {".hdr", &code.files.header},
                                                                  {".dat", &code.files.data},
                                                                  {".prc", &code.files.search}};
    for (const auto& [extension, bytes] : outputs) {
      const std::string final = folderText + code.base + extension;
      if (!WriteStaged(staging.Add(final), final, *bytes)) return false;
    }
  }
  const std::string catalogueTemp = staging.Add(merge.path);
  if (!WriteStaged(catalogueTemp, merge.path, merge.bytes)) return false;
  if (!WriteEntries(catalogueTemp, number, planned, merge)) return false;
  std::string failed;
  if (!staging.Commit(failed)) {
    error = failed + ": não foi possível pôr o arquivo no lugar";
    return false;
  }
  error.clear();
  return true;
}

// The files of the volumes given way that no new code took over.
void RemoveStaleVolumes(const PublishRequest& request, const std::vector<Planned>& planned,
                        const CatalogueMerge& merge) {
  std::vector<std::string> stale;
  for (const std::string& suffix : merge.replacedSuffixes) stale.push_back(request.baseName + suffix);
  if (planned.size() > 1 && merge.replacedBase) stale.push_back(request.baseName);
  for (const std::string& base : stale) {
    const bool kept = std::any_of(planned.begin(), planned.end(), [&](const Planned& p) { return p.base == base; });
    if (kept) continue;
    for (const char* extension : {".idx", ".hdr", ".dat", ".prc"})
      platform::DeleteFile(FolderText(request.folder) + base + extension);
  }
}

std::vector<std::string> MissingWarnings(const std::string& source, const std::vector<MissingCharacter>& inName,
                                         const std::vector<MissingCharacter>& inText) {
  std::vector<std::string> warnings;
  for (const auto* list : {&inName, &inText}) {
    for (const MissingCharacter& m : *list) {
      std::string where = m.firstLine > 0 ? source + ", linha " + std::to_string(m.firstLine) : "o nome do código";
      warnings.push_back(where + ": o caractere " + CodePointName(m.codePoint) + " (" + std::to_string(m.count) +
                         (m.count == 1 ? " vez" : " vezes") +
                         ") não existe em Windows-1252: aparece no texto, mas a busca por palavra não o encontra");
    }
  }
  return warnings;
}

}  // namespace

PublishResult PublishLaw(const PublishRequest& request) {
  PublishResult result;
  // 1. Validate: the base name, and the law read and parsed.
  const std::optional<LawCode> law = ValidateLaw(request, result.error);
  if (!law) return result;
  std::string nameUtf8 = request.nameUtf8 ? *request.nameUtf8 : law->name;
  if (nameUtf8.empty()) nameUtf8 = request.baseName;

  // 2. Plan: the codes to write, whole or in volumes.
  std::vector<MissingCharacter> missingInName;
  Missing nameMissing(missingInName);
  std::vector<MissingCharacter> missing;
  std::vector<Planned> planned;
  if (!PlanCodes(request, *law, nameUtf8, nameMissing, missing, planned, result.error)) return result;

  // 3. Merge: where the codes go in the catalogue.
  CatalogueMerge merge;
  if (!MergeCatalogue(request, planned.size(), merge, result.error)) return result;
  const int number = static_cast<int>(merge.before.size()) + 1;
  result.catalogueNumber = number;
  result.displayName = platform::Utf8From1252(planned.front().name1252);
  for (const Planned& code : planned) result.topicCount += code.topicCount;

  // 4. Stage: all files written aside, then put in place; nothing changes on an error.
  if (!StageFiles(request.folder, planned, merge, number, result.error)) return result;
  for (const Planned& code : planned) {
    result.codes.push_back(PublishedCode{code.base, platform::Utf8From1252(code.name1252),
                                         number + static_cast<int>(result.codes.size()), code.topicCount});
  }
  if (request.volumes) RemoveStaleVolumes(request, planned, merge);
  result.warnings = MissingWarnings(request.sourcePath, missingInName, missing);
  return result;
}

}  // namespace qv::datasets
