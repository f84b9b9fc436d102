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

PublishResult PublishLaw(const PublishRequest& request) {
  PublishResult result;
  const std::string& source = request.sourcePath;
  if (const std::string problem = BaseNameProblem(request.baseName); !problem.empty()) {
    result.error = problem + ": " + request.baseName;
    return result;
  }
  const std::string base1252 = *platform::Utf8To1252(request.baseName);

  std::string readError;
  const std::optional<std::string> text = ReadSource(source, readError);
  if (!text) {
    result.error = source + ": " + readError;
    return result;
  }
  const LawParseResult parsed = ParseLawMarkdown(*text);
  if (!parsed.error.empty()) {
    result.error =
        source + (parsed.errorLine > 0 ? ", linha " + std::to_string(parsed.errorLine) : "") + ": " + parsed.error;
    return result;
  }

  std::vector<MissingCharacter> missingInName;
  Missing nameMissing(missingInName);
  std::string nameUtf8 = request.nameUtf8 ? *request.nameUtf8 : parsed.code.name;
  if (nameUtf8.empty()) nameUtf8 = request.baseName;

  // The codes to write: the law whole, or its volumes.
  struct Planned {
    std::string base;  // UTF-8
    std::string name1252;
    CodeFiles files;
    std::size_t topicCount = 0;
  };
  std::vector<Planned> planned;
  std::vector<MissingCharacter> missing;
  if (request.volumes) {
    LawVolumesResult split = SplitLawIntoVolumes(parsed.code, platform::kMaxWholeFileBytes);
    if (!split.error.empty()) {
      result.error =
          source + (split.errorLine > 0 ? ", linha " + std::to_string(split.errorLine) : "") + ": " + split.error;
      return result;
    }
    const bool whole = split.volumes.size() == 1;
    for (std::size_t v = 0; v < split.volumes.size(); ++v) {
      const LawVolume& volume = split.volumes[v];
      const int number = static_cast<int>(v + 1);
      Planned code;
      code.base = whole ? request.baseName : request.baseName + "-" + std::to_string(number);
      if (const std::string problem = BaseNameProblem(code.base); !problem.empty()) {
        result.error = problem + ": " + code.base;
        return result;
      }
      code.name1252 = IniLine(Plain1252(whole ? nameUtf8 : VolumeName(nameUtf8, volume, number), &nameMissing, 0));
      code.files = BuildCodeFiles(volume.code, missing);
      code.topicCount = volume.code.topics.size();
      planned.push_back(std::move(code));
    }
  } else {
    planned.push_back(Planned{request.baseName, IniLine(Plain1252(nameUtf8, &nameMissing, 0)),
                              BuildCodeFiles(parsed.code, missing), parsed.code.topics.size()});
  }

  const std::string& folder = request.folder;
  const std::string folderText = folder.empty() ? folder : platform::os::AsFolder(folder);
  for (const Planned& code : planned) {
    const std::pair<const char*, const std::string*> sized[] = {{".hdr", &code.files.header},
                                                                {".dat", &code.files.data}};
    for (const auto& [extension, bytes] : sized) {
      if (bytes->size() <= platform::kMaxWholeFileBytes) continue;
      result.error = folderText + code.base + extension + ": teria " + platform::GroupedNumber(bytes->size()) +
                     " bytes, " + platform::GroupedNumber(bytes->size() - platform::kMaxWholeFileBytes) +
                     " além do limite de " + platform::GroupedNumber(platform::kMaxWholeFileBytes) + " que o leitor lê; monte-a com --volumes, que a divide em "
                     "volumes pelos seus títulos \"##\"";
      return result;
    }
  }

  // The catalogue as the reader sees it. The entries this law replaces (its base, and with
  // volumes every BASE-N) give way to its codes at the first one's place; else they go last.
  const platform::os::EntryKind folderKind = platform::os::KindOf(folder);
  const bool folderExists = folderKind != platform::os::EntryKind::kNone;
  if (folderExists && folderKind != platform::os::EntryKind::kFolder) {
    result.error = folderText + ": não é uma pasta";
    return result;
  }
  const std::string foundCatalogue = folderExists ? CatalogueFile::PathIn(folderText) : "";
  const bool catalogueExists = folderExists && platform::FileExists(foundCatalogue);
  const std::string cataloguePath =
      catalogueExists ? foundCatalogue : folderText + std::string(CatalogueFile::kFileName);
  std::string catalogueBytes;
  using Entry = CatalogueFile::Entry;  // the name in Windows-1252, as the reader gives it
  std::vector<Entry> before;
  std::vector<Entry> after;
  std::vector<std::string> replacedSuffixes;  // of the BASE-N entries given way, as "-N"
  int firstReplaced = 0;
  int replacedCount = 0;
  bool replacedBase = false;
  if (catalogueExists) {
    // Rewritten whole, so it must be read whole.
    std::optional<platform::FileText> text = platform::ReadFileText(foundCatalogue, platform::kMaxTextFileBytes);
    if (!text || text->end != platform::TextEnd::kEndOfFile) {
      result.error = cataloguePath + ": o catálogo não pode ser lido por inteiro";
      return result;
    }
    catalogueBytes = std::move(text->bytes);
    const CatalogueFile catalogue(foundCatalogue);
    const std::string wanted = platform::UpperCase1252(base1252);
    for (int n = 1; n <= kMaxCodes; ++n) {
      Entry entry = catalogue.Read(n);
      if (entry.name.empty()) break;
      const std::string upper = platform::UpperCase1252(entry.base);
      const std::string_view suffix = std::string_view(upper).substr(std::min(upper.size(), wanted.size()));
      const bool volume = request.volumes && upper.starts_with(wanted) && suffix.size() >= 2 && suffix[0] == '-' &&
                          suffix.find_first_not_of("0123456789", 1) == std::string_view::npos;
      // Without volumes only the first entry of the base is replaced, as it always was.
      if ((upper == wanted && (request.volumes || firstReplaced == 0)) || volume) {
        if (firstReplaced == 0) firstReplaced = n;
        ++replacedCount;
        if (volume) {
          replacedSuffixes.emplace_back(suffix);
        } else {
          replacedBase = true;
        }
        continue;
      }
      (firstReplaced == 0 ? before : after).push_back(std::move(entry));
    }
  }
  const std::size_t total = before.size() + planned.size() + after.size();
  if (total > static_cast<std::size_t>(kMaxCodes)) {
    result.error = planned.size() == 1 ? cataloguePath + ": o catálogo já tem " + std::to_string(kMaxCodes) + " códigos, o máximo que o leitor lista"
                                       : cataloguePath + ": o catálogo teria " + std::to_string(total) +
                                             " códigos, mais do que os " + std::to_string(kMaxCodes) + " que o leitor lista";
    return result;
  }
  const int number = static_cast<int>(before.size()) + 1;
  result.catalogueNumber = number;
  result.displayName = platform::Utf8From1252(planned.front().name1252);
  for (const Planned& code : planned) result.topicCount += code.topicCount;

  if (!folderExists && !platform::os::MakeFolders(folder)) {
    result.error = folderText + ": a pasta não pode ser criada";
    return result;
  }
  Staging staging;
  for (const Planned& code : planned) {
    const std::string folderBase = folderText + code.base;
    const std::pair<const char*, const std::string*> outputs[] = {{".idx", &code.files.index},
                                                                  {".hdr", &code.files.header},
                                                                  {".dat", &code.files.data},
                                                                  {".prc", &code.files.search}};
    for (const auto& [extension, bytes] : outputs) {
      const std::string final = folderBase + extension;
      if (!WriteStaged(staging.Add(final), final, *bytes)) {
        result.error = folderText + ": a pasta não pode ser escrita";
        return result;
      }
    }
  }
  const std::string catalogueTemp = staging.Add(cataloguePath);
  if (!WriteStaged(catalogueTemp, cataloguePath, catalogueBytes)) {
    result.error = folderText + ": a pasta não pode ser escrita";
    return result;
  }
  {
    CatalogueFile catalogue(catalogueTemp);
    std::vector<Entry> entries;
    for (const Planned& code : planned) entries.push_back(Entry{code.name1252, *platform::Utf8To1252(code.base)});
    entries.insert(entries.end(), std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
    // Entries past the new last one are emptied: the reader stops at the first empty name.
    const std::size_t oldCount = after.size() + static_cast<std::size_t>(replacedCount);
    for (std::size_t i = 0; i < std::max(entries.size(), oldCount); ++i) {
      const int n = number + static_cast<int>(i);
      const Entry entry = i < entries.size() ? entries[i] : Entry{};
      const Entry present = catalogue.Read(n);
      if (present.name == entry.name && present.base == entry.base) continue;
      if (!catalogue.Write(n, entry.name, entry.base)) {
        result.error = folderText + ": a pasta não pode ser escrita";
        return result;
      }
    }
  }
  std::string failed;
  if (!staging.Commit(failed)) {
    result.error = failed + ": não foi possível pôr o arquivo no lugar";
    return result;
  }
  for (const Planned& code : planned) {
    result.codes.push_back(PublishedCode{code.base, platform::Utf8From1252(code.name1252),
                                         number + static_cast<int>(result.codes.size()), code.topicCount});
  }

  // The files of the volumes given way that no new code took over.
  if (request.volumes) {
    std::vector<std::string> stale;
    for (const std::string& suffix : replacedSuffixes) stale.push_back(request.baseName + suffix);
    if (planned.size() > 1 && replacedBase) stale.push_back(request.baseName);
    for (const std::string& base : stale) {
      const bool kept = std::any_of(planned.begin(), planned.end(), [&](const Planned& p) { return p.base == base; });
      if (kept) continue;
      for (const char* extension : {".idx", ".hdr", ".dat", ".prc"})
        platform::DeleteFile(folderText + base + extension);
    }
  }

  for (const auto* list : {&missingInName, &missing}) {
    for (const MissingCharacter& m : *list) {
      std::string where = m.firstLine > 0 ? source + ", linha " + std::to_string(m.firstLine) : "o nome do código";
      result.warnings.push_back(where + ": o caractere " + CodePointName(m.codePoint) + " (" + std::to_string(m.count) +
                                (m.count == 1 ? " vez" : " vezes") +
                                ") não existe em Windows-1252: aparece no texto, mas a busca por palavra não o "
                                "encontra");
    }
  }
  return result;
}

}  // namespace qv::datasets
