// The person's copy of the library following the installed one: a law newer in the installed
// library is built into the copy whole; the laws the person added and the texts fetched since stay.

#include "library_refresh.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "catalogue.h"
#include "files.h"
#include "library_update.h"
#include "os.h"
#include "temp_dir.h"
#include "verify.h"

namespace qv::datasets {
namespace {

std::string Page(const std::string& number, bool changed) {
  std::string page = "<html><head><meta charset=\"utf-8\"></head><body><p>LEI Nº " + number +
                     ", DE 1º DE JANEIRO DE 2020.</p><p>Dispõe sobre testes.</p><p>CAPÍTULO I</p><p>DAS COISAS</p>\n";
  for (int i = 1; i <= 12; ++i) {
    const std::string label = "Art. " + std::to_string(i) + (i < 10 ? "º " : ". ");
    page += "<p>" + label +
            (changed && i == 5 ? "Texto novo do artigo 5." : "Texto do artigo " + std::to_string(i) + ".") + "</p>\n";
  }
  return page + "<p>Brasília, 1º de janeiro de 2020.</p></body></html>\n";
}

// Adds law `stem` (l + number without dots) to `folder` as its page reads on `day`.
void Add(const std::string& folder, const std::string& number, bool changed, const std::string& day) {
  std::string stem = "l" + number;
  std::erase(stem, '.');
  UpdateOptions options;
  options.today = day;
  options.pauseMilliseconds = 0;
  const std::string body = Page(number, changed);
  options.fetch = [body](const FetchRequest&, const std::atomic<bool>*) {
    FetchResult result;
    result.status = FetchStatus::kOk;
    result.httpStatus = 200;
    result.body = body;
    return result;
  };
  AddRequest request;
  request.address = "https://www.planalto.gov.br/ccivil_03/leis/" + stem + ".htm";
  ASSERT_EQ(AddLaw(folder, request, options).error, "");
}

using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const std::string& folder, const std::string& prefix = {}) {
  Snapshot files;
  for (const std::string& name : platform::os::FolderNames(folder)) {
    if (name == kUpdateLockFile || !name.starts_with(prefix)) continue;
    files[name] = platform::ReadFileHead(folder + name, 1u << 26).bytes;
  }
  return files;
}

std::vector<std::string> Bases(const std::string& folder) {
  std::vector<std::string> bases;
  for (const CodeEntry& entry : LoadCatalogueFromFolder(folder)) bases.push_back(entry.baseName);
  return bases;
}

class LibraryRefresh : public testing::Test {
 protected:
  void SetUp() override {
    // The installed library: l99999 and l99998 of 15/09/2026, l99997 that the copy never had.
    Add(library(), "99.999", true, "15/09/2026");
    Add(library(), "99.998", true, "15/09/2026");
    Add(library(), "99.997", false, "15/09/2026");
    // The copy: l99999 from an older package, l99998 fetched after the package, and a law the
    // person added.
    Add(copy(), "99.999", false, "18/07/2025");
    Add(copy(), "99.990", false, "01/08/2025");
    Add(copy(), "99.998", false, "01/12/2026");
  }
  std::string library() const { return dir.Path() + "instalada/"; }
  std::string copy() const { return dir.Path() + "pessoal/"; }

  test::TempDir dir;
};

TEST_F(LibraryRefresh, ANewerLawReplacesTheCopysAndTheRestStays) {
  const Snapshot added = Take(copy(), "l99990");
  const Snapshot fetched = Take(copy(), "l99998");
  const RefreshRun run = RefreshFromLibrary(library(), copy());
  EXPECT_EQ(run.error, "");
  EXPECT_TRUE(run.kept.empty()) << run.kept.front();
  EXPECT_EQ(run.replaced, (std::vector<std::string>{"l99999", "l99997"}));

  // The installed law whole: its files as the library has them, its record and its text.
  for (const char* prefix : {"l99999", "l99997"}) {
    SCOPED_TRACE(prefix);
    const Snapshot installed = Take(library(), prefix);
    ASSERT_FALSE(installed.empty());
    EXPECT_EQ(Take(copy(), prefix), installed);
  }
  EXPECT_EQ(Take(copy(), "l99990"), added);
  EXPECT_EQ(Take(copy(), "l99998"), fetched);
  EXPECT_EQ(Bases(copy()), (std::vector<std::string>{"l99999", "l99990", "l99998", "l99997"}));
  for (const Finding& finding : VerifyFolder(copy())) {
    EXPECT_NE(finding.kind, Finding::Kind::kProblem) << finding.file << ": " << finding.text;
  }
  EXPECT_FALSE(platform::FileExists(copy() + std::string(kUpdateStagingFolder)));

  // Once caught up, nothing more to do.
  const Snapshot after = Take(copy());
  const RefreshRun again = RefreshFromLibrary(library(), copy());
  EXPECT_TRUE(again.replaced.empty());
  EXPECT_EQ(Take(copy()), after);
}

TEST_F(LibraryRefresh, ACopyBeingUpdatedIsLeftAlone) {
  const Snapshot before = Take(copy());
  const platform::os::FileLock held(copy() + std::string(kUpdateLockFile));
  ASSERT_TRUE(held.Held());
  const RefreshRun run = RefreshFromLibrary(library(), copy());
  EXPECT_EQ(run.error, "outra atualização em curso");
  EXPECT_TRUE(run.replaced.empty());
  EXPECT_EQ(Take(copy()), before);
}

TEST_F(LibraryRefresh, ACancelledRefreshStopsBetweenLaws) {
  const Snapshot before = Take(copy());
  const std::atomic<bool> cancel = true;
  EXPECT_TRUE(RefreshFromLibrary(library(), copy(), &cancel).replaced.empty());
  EXPECT_EQ(Take(copy()), before);
}

TEST(DayOrder, OrdersRecordDaysAndRefusesTheRest) {
  struct Case {
    const char* day;
    int order;
  };
  const Case cases[] = {{"15/09/2026", 20260915}, {"01/12/2025", 20251201}, {"31/01/2026", 20260131},
                        {"1/12/2025", 0},         {"2026-09-15", 0},        {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(DayOrder(c.day), c.order) << c.day;
  EXPECT_LT(DayOrder("31/12/2025"), DayOrder("01/01/2026"));
}

}  // namespace
}  // namespace qv::datasets
