/*
 * Stages a data folder's new files in a staging folder, then swaps them in under a journal, so
 * that a crash mid-swap is finished later rather than lost. A FolderChange is used in order: Open,
 * then Write, Install and Remove, then Commit. Commit writes the journal while holding the swap
 * write lock, and CarryOut then renames the staged files over the folder's own, deletes the
 * removals and finally drops the journal and staging. Finish and TakeFolder carry out any journal
 * left behind before a new change begins. The step callback runs between steps.
 */
#include "folder_change.h"

#include <algorithm>
#include <optional>

#include "ansi.h"
#include "dataset.h"
#include "files.h"

namespace qv::datasets {

namespace {

namespace os = platform::os;

constexpr std::string_view kJournalName = "diario";
constexpr std::string_view kJournalHead = "quorvela-atualizacao 1";
constexpr std::string_view kNewFolder = "novo/";

// The part of `path` after `folder`; a path outside `folder` comes back unchanged.
std::string NameIn(const std::string& folder, const std::string& path) {
  return path.starts_with(folder) ? path.substr(folder.size()) : path;
}

// Accepts only a complete journal: every line ends in '\n', the first is the head and the last is
// "fim". Each line between is "+from\tto" or "-name", and all names must be plain. For example,
// "+a.idx\tA.IDX" installs staged "a.idx" over "A.IDX".
bool ParseJournal(std::string_view text, std::vector<std::pair<std::string, std::string>>& installs,
                  std::vector<std::string>& removes) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // A last line without '\n' is a write cut short, so the whole journal fails.
    if (end == std::string_view::npos) return false;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  // This also rejects empty text, which yields no lines.
  if (lines.size() < 2 || lines.front() != kJournalHead || lines.back() != "fim") return false;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.starts_with('+')) {
      const std::size_t tab = line.find('\t');
      if (tab == std::string_view::npos) return false;
      // A tab right after '+' gives an empty `from`, which IsPlainName rejects.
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

// Carries out the journal of `folder`, the swap lock held: the new files over the old, then the
// removals, each step on the disk before the journal that decided it goes.
std::string CarryOut(const std::string& folder, const std::function<void()>& step) {
  const std::string stage = folder + std::string(kUpdateStagingFolder) + "/";
  const std::string journalPath = stage + std::string(kJournalName);
  // The read is capped at 1 MiB. When the journal is absent or was not read to its end, no install
  // runs, and the staging folder is cleared below.
  const std::optional<platform::FileText> text = platform::ReadFileText(journalPath, 1u << 20);
  if (text && text->end == platform::TextEnd::kEndOfFile) {
    std::vector<std::pair<std::string, std::string>> installs;
    std::vector<std::string> removes;
    if (!ParseJournal(text->bytes, installs, removes)) {
      // Never written so: a journal is written in one step. Nothing of it is trusted.
      os::RemoveFolderTree(stage);
      return "o diário da atualização interrompida não pôde ser lido";
    }
    const std::string newFolder = stage + std::string(kNewFolder);
    for (const auto& [from, to] : installs) {
      // Gone from staging when an earlier run put it in place already.
      if (!platform::FileExists(newFolder + from)) continue;
      os::SharePermissions(newFolder + from, folder + to);
      // This returns before the journal is removed, so the next run retries. Renames already done
      // are synced first and are skipped on retry.
      if (!os::RenameFile(newFolder + from, folder + to)) {
        os::SyncFolder(folder);
        os::SyncFolder(newFolder);
        return "o arquivo " + platform::Utf8From1252(to) + " não pôde ser substituído";
      }
      if (step) step();
    }
    // The installed names reach the disk before any removal starts.
    os::SyncFolder(folder);
    os::SyncFolder(newFolder);
    for (const std::string& name : removes) {
      os::RemoveFile(folder + name);
      if (step) step();
    }
    if (!removes.empty()) os::SyncFolder(folder);
  }
  // The journal goes, and is synced, before the staging tree. A crash in between leaves staging
  // with no journal, which Finish simply deletes.
  os::RemoveFile(journalPath);
  os::SyncFolder(stage);
  if (step) step();
  os::RemoveFolderTree(stage);
  return {};
}

}  // namespace

// Rejects empty, ".", "..", names over 255 bytes, and any '/', '\\' or control byte below 0x20.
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
  // What this change staged and did not commit is thrown away; a committed change has removed
  // it already, or keeps it, journal and all, for the next run to finish. Staging this change
  // did not open is not its own.
  if (opened_ && !committed_) os::RemoveFolderTree(stage_);
}

bool FolderChange::Open() {
  // Staging with a journal is a decided change: finished first, never thrown away.
  if (!Finish(folder_, {}).empty()) return false;
  // Set before MakeFolders, so the destructor also clears staging that was only partly created.
  opened_ = true;
  return os::MakeFolders(newFolder_);
}

void FolderChange::Install(const std::string& name) {
  // Pairs the staged name with the folder's own file's name relative to the folder.
  installs_.emplace_back(name, NameIn(folder_, platform::DataFilePath(folder_, name)));
}

void FolderChange::Remove(const std::string& name) {
  const std::string found = platform::DataFilePath(folder_, name);
  // Only files present now are listed for removal.
  if (platform::FileExists(found)) removes_.push_back(NameIn(folder_, found));
}

bool FolderChange::Write(const std::string& name, std::string_view bytes) {
  Step();
  return platform::WriteFileAtomically(newFolder_ + name, bytes);
}

FolderChange::CommitEnd FolderChange::Commit() {
  // Lists installs, then removes, each in call order, e.g. "quorvela-atualizacao
  // 1\n+x\tX\n-y\nfim\n".
  std::string journal(kJournalHead);
  journal += "\n";
  for (const auto& [from, to] : installs_) journal += "+" + from + "\t" + to + "\n";
  for (const std::string& name : removes_) journal += "-" + name + "\n";
  journal += "fim\n";
  Step();
  // The staged files' names are on the disk before a journal that counts on them.
  os::SyncFolder(newFolder_);
  // Held until Commit returns, across CarryOut.
  const os::SharedFileLock swap(folder_ + std::string(kSwapLockFile), os::SharedFileLock::Mode::kWrite,
                                kSwapLockWaitMilliseconds);
  if (!swap.Held()) {
    problem_ = "os leitores da pasta não a largaram a tempo";
    return CommitEnd::kRefused;
  }
  if (!platform::WriteFileAtomically(stage_ + std::string(kJournalName), journal) || !os::SyncFolder(stage_)) {
    problem_ = "a pasta de dados não pode ser escrita";
    // A journal that failed to reach the disk must not decide the change. Since committed_ stays
    // false, the destructor discards the staging.
    os::RemoveFile(stage_ + std::string(kJournalName));
    return CommitEnd::kRefused;
  }
  // From here the destructor keeps staging, since the journal now decides the change.
  committed_ = true;
  Step();
  problem_ = CarryOut(folder_, step_);
  // kPending leaves the journal in place for Finish on a later run.
  return problem_.empty() ? CommitEnd::kDone : CommitEnd::kPending;
}

std::string FolderChange::Finish(const std::string& folder, const std::function<void()>& step) {
  const std::string stage = folder + std::string(kUpdateStagingFolder) + "/";
  // Staging with no journal was never decided, so it is cleared without taking the lock.
  if (!platform::FileExists(stage + std::string(kJournalName))) {
    os::RemoveFolderTree(stage);
    return {};
  }
  const os::SharedFileLock swap(folder + std::string(kSwapLockFile), os::SharedFileLock::Mode::kWrite,
                                kSwapLockWaitMilliseconds);
  if (!swap.Held()) return "os leitores da pasta não a largaram a tempo";
  return CarryOut(folder, step);
}

// In order: create the folder if allowed, make it end in '/', take the update lock, then finish
// any interrupted change.
std::string TakeFolder(std::string& folder, std::optional<os::FileLock>& lock, bool create) {
  if (os::KindOf(folder) != os::EntryKind::kFolder) {
    if (!create) return "a pasta de dados " + folder + " não existe";
    if (!os::MakeFolders(folder)) return "a pasta de dados " + folder + " não pode ser criada";
  }
  folder = os::AsFolder(std::move(folder));
  lock.emplace(folder + std::string(kUpdateLockFile));
  if (!lock->Held()) {
    // The lock file's presence distinguishes another update in progress from a folder that cannot
    // be written.
    if (platform::FileExists(folder + std::string(kUpdateLockFile))) return "outra atualização em curso";
    return "a pasta de dados " + folder + " não pode ser escrita";
  }
  if (const std::string why = FolderChange::Finish(folder, {}); !why.empty()) {
    return "uma atualização interrompida não pôde ser concluída em " + folder + ": " + why;
  }
  return {};
}

}  // namespace qv::datasets
