/*
 * Checks a data folder as the reader would load it, recording what would go wrong as findings. A
 * Report gathers them file by file: Listing lets only the first kMaxFindingsPerCheck of a check
 * through, and EndFile, called once per file, adds a summary for the rest and resets the counts.
 * VerifyFolder checks the catalogue, then each code the loader lists, then the source records, all
 * into one report. Shown makes data bytes into one-line UTF-8 text.
 */
#include "datasets/verify.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "datasets/catalogue.h"
#include "datasets/dataset.h"
#include "datasets/verify_report.h"
#include "platform/ansi.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace qv::datasets {

namespace verify {

// Every call counts, so with a cap of 50 the 51st and later calls return false; the kind kept is
// that of the last call.
bool Report::Listing(std::string_view check, Finding::Kind kind) {
  Count& count = counts_[check];
  count.kind = kind;
  return ++count.seen <= kMaxFindingsPerCheck;
}

// Counts are per file: 53 findings seen for one check give a last finding "e mais 3 casos ...".
void Report::EndFile(const std::string& file) {
  for (const auto& [check, count] : counts_) {
    const int more = count.seen - kMaxFindingsPerCheck;
    if (more <= 0) continue;
    findings_.push_back(Finding{count.kind, file, "",
                                "e mais " + GroupedNumber(static_cast<unsigned long long>(more)) +
                                    (more == 1 ? " caso" : " casos") + " como os anteriores, não listados"});
  }
  counts_.clear();
}

std::vector<Finding> Report::Take() { return std::move(findings_); }

// CR, LF and tab become \r, \n and \t; other control bytes and DEL become \x and two lowercase hex
// digits (0x1b gives \x1b); the result is converted from Windows-1252 to UTF-8.
std::string Shown(std::string_view text) {
  // A finding is one line: control characters are written out.
  std::string visible;
  visible.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      visible += "\\r";
    } else if (c == '\n') {
      visible += "\\n";
    } else if (c == '\t') {
      visible += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      visible += "\\x";
      visible += kHex[byte >> 4];
      visible += kHex[byte & 15];
    } else {
      visible += c;
    }
  }
  return platform::Utf8From1252(visible);
}

// The cut is in bytes, before escaping, so the shown text can be longer than limit.
std::string ShownCut(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return Shown(text);
  return Shown(text.substr(0, limit)) + "…";
}

std::string FileNameIn(const std::string& dataFolder, const std::string& path) {
  return Shown(std::string_view(path).substr(path.starts_with(dataFolder) ? dataFolder.size() : 0));
}

namespace {

// Two passes: the raw entries of the section, for keys the reader never reads, then entries 1 to
// kMaxCodes read as LoadCatalogue reads them, with each code's four files checked.
void VerifyCatalogue(const std::string& dataFolder, Report& report) {
  const std::string path = CatalogueFile::PathIn(dataFolder);
  const std::string file = FileNameIn(dataFolder, path);
  const platform::FileHead head = platform::ReadFileHead(path, kVerifyReadCap);
  // A failed read ends the check here, with EndFile still called so the counts do not carry into
  // the next file.
  if (head.status != platform::FileStatus::kOk) {
    report.Add("arquivo", file, "", platform::FileStatusText(head.status) + ": o leitor não acha código algum");
    report.EndFile(file);
    return;
  }
  if (const std::size_t zero = head.bytes.find('\0'); zero != std::string::npos) {
    report.Add("zero", file,
               "linha " + GroupedNumber(1 + static_cast<unsigned long long>(
                                                std::count(head.bytes.begin(), head.bytes.begin() + zero, '\n'))),
               "byte zero: o leitor não lê nada do catálogo depois dele");
  }
  const CatalogueFile catalogue(path);
  const platform::IniFile::SectionEntries section = catalogue.Ini().Entries(CatalogueFile::kSection);
  if (section.sections == 0) {
    report.Add("secao", file, "", "não há seção [codigos]: o leitor não acha código algum");
    report.EndFile(file);
    return;
  }
  if (section.sections > 1) {
    report.Add(
        "secao", file, "",
        "há " + GroupedNumber(section.sections) + " seções [codigos]: só a primeira é lida, as outras são ignoradas");
  }
  for (const platform::IniFile::Entry& entry : section.entries) {
    const std::string where = "linha " + GroupedNumber(entry.line);
    // EntryNumber gives 0 for a key never read and a negative number for one past the last entry;
    // repeats are reported only for keys with a positive number.
    const int n = CatalogueFile::EntryNumber(entry.key);
    if (n == 0) {
      report.Add("chave", file, where,
                 "a chave «" + ShownCut(entry.key) +
                     "» nunca é lida: o leitor só lê nome1 a nome30 e arquivo1 a arquivo30, sem zeros à "
                     "esquerda nem brancos");
    } else if (n < 0) {
      report.Add("chave", file, where,
                 "a chave «" + ShownCut(entry.key) + "» passa da 30ª entrada: o leitor lê no máximo 30 códigos");
    } else if (entry.shadowed) {
      report.Add("chave", file, where, "a chave «" + ShownCut(entry.key) + "» é repetida: só a primeira é lida");
    }
  }

  // The entries as LoadCatalogue reads them.
  std::unordered_map<std::string, int> seenBases;  // upper-cased, as the files are found
  int usable = 0;
  // Stays kMaxCodes + 1 when every entry has a name, so the gap loop below does nothing.
  int end = kMaxCodes + 1;
  for (int n = 1; n <= kMaxCodes; ++n) {
    const std::string number = std::to_string(n);
    const auto [name, base] = catalogue.Read(n);
    const std::string where = "entrada " + number;
    // An entry without a name ends the catalogue, as for the reader; later entries are left to the
    // gap loop.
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
    if (base.size() > 50) {
      report.Add("entrada", file, where,
                 "o nome-base «" + ShownCut(base) + "» tem " + GroupedNumber(base.size()) + " caracteres, mais que 50");
    }
    // Compared upper-cased: "cp" in entry 4 after "CP" in entry 2 is reported as a repeat of entry
    // 2.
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
      const platform::FileHead codeFile = platform::ReadFileHead(codePath, 0);
      if (codeFile.status == platform::FileStatus::kOk) continue;
      // An unreadable file is reported but leaves the code usable, since the reader sees it empty;
      // any other failure makes it unusable.
      if (codeFile.status != platform::FileStatus::kUnreadable) complete = false;
      report.Add("entrada", file, where,
                 platform::FileStatusText(codeFile.status, FileNameIn(dataFolder, codePath)) +
                     (codeFile.status == platform::FileStatus::kUnreadable ? ": o leitor o vê vazio"
                                                                           : ": o código não aparece"));
    }
    if (complete) ++usable;
  }
  // Entries after the gap that still hold a name or a base are never read.
  for (int n = end + 1; n <= kMaxCodes; ++n) {
    const std::string number = std::to_string(n);
    if (const auto [name, base] = catalogue.Read(n); name.empty() && base.empty()) continue;
    report.Add("lacuna", file, "entrada " + number,
               "vem depois da lacuna na entrada " + std::to_string(end) + ": nunca é lida");
  }
  if (usable == 0) {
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
