// The order in which a folder change reaches the disk: what a power cut would leave can only be
// seen in the order of the calls, so this program stands in for rename, unlink and fsync and
// writes each call down before the system carries it out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "files.h"
#include "folder_change.h"
#include "temp_dir.h"

namespace {

struct Call {
  char kind;  // 'r' rename, 'u' unlink, 's' fsync
  std::string path;
  std::string to;
};

std::vector<Call>* calls = nullptr;

std::string PathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t length = ::readlink(link, target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  if (calls != nullptr) calls->push_back({'r', from, to});
  return static_cast<int>(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

extern "C" int unlink(const char* path) {
  if (calls != nullptr) calls->push_back({'u', path, {}});
  return static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

extern "C" int fsync(int fd) {
  if (calls != nullptr) calls->push_back({'s', PathOf(fd), {}});
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace qv::datasets {
namespace {

std::string NoSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

class FolderChangeOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary folder as the system names it, so that fsync's paths compare.
    char real[PATH_MAX];
    ASSERT_NE(::realpath(dir_.Path().c_str(), real), nullptr);
    folder_ = NoSlash(real) + "/";
    ASSERT_TRUE(platform::WriteFileAtomically(folder_ + "a.dat", "antigo"));
    ASSERT_TRUE(platform::WriteFileAtomically(folder_ + "b.dat", "antigo"));
  }

  // The index of the first call at or after `from` that matches, or -1.
  int Find(std::size_t from, char kind, const std::string& path) const {
    for (std::size_t i = from; i < log_.size(); ++i) {
      const std::string& named = kind == 'r' ? log_[i].to : log_[i].path;
      if (log_[i].kind == kind && NoSlash(named) == NoSlash(path)) return static_cast<int>(i);
    }
    return -1;
  }

  test::TempDir dir_;
  std::string folder_;
  std::vector<Call> log_;
};

TEST_F(FolderChangeOrder, EachStepIsOnTheDiskBeforeTheNextCountsOnIt) {
  FolderChange change(folder_, nullptr);
  ASSERT_TRUE(change.Open());
  ASSERT_TRUE(change.Write("a.dat", "novo"));
  change.Install("a.dat");
  change.Remove("b.dat");
  calls = &log_;
  const FolderChange::CommitEnd end = change.Commit();
  calls = nullptr;
  ASSERT_EQ(end, FolderChange::CommitEnd::kDone) << change.Problem();

  const std::string stage = folder_ + ".atualizacao/";
  const int journal = Find(0, 'r', stage + "diario");
  ASSERT_GE(journal, 0) << "the journal is written by a rename";
  // The staged files' names before the journal that lists them.
  const int staged = Find(0, 's', stage + "novo/");
  EXPECT_TRUE(staged >= 0 && staged < journal) << "staged names synced at " << staged << ", journal at " << journal;
  // The journal's name before the first file it moves.
  const int installed = Find(static_cast<std::size_t>(journal), 'r', folder_ + "a.dat");
  ASSERT_GE(installed, 0);
  const int journalSynced = Find(static_cast<std::size_t>(journal), 's', stage);
  EXPECT_TRUE(journalSynced >= 0 && journalSynced < installed)
      << "journal synced at " << journalSynced << ", first rename at " << installed;
  // The renames before the removals, and both before the journal goes.
  const int removed = Find(static_cast<std::size_t>(installed), 'u', folder_ + "b.dat");
  ASSERT_GE(removed, 0);
  const int renamesSynced = Find(static_cast<std::size_t>(installed), 's', folder_);
  EXPECT_TRUE(renamesSynced >= 0 && renamesSynced < removed)
      << "renames synced at " << renamesSynced << ", removal at " << removed;
  const int journalGone = Find(static_cast<std::size_t>(removed), 'u', stage + "diario");
  ASSERT_GE(journalGone, 0);
  const int removalsSynced = Find(static_cast<std::size_t>(removed), 's', folder_);
  EXPECT_TRUE(removalsSynced >= 0 && removalsSynced < journalGone)
      << "removals synced at " << removalsSynced << ", journal removed at " << journalGone;
  EXPECT_GE(Find(static_cast<std::size_t>(journalGone), 's', stage), 0) << "the journal's removal is synced";
  std::string bytes = platform::ReadWholeFile(folder_ + "a.dat");
  EXPECT_EQ(bytes, "novo");
}

}  // namespace
}  // namespace qv::datasets
