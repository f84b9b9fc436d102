// The transaction that changes a data folder: its lock, the files staged beside it, the journal
// that decides the change and the recovery of a change a crash cut short.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os.h"

namespace qv::datasets {

inline constexpr std::string_view kUpdateStagingFolder = ".atualizacao";
inline constexpr std::string_view kUpdateLockFile = ".atualizacao.trava";

// A plain file name of the folder, as a journal may name it: the journal is outside input too.
bool IsPlainName(std::string_view name);

// A change of a data folder, staged in its staging folder and listed in the journal.
class FolderChange {
 public:
  FolderChange(std::string folder, std::function<void()> step);
  ~FolderChange();
  FolderChange(const FolderChange&) = delete;
  FolderChange& operator=(const FolderChange&) = delete;

  bool Open();
  const std::string& NewFolder() const { return newFolder_; }

  // `name` of the staging folder goes over the folder's own file of that name (found in any
  // letter case); listed in order, so the catalogue is given last.
  void Install(const std::string& name);
  void Remove(const std::string& name);
  bool Write(const std::string& name, std::string_view bytes);
  void Step() const {
    if (step_) step_();
  }

  enum class CommitEnd {
    kDone,     // every file in place, the staging folder gone
    kRefused,  // not decided: the folder is as it was (Problem() says why)
    kPending,  // decided, but a file could not be put in place: the journal stays for the next run
  };
  // Writes the journal (the change is decided from then on) and carries it out, with the
  // readers of the folder kept out meanwhile.
  CommitEnd Commit();
  const std::string& Problem() const { return problem_; }

  // Carries out the journal of `folder` if it has one, then removes the staging folder. Empty
  // on success, else why the change is still pending (its journal then stays).
  static std::string Finish(const std::string& folder, const std::function<void()>& step);

 private:
  std::string folder_;
  std::string stage_;
  std::string newFolder_;
  std::function<void()> step_;
  std::vector<std::pair<std::string, std::string>> installs_;
  std::vector<std::string> removes_;
  bool opened_ = false;
  bool committed_ = false;
  std::string problem_;
};

// The folder ending in '/', its lock and a finished earlier change; an error when any fails.
std::string TakeFolder(std::string& folder, std::optional<platform::os::FileLock>& lock, bool create);

}  // namespace qv::datasets
