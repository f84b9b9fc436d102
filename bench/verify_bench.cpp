// quorvela-dados verifica over a generated code of N and 4N bytes of data text (4N near the limit), and over hostile
// folders of the same sizes: a large flat index, a data text made only of deep markers, markers and
// marker lines of one long run of key characters, deeply nested braces, and a flood of stray "[".
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "generated_code.h"
#include "verify.h"

namespace {

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void BM_VerifyGeneratedCode(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  const qv::bench::GeneratedCode code(qv::bench::GeneratedCodeShape{
      .topics = static_cast<int>(bytes / 200), .depth = 3, .dataBytes = bytes, .searchBytes = bytes / 2});
  std::size_t findings = 0;
  for (auto _ : state) {
    const auto result = qv::datasets::VerifyFolder(code.DataFolder());
    findings = result.size();
    benchmark::DoNotOptimize(result.data());
  }
  state.counters["findings"] = static_cast<double>(findings);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
// 800 KB of bodies and their markers keep the data text just under the reader's limit.
BENCHMARK(BM_VerifyGeneratedCode)->Arg(200'000)->Arg(800'000)->Unit(benchmark::kMillisecond);

enum Hostile { kFlatIndex, kDeepMarkers, kLongRuns, kNestedBraces, kStrayBrackets };

// A one-code folder whose files are replaced by a hostile case of about `bytes` bytes.
void WriteHostile(const std::string& folder, Hostile kind, std::size_t bytes) {
  const std::string base = folder + qv::bench::GeneratedCode::BaseName();
  std::string index = "[indice]\r\n";
  std::string data;
  std::string search;
  std::string deep = "1";
  switch (kind) {
    case kFlatIndex:
      for (int n = 1; index.size() < bytes; ++n) {
        const std::string key = std::to_string(n);
        index += key + "=T\xedtulo " + key + "\r\n";
        data += "[" + key + "\r\nx\\par\r\n";
        search += "[" + key + "\r\nx\r\n";
      }
      break;
    case kDeepMarkers:
      for (int level = 1; level <= 31; ++level, deep += "-1") index += deep + "=N\r\n";
      while (data.size() < bytes) data += "[" + deep;
      search = "[" + deep + "\r\nx\r\n";
      break;
    case kLongRuns:
      // An index chain far deeper than the lists reach, a data marker of one long run of "-1"
      // and of dashes, a search marker line that cuts back at every dash.
      while (index.size() < bytes / 4) {
        index += deep + "=N\r\n";
        deep += "-1";
      }
      data = "[" + std::string(bytes / 4, '-') + "[1";
      while (data.size() < bytes / 2) data += "-1";
      search = "[1";
      while (search.size() < bytes / 2) search += "-1";
      search += "]\r\nx\r\n";
      break;
    case kNestedBraces:
      index += "1=Um\r\n";
      data = "[1\r\n" + std::string(bytes / 2, '{') + std::string(bytes / 2, '}');
      search = "[1\r\nx\r\n";
      break;
    case kStrayBrackets:
      index += "1=Um\r\n";
      data = "[1\r\n";
      while (data.size() < bytes) data += "[x";
      search = "[1\r\nx\r\n";
      while (search.size() < bytes) search += "[\r\nx\r\n";
      break;
  }
  Write(base + ".idx", index);
  Write(base + ".dat", data);
  Write(base + ".prc", search);
}

void BM_VerifyHostile(benchmark::State& state) {
  const auto kind = static_cast<Hostile>(state.range(0));
  const auto bytes = static_cast<std::size_t>(state.range(1));
  const qv::bench::GeneratedCode code(qv::bench::GeneratedCodeShape{.topics = 1, .depth = 1});
  WriteHostile(code.DataFolder(), kind, bytes);
  std::size_t findings = 0;
  for (auto _ : state) {
    const auto result = qv::datasets::VerifyFolder(code.DataFolder());
    findings = result.size();
    benchmark::DoNotOptimize(result.data());
  }
  state.counters["findings"] = static_cast<double>(findings);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_VerifyHostile)
    ->ArgsProduct({{kFlatIndex, kDeepMarkers, kLongRuns, kNestedBraces, kStrayBrackets}, {256 << 10, 1 << 20}})
    ->ArgNames({"case", "bytes"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
