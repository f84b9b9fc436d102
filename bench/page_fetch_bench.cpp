// The page fetch against the tests' own server on 127.0.0.1:
//   NotModified  N pages asked with the validators of last time, each answering 304 (10 and
//                40: the cost of a library update that finds nothing changed)
//   Whole        one page of N bytes answered whole (1 MiB and 4 MiB), plain and gzip-compressed
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "page_fetch.h"
#include "http_test_server.h"

namespace {

using qv::datasets::FetchPage;
using qv::datasets::FetchRequest;
using qv::datasets::FetchResult;
using qv::datasets::FetchStatus;

// Benchmarks fetching pages from a local test server. Page builds filler HTML of an exact byte
// size. NotModified serves N pages of 1 MiB and fetches each once, untimed, to collect its
// validators; it then times conditional refetches of all N, each of which must come back as 304.
// Whole times one unconditional fetch of a page of the given size, served plain or
// gzip-compressed, and checks the full body arrives.
std::string Page(std::size_t bytes) {
  std::string page = "<html><body>\n";
  for (int article = 1; page.size() < bytes; ++article) {
    page += "<p>Art. " + std::to_string(article) + "\xBA Texto do artigo, com seus incisos e par\xE1grafos.</p>\n";
  }
  // Trims the last paragraph so the page is exactly `bytes` long, which Whole relies on when it
  // compares body sizes.
  page.resize(bytes);
  return page;
}

void NotModified(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  qv::test::HttpTestServer server;
  std::vector<FetchRequest> requests;
  for (int i = 0; i < pages; ++i) {
    const std::string path = "/ccivil_03/leis/l" + std::to_string(10000 + i) + ".htm";
    server.ServeBytes(path, Page(std::size_t{1} << 20));
    FetchRequest request;
    request.url = server.Url(path);
    const FetchResult first = FetchPage(request);
    if (first.status != FetchStatus::kOk) {
      state.SkipWithError(first.message.c_str());
      return;
    }
    // Sending back the validators from the first answer makes each timed request conditional, so
    // the server can answer 304.
    request.etag = first.etag;
    request.lastModified = first.lastModified;
    requests.push_back(request);
  }
  for (auto _ : state) {
    for (const FetchRequest& request : requests) {
      const FetchResult result = FetchPage(request);
      if (result.status != FetchStatus::kNotModified) state.SkipWithError("not 304");
      benchmark::DoNotOptimize(result.etag.data());
    }
  }
  state.counters["pages"] = pages;
}
BENCHMARK(NotModified)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

void Whole(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  const bool gzip = state.range(1) != 0;
  // Skips the gzip cases before any server starts when the test server cannot compress.
  if (gzip && !qv::test::HttpTestServer::CanCompress()) {
    state.SkipWithError("built without zlib");
    return;
  }
  qv::test::HttpTestServer server;
  server.ServeBytes("/pagina.htm", Page(bytes));
  if (gzip) server.Compress("/pagina.htm");
  FetchRequest request;
  request.url = server.Url("/pagina.htm");
  for (auto _ : state) {
    const FetchResult result = FetchPage(request);
    // The size check means a gzip answer only counts if its body comes back at the original
    // length.
    if (result.status != FetchStatus::kOk || result.body.size() != bytes) state.SkipWithError("not the page");
    benchmark::DoNotOptimize(result.body.data());
  }
  // Counts page bytes rather than bytes on the wire: 100 iterations of 1 MiB report 100 MiB, even
  // with gzip.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(Whole)
    ->Args({1 << 20, 0})
    ->Args({4 << 20, 0})
    ->Args({1 << 20, 1})
    ->Args({4 << 20, 1})
    ->ArgNames({"bytes", "gzip"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
