// The update of a data folder's codes against the tests' server on 127.0.0.1: every page
// unchanged (the server answers 304) and every page changed. The pause between two requests is
// the command's (50 ms).
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "library_update.h"
#include "files.h"
#include "os.h"
#include "http_test_server.h"

namespace {

using namespace qv::datasets;

// A law page of `articles` articles of about 300 bytes each, in chapters of 100; `revision`
// rewords one article in ten.
std::string Page(int number, int articles, int revision) {
  // Builds the page from the number, the article count and the revision; only every tenth article
  // carries `revision`, so pages of revisions 0 and 1 differ in one article in ten.
  std::string page = "<html><head><meta charset=\"utf-8\"></head><body><p>LEI Nº " + std::to_string(10000 + number) +
                     ", DE 1º DE JANEIRO DE 2020.</p>\n";
  // 280 filler bytes plus the paragraph markup and the article label make each article about 300
  // bytes.
  const std::string text(280, 'x');
  for (int i = 1; i <= articles; ++i) {
    // A chapter opens before articles 1, 101, 201 and so on; for i = 101, 101 / 100 + 1 gives
    // chapter 2.
    if (i % 100 == 1) page += "<p>CAPÍTULO " + std::to_string(i / 100 + 1) + "</p><p>DAS COISAS</p>\n";
    // Articles 1 to 9 take the ordinal sign, the rest a dot; for i = 20 and revision 1 the line
    // reads "Art. 20. 1xxx...".
    page += "<p>Art. " + std::to_string(i) + (i < 10 ? "º " : ". ") + (i % 10 == 0 ? std::to_string(revision) : "") +
            text + ".</p>\n";
  }
  return page + "</body></html>\n";
}

// The same path serves the test server and forms the public address; for number 5 it is
// "/ccivil_03/leis/l10005.htm".
std::string PagePath(int number) { return "/ccivil_03/leis/l" + std::to_string(10000 + number) + ".htm"; }

std::string Address(int number) { return "https://www.planalto.gov.br" + PagePath(number); }

// Keeps every file of the folder, each read up to 64 MiB (1 << 26), so a pass can be undone.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const std::string& name : qv::platform::os::FolderNames(folder)) {
    files[name] = qv::platform::ReadFileHead(folder + name, 1u << 26).bytes;
  }
  return files;
}

// Deletes the files the snapshot lacks, then rewrites every saved one, so each timed pass starts
// from the folder as AddLaw left it.
void Restore(const std::string& folder, const std::map<std::string, std::string>& files) {
  for (const std::string& name : qv::platform::os::FolderNames(folder)) {
    if (!files.contains(name)) qv::platform::DeleteFile(folder + name);
  }
  for (const auto& [name, bytes] : files) qv::platform::WriteFileAtomically(folder + name, bytes);
}

void BM_UpdateUnchanged(benchmark::State& state) {
  qv::platform::PrivateTempDir dir;
  const int codes = static_cast<int>(state.range(0));
  qv::test::HttpTestServer server;
  // Pages served here stay the same as those added, so no update finds a change; any error in
  // AddLaw, or a run reporting AnyKept or the wrong number of codes, aborts the benchmark.
  for (int n = 0; n < codes; ++n) server.ServeBytes(PagePath(n), Page(n, 100, 0));
  UpdateOptions options;
  options.mirrorRoot = server.Root();
  for (int n = 0; n < codes; ++n) {
    if (!AddLaw(dir.Path(), AddRequest{Address(n), "", ""}, options).error.empty()) std::abort();
  }
  for (auto _ : state) {
    const UpdateRun run = UpdateCodes(dir.Path(), {}, options);
    if (run.AnyKept() || run.codes.size() != static_cast<std::size_t>(codes)) std::abort();
  }
}
BENCHMARK(BM_UpdateUnchanged)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_UpdateAllChanged(benchmark::State& state) {
  qv::platform::PrivateTempDir dir;
  const int codes = static_cast<int>(state.range(0));
  // The second argument set to 1 gives code 0 a page of 2300 articles instead of 100.
  const bool large = state.range(1) != 0;
  qv::test::HttpTestServer server;
  for (int n = 0; n < codes; ++n) server.ServeBytes(PagePath(n), Page(n, large && n == 0 ? 2300 : 100, 0));
  UpdateOptions options;
  options.mirrorRoot = server.Root();
  for (int n = 0; n < codes; ++n) {
    if (!AddLaw(dir.Path(), AddRequest{Address(n), "", ""}, options).error.empty()) std::abort();
  }
  const auto before = Snapshot(dir.Path());
  // Revision 1 is served only after the snapshot, so every pass compares the added pages with
  // reworded ones.
  for (int n = 0; n < codes; ++n) server.ServeBytes(PagePath(n), Page(n, large && n == 0 ? 2300 : 100, 1));
  for (auto _ : state) {
    state.PauseTiming();
    Restore(dir.Path(), before);
    state.ResumeTiming();
    const UpdateRun run = UpdateCodes(dir.Path(), {}, options);
    if (run.AnyKept()) std::abort();
  }
}
BENCHMARK(BM_UpdateAllChanged)->Args({10, 0})->Args({10, 1})->Args({20, 0})->Unit(benchmark::kMillisecond);

// The largest code alone, no pause: fetch, import, build, compare, check and replace.
void BM_UpdateLargeCode(benchmark::State& state) {
  qv::platform::PrivateTempDir dir;
  const int articles = static_cast<int>(state.range(0));
  const std::string first = Page(0, articles, 0);
  const std::string second = Page(0, articles, 1);
  UpdateOptions options;
  options.pauseMilliseconds = 0;
  const std::string* answer = &first;
  // No server: the fetch answers with whichever page `answer` points to, first the page added and
  // then the reworded one.
  options.fetch = [&](const FetchRequest&, const std::atomic<bool>*) {
    FetchResult result;
    result.status = FetchStatus::kOk;
    result.body = *answer;
    return result;
  };
  if (!AddLaw(dir.Path(), AddRequest{Address(0), "", ""}, options).error.empty()) std::abort();
  const auto before = Snapshot(dir.Path());
  answer = &second;
  for (auto _ : state) {
    state.PauseTiming();
    Restore(dir.Path(), before);
    state.ResumeTiming();
    if (UpdateCodes(dir.Path(), {}, options).AnyKept()) std::abort();
  }
}
// 2300 articles are four times 575.
BENCHMARK(BM_UpdateLargeCode)->Arg(575)->Arg(2300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
