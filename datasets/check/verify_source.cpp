// The check of the source records that let a data folder's codes be updated: a missing or
// malformed one is only a warning, since the reader reads the codes without them.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "catalogue.h"
#include "law_source.h"
#include "verify_report.h"
#include "ansi.h"
#include "files.h"
#include "os.h"

namespace qv::datasets::verify {

namespace {

// The presence of this folder in the data folder means an update was left unfinished.
constexpr std::string_view kStaging = ".atualizacao";

// The strict comparison leaves out a name that is nothing but the extension; both sides are
// upper-cased so the case of the extension does not matter.
bool EndsWithNoCase(const std::string& name, std::string_view extension) {
  return name.size() > extension.size() &&
         platform::UpperCase1252(std::string_view(name).substr(name.size() - extension.size())) ==
             platform::UpperCase1252(extension);
}

// The law a catalogue base belongs to: BASE-N is a volume of BASE when BASE has the record.
std::string LawOf(const std::string& base, const std::unordered_set<std::string>& recorded) {
  // For example, "LEI-2" becomes "LEI" when "LEI" has a record, while "LEI-2A", "LEI-" and "LEI-2"
  // without a "LEI" record stay as they are.
  const std::size_t dash = base.rfind('-');
  if (dash != std::string::npos && dash + 1 < base.size() &&
      base.find_first_not_of("0123456789", dash + 1) == std::string::npos &&
      recorded.contains(platform::UpperCase1252(base.substr(0, dash)))) {
    return base.substr(0, dash);
  }
  return base;
}

}  // namespace

void VerifySourceRecords(const std::string& dataFolder, Report& report) {
  std::vector<std::string> records;
  bool staging = false;
  for (const std::string& name : platform::os::FolderNames(dataFolder)) {
    if (name == kStaging) staging = true;
    if (EndsWithNoCase(name, kLawSourceExtension)) records.push_back(name);
  }
  // Sorted so that records are reported in name order whatever order the folder listing has.
  std::sort(records.begin(), records.end());
  if (staging) {
    const std::string file = std::string(kStaging) + "/";
    // A "diario" file inside the staging folder is what separates an update waiting to be finished
    // from leftovers waiting to be removed.
    if (platform::FileExists(dataFolder + file + "diario")) {
      report.Warn("atualizacao", file, "",
                  "uma atualização interrompida ficou por concluir; a próxima atualização a conclui");
    } else {
      report.Warn("atualizacao", file, "", "restos de uma atualização interrompida; a próxima atualização os remove");
    }
    report.EndFile(file);
  }
  // With no record in the folder, nothing else is checked, so codes of the catalogue are not
  // warned about for lacking one.
  if (records.empty()) return;

  std::unordered_set<std::string> recorded;
  for (const std::string& name : records) {
    recorded.insert(platform::UpperCase1252(name.substr(0, name.size() - kLawSourceExtension.size())));
  }
  std::unordered_set<std::string> laws;
  std::vector<std::string> unrecorded;
  for (const CodeEntry& code : LoadCatalogueFromFolder(dataFolder)) {
    const std::string law = LawOf(code.baseName, recorded);
    // Laws are deduplicated without regard to case, so the volumes of one law are counted once and
    // each unrecorded law is listed once, in catalogue order.
    if (!laws.insert(platform::UpperCase1252(law)).second) continue;
    if (!recorded.contains(platform::UpperCase1252(law))) unrecorded.push_back(law);
  }
  for (const std::string& name : records) {
    const std::string stem = name.substr(0, name.size() - kLawSourceExtension.size());
    const std::string file = Shown(name);
    std::string problem;
    // The checks are chained, so each record gets at most its first problem: malformed, then not
    // in the catalogue, then missing its text.
    if (!ReadLawSource(dataFolder + name, &problem)) {
      report.Warn("fonte", file, "", "registro de fonte malformado: " + problem + "; o código não pode ser atualizado");
    } else if (!laws.contains(platform::UpperCase1252(stem))) {
      report.Warn("fonte", file, "", "registro de fonte de um código que o catálogo não lista");
    } else if (!platform::FileExists(platform::DataFilePath(dataFolder, stem + std::string(kLawMarkdownExtension)))) {
      report.Warn("fonte", file, "",
                  "falta o texto " + Shown(stem) + ".md, com que a próxima atualização compara o texto novo");
    }
    report.EndFile(file);
  }
  const std::string catalogue = FileNameIn(dataFolder, CatalogueFile::PathIn(dataFolder));
  for (const std::string& law : unrecorded) {
    report.Warn("fonte", catalogue, "código " + Shown(law),
                "sem registro de fonte (" + Shown(law) + ".fonte): o código não pode ser atualizado");
  }
  // The catalogue's file is ended even when no code lacks a record.
  report.EndFile(catalogue);
}

}  // namespace qv::datasets::verify
