#include "folder_change.h"

#include <algorithm>

#include "files.h"
#include "library_update.h"

namespace qv::datasets {

namespace {

namespace os = platform::os;

constexpr std::string_view kJournalName = "diario";
constexpr std::string_view kJournalHead = "quorvela-atualizacao 1";
constexpr std::string_view kNewFolder = "novo/";

std::string NameIn(const std::string& folder, const std::string& path) {
  return path.starts_with(folder) ? path.substr(folder.size()) : path;
}

bool ParseJournal(std::string_view text, std::vector<std::pair<std::string, std::string>>& installs,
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

}  // namespace

bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
}

FolderChange::FolderChange(std::string folder, std::function<void()> step)
    : folder_(std::move(folder)),
      stage_(folder_ + std::string(kUpdateStagingFolder) + "/"),
      newFolder_(stage_ + std::string(kNewFolder)),
      step_(std::move(step)) {}

FolderChange::~FolderChange() {
  // Whatever was not committed is thrown away; a committed change has removed it already.
  if (!committed_) os::RemoveFolderTree(stage_);
}

bool FolderChange::Open() {
  os::RemoveFolderTree(stage_);
  return os::MakeFolders(newFolder_);
}

void FolderChange::Install(const std::string& name) {
  installs_.emplace_back(name, NameIn(folder_, platform::DataFilePath(folder_, name)));
}

void FolderChange::Remove(const std::string& name) {
  const std::string found = platform::DataFilePath(folder_, name);
  if (platform::FileExists(found)) removes_.push_back(NameIn(folder_, found));
}

bool FolderChange::Write(const std::string& name, std::string_view bytes) {
  Step();
  return platform::WriteFileAtomically(newFolder_ + name, bytes);
}

bool FolderChange::Commit() {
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

bool FolderChange::Finish(const std::string& folder, const std::function<void()>& step) {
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

}  // namespace qv::datasets
