/*
 * Checks a data folder as the reader would see it and collects findings, with Portuguese texts,
 * into a Report. VerifyFolder first checks the catalogue file: whether it can be read, zero bytes,
 * how many [codigos] sections it has, its keys and its entries. It then verifies the files of each
 * code that LoadCatalogueFromFolder returns, once per base name ignoring letter case, and finally
 * the source records. VerifyCode checks the files of a single code. Each catalogue check closes
 * with report.EndFile before the findings are taken.
 */
#include "verify.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "ansi.h"
#include "catalogue.h"
#include "dataset.h"
#include "files.h"
#include "numbers.h"
#include "profile.h"
#include "verify_report.h"

namespace qv::datasets {

namespace verify {

namespace {

// The keys of the catalogue's section that the reader never reads, or reads once of two.
void CheckCatalogueKeys(const platform::IniFile::SectionEntries& section, const std::string& file, Report& report) {
  for (const platform::IniFile::Entry& entry : section.entries) {
    const std::string where = "linha " + platform::GroupedNumber(entry.line);
    // The branches treat 0 as a key the reader never reads and a negative value as a number past
    // kMaxCodes.
    const int n = CatalogueFile::EntryNumber(entry.key);
    if (n == 0) {
      report.Add("chave", file, where,
                 "a chave «" + ShownCut(entry.key) + "» nunca é lida: o leitor só lê nome1 a nome" +
                     std::to_string(kMaxCodes) + " e arquivo1 a arquivo" + std::to_string(kMaxCodes) +
                     ", sem zeros à esquerda nem brancos");
    } else if (n < 0) {
      report.Add("chave", file, where,
                 "a chave «" + ShownCut(entry.key) + "» passa da " + std::to_string(kMaxCodes) +
                     "ª entrada: o leitor lê no máximo " + std::to_string(kMaxCodes) + " códigos");
    } else if (entry.shadowed) {
      report.Add("chave", file, where, "a chave «" + ShownCut(entry.key) + "» é repetida: só a primeira é lida");
    }
  }
}

// The entries as LoadCatalogue reads them; the number of usable codes.
int CheckCatalogueEntries(const std::string& dataFolder, const CatalogueFile& catalogue, const std::string& file,
                          Report& report) {
  // The map keeps the first entry number of each base name, so "Gerado" in entry 4 after "gerado"
  // in entry 2 is reported as a repeat of entry 2.
  std::unordered_map<std::string, int> seenBases;  // upper-cased, as the files are found
  int usable = 0;
  // With the default of kMaxCodes + 1, the gap loop below runs zero times when no empty name stops
  // the scan.
  int end = kMaxCodes + 1;
  for (int n = 1; n <= kMaxCodes; ++n) {
    const std::string number = std::to_string(n);
    const auto [name, base] = catalogue.Read(n);
    const std::string where = "entrada " + number;
    // An empty name ends the catalogue, matching LoadCatalogueFromFolder's break, and `end`
    // records where that happened.
    if (name.empty()) {
      if (!base.empty()) {
        report.Add("entrada", file, where,
                   "arquivo" + number + " sem nome" + number + ": o catálogo acaba aqui e o código «" + ShownCut(base) +
                       "» nunca aparece");
      }
      end = n;
      break;
    }
    if (base.empty()) {
      report.Add("entrada", file, where, "nome" + number + " sem arquivo" + number + ": o código não aparece");
      continue;
    }
    if (!IsSafeBaseName(base)) {
      report.Add("entrada", file, where,
                 "o nome-base «" + ShownCut(base) + "» aponta para fora da pasta de dados: o leitor o recusa");
      continue;
    }
    // Only a report: an over-long name is still checked further and can still count as usable.
    if (base.size() > 50) {
      report.Add("entrada", file, where,
                 "o nome-base «" + ShownCut(base) + "» tem " + platform::GroupedNumber(base.size()) +
                     " caracteres, mais que 50");
    }
    const auto [seen, fresh] = seenBases.emplace(platform::UpperCase1252(base), n);
    if (!fresh) {
      report.Add("entrada", file, where,
                 "o nome-base «" + ShownCut(base) + "» já está na entrada " + std::to_string(seen->second) +
                     ": o mesmo código aparece duas vezes");
      continue;
    }
    bool complete = true;
    for (const char* extension : {".dat", ".idx", ".hdr", ".prc"}) {
      const std::string codePath = CodeFilePathInFolder(dataFolder, base, extension);
      // Only the status of the result is used here.
      const platform::FileHead codeFile = platform::ReadFileHead(codePath, 0);
      if (codeFile.status == platform::FileStatus::kOk) continue;
      // An unreadable file still leaves the code usable, because the reader shows it empty. Any
      // other failure counts the code as absent.
      if (codeFile.status != platform::FileStatus::kUnreadable) complete = false;
      report.Add("entrada", file, where,
                 platform::FileStatusText(codeFile.status, FileNameIn(dataFolder, codePath)) +
                     (codeFile.status == platform::FileStatus::kUnreadable ? ": o leitor o vê vazio"
                                                                           : ": o código não aparece"));
    }
    if (complete) ++usable;
  }
  // Entries past the gap are never read. If entry 4 is empty and entry 6 has a name or a base,
  // entry 6 is reported as coming after the gap at 4.
  for (int n = end + 1; n <= kMaxCodes; ++n) {
    const std::string number = std::to_string(n);
    if (const auto [name, base] = catalogue.Read(n); name.empty() && base.empty()) continue;
    report.Add("lacuna", file, "entrada " + number,
               "vem depois da lacuna na entrada " + std::to_string(end) + ": nunca é lida");
  }
  return usable;
}

void VerifyCatalogue(const std::string& dataFolder, Report& report) {
  const std::string path = CatalogueFile::PathIn(dataFolder);
  const std::string file = FileNameIn(dataFolder, path);
  const platform::FileHead head = platform::ReadFileHead(path, kVerifyReadCap);
  if (head.status != platform::FileStatus::kOk) {
    report.Add("arquivo", file, "", platform::FileStatusText(head.status) + ": o leitor não acha código algum");
    report.EndFile(file);
    return;
  }
  // The line number is the count of newlines before the zero byte plus one.
  if (const std::size_t zero = head.bytes.find('\0'); zero != std::string::npos) {
    report.Add("zero", file,
               "linha " + platform::GroupedNumber(1 + static_cast<unsigned long long>(std::count(
                                                          head.bytes.begin(), head.bytes.begin() + zero, '\n'))),
               "byte zero: o leitor não lê nada do catálogo depois dele");
  }
  const CatalogueFile catalogue(path);
  const platform::IniFile::SectionEntries section = catalogue.Ini().Entries(CatalogueFile::kSection);
  // Without the section the entry checks would find nothing, so this file's checks stop here.
  if (section.sections == 0) {
    report.Add("secao", file, "", "não há seção [codigos]: o leitor não acha código algum");
    report.EndFile(file);
    return;
  }
  if (section.sections > 1) {
    report.Add("secao", file, "",
               "há " + platform::GroupedNumber(section.sections) +
                   " seções [codigos]: só a primeira é lida, as outras são ignoradas");
  }
  CheckCatalogueKeys(section, file, report);
  // A single extra finding covers the case where nothing is usable, whatever the causes listed
  // above.
  if (CheckCatalogueEntries(dataFolder, catalogue, file, report) == 0) {
    report.Add("vazio", file, "", "nenhum código utilizável: o leitor mostra \"Arquivos de dados não localizados\"");
  }
  report.EndFile(file);
}

}  // namespace

}  // namespace verify

std::vector<Finding> VerifyFolder(const std::string& dataFolder) {
  verify::Report report;
  verify::VerifyCatalogue(dataFolder, report);
  // The codes that the reader lists, each once.
  std::unordered_set<std::string> checked;
  // Going through the reader's own loader means only codes it accepts get their files verified.
  // The set skips base names that differ only in letter case.
  for (const CodeEntry& code : LoadCatalogueFromFolder(dataFolder)) {
    if (checked.insert(platform::UpperCase1252(code.baseName)).second) {
      verify::VerifyCodeFiles(dataFolder, code.baseName, report);
    }
  }
  verify::VerifySourceRecords(dataFolder, report);
  return report.Take();
}

std::vector<Finding> VerifyCode(const std::string& dataFolder, const std::string& baseName) {
  verify::Report report;
  verify::VerifyCodeFiles(dataFolder, baseName, report);
  return report.Take();
}

}  // namespace qv::datasets
