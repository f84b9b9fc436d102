// The roads from a data folder on crafted input, each at N and 4N bytes (256 KiB and 1 MiB):
// a linear road takes about four times as long at 4N, a quadratic one sixteen times.
//   Resolve  a search text whose marker line is N dashes above a hit: every cut of the key
//            (through the whole search road, and through the scan alone)
//   Read     a file of N bytes that claims 64 GiB (a sparse file): the whole-file read
//   Search   the search of a code over N bytes of deep markers, each above a hit
//   Periodic the search for a word that almost matches everywhere in one line of N letters
//   Catalogue the catalogue of N bytes of lines, and one of a single value of N bytes
//   Open     a code whose index, header and data text are N bytes each, down to its first topic
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue.h"
#include "dataset.h"
#include "files.h"
#include "lines.h"
#include "search.h"
#include "topic_text.h"

namespace {

namespace ds = qv::datasets;

// A data folder of one code "lei" in a fresh temporary folder, removed with the object.
class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-hostile-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern + "/";
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::string& Path() const { return path_; }
  std::string Write(const std::string& name, std::string_view bytes) const {
    const std::string path = path_ + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
    return path;
  }
  // The four files of "lei", the index always with topics 1, 1-1 and 2.
  void Code(std::string_view prc, std::string_view dat = "[1\r\nx", std::string_view hdr = "{\\rtf1 ") const {
    Write("lei.idx", "[indice]\r\n1=Um\r\n1-1=Um um\r\n2=Dois\r\n");
    Write("lei.hdr", hdr);
    Write("lei.dat", dat);
    Write("lei.prc", prc);
  }

 private:
  std::string path_;
};

std::string Repeat(std::string_view unit, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + unit.size());
  while (out.size() < bytes) out.append(unit);
  return out;
}

void RunSearch(benchmark::State& state, const Folder& folder, std::string_view word, std::size_t expected) {
  const ds::DataSet dataSet = ds::OpenDataSetFromFolder(folder.Path(), "lei");
  std::size_t found = 0;
  for (auto _ : state) {
    found = ds::SearchCode(folder.Path() + "lei.prc", word, dataSet, {}).results.size();
    benchmark::DoNotOptimize(found);
  }
  if (found != expected) state.SkipWithError("wrong number of hits");
  state.counters["found"] = static_cast<double>(found);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
}

void BM_ResolveDashes(benchmark::State& state) {
  const Folder folder;
  folder.Code("[1" + std::string(static_cast<std::size_t>(state.range(0)), '-') + "\r\nlei\r\n");
  RunSearch(state, folder, "lei", 1);
}

// The same cuts through the scan alone, over lines split beforehand.
void BM_ResolveDashesScan(benchmark::State& state) {
  const Folder folder;
  folder.Code("");
  const ds::DataSet dataSet = ds::OpenDataSetFromFolder(folder.Path(), "lei");
  const std::string text = "[1" + std::string(static_cast<std::size_t>(state.range(0)), '-') + "\r\nLEI\r\n";
  const std::vector<std::string_view> lines = qv::platform::SplitLines(text);
  std::size_t found = 0;
  for (auto _ : state) {
    found = ds::ScanForWord(lines, "LEI", dataSet, nullptr, nullptr).size();
    benchmark::DoNotOptimize(found);
  }
  if (found != 1) state.SkipWithError("wrong number of hits");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
}

void BM_ReadSparseFile(benchmark::State& state) {
  const Folder folder;
  const std::string path = folder.Write("lei.prc", std::string(static_cast<std::size_t>(state.range(0)), 'a'));
  std::filesystem::resize_file(path, std::uintmax_t{64} << 30);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = qv::platform::ReadFileText(path, qv::platform::kMaxTextFileBytes).value().bytes.size();
    benchmark::DoNotOptimize(bytes);
  }
  if (bytes != static_cast<std::size_t>(state.range(0))) state.SkipWithError("wrong text");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
}

void BM_SearchDeepMarkers(benchmark::State& state) {
  const Folder folder;
  const std::string topic = "[1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-9\r\nlei\r\n";
  const std::string prc = Repeat(topic, static_cast<std::size_t>(state.range(0)));
  folder.Code(prc);
  RunSearch(state, folder, "lei", prc.size() / topic.size());
}

void BM_SearchPeriodic(benchmark::State& state) {
  const Folder folder;
  folder.Code("[1\r\n" + std::string(static_cast<std::size_t>(state.range(0)), 'a') + "\r\n");
  RunSearch(state, folder, std::string(300, 'a') + "b", 0);
}

void BM_CatalogueOfManyLines(benchmark::State& state) {
  const Folder folder;
  folder.Code("");
  folder.Write("Codigos.ini", "[codigos]\r\nnome1=Lei\r\narquivo1=lei\r\n" +
                                  Repeat("nome2=a\r\n", static_cast<std::size_t>(state.range(0))));
  std::size_t codes = 0;
  for (auto _ : state) codes = ds::LoadCatalogueFromFolder(folder.Path()).size();
  if (codes != 1) state.SkipWithError("wrong catalogue");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
}

void BM_CatalogueOfOneLongValue(benchmark::State& state) {
  const Folder folder;
  folder.Code("");
  folder.Write("Codigos.ini", "[codigos]\r\narquivo1=lei\r\nnome1=" +
                                  std::string(static_cast<std::size_t>(state.range(0)), 'L') + "\r\n");
  std::size_t codes = 0;
  for (auto _ : state) codes = ds::LoadCatalogueFromFolder(folder.Path()).size();
  if (codes != 1) state.SkipWithError("wrong catalogue");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
}

void BM_OpenCodeAtItsFirstTopic(benchmark::State& state) {
  const Folder folder;
  const auto n = static_cast<std::size_t>(state.range(0));
  folder.Code("", "[1" + Repeat("-1", n), std::string(n, 'h'));
  // An index of N bytes whose first key is deep.
  folder.Write("lei.idx", "[indice]\r\n" + Repeat("1-", 60) + "1=T\r\n1=Um\r\n" + Repeat("2=a\r\n", n));
  std::size_t length = 0;
  for (auto _ : state) {
    const ds::DataSet dataSet = ds::OpenDataSetFromFolder(folder.Path(), "lei");
    const ds::TopicLevels levels = ds::CollectTopicLevels(dataSet, "");
    length = ds::ExtractTopic(dataSet.dataText, dataSet.headerText, "1").size() + levels.levels.size();
    benchmark::DoNotOptimize(length);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0) * 3));
}

constexpr std::int64_t kN = 256 << 10;

BENCHMARK(BM_ResolveDashes)->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolveDashesScan)->Arg(kN / 16)->Arg(kN / 4)->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSparseFile)->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchDeepMarkers)->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchPeriodic)->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueOfManyLines)->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueOfOneLongValue)->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCodeAtItsFirstTopic)->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
