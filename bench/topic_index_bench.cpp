// Opening a large code and walking its topic index: 20,000 topics in an index of about 1 MB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dataset.h"
#include "generated_code.h"
#include "profile.h"

namespace {

const qv::bench::GeneratedCode& Code() {
  static const qv::bench::GeneratedCode code(
      {.topics = 20'000, .depth = 4, .titleBytes = 40, .dataBytes = 900'000, .searchBytes = 900'000});
  return code;
}

std::string IndexPath() { return Code().DataFolder() + qv::bench::GeneratedCode::BaseName() + ".idx"; }

// Reading and parsing the whole index, as the first lookup after opening a code does.
void BM_ParseIndex(benchmark::State& state) {
  const std::string path = IndexPath();
  for (auto _ : state) {
    const qv::platform::IniFile index(path);
    benchmark::DoNotOptimize(index.ReadString("indice", "1"));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Code().IndexBytes()));
  state.counters["index_bytes"] = static_cast<double>(Code().IndexBytes());
  state.counters["topics"] = static_cast<double>(Code().Keys().size());
}
BENCHMARK(BM_ParseIndex)->Unit(benchmark::kMillisecond);

// The whole opening: index reader, header and data text.
void BM_OpenDataSet(benchmark::State& state) {
  for (auto _ : state) {
    const qv::datasets::DataSet dataSet =
        qv::datasets::OpenDataSet(Code().AppDir(), qv::bench::GeneratedCode::BaseName());
    benchmark::DoNotOptimize(qv::datasets::TopicTitle(dataSet, "1"));
  }
}
BENCHMARK(BM_OpenDataSet)->Unit(benchmark::kMillisecond);

const qv::datasets::DataSet& Opened() {
  static const qv::datasets::DataSet dataSet = [] {
    qv::datasets::DataSet opened = qv::datasets::OpenDataSet(Code().AppDir(), qv::bench::GeneratedCode::BaseName());
    qv::datasets::TopicTitle(opened, "1");  // parse outside the timed loops
    return opened;
  }();
  return dataSet;
}

// One lookup of a key the index holds: walking the keys in pre-order (argument 1), as the
// selector and the search do, or scattered over the whole index (a large prime step).
void BM_TopicTitle(benchmark::State& state) {
  const qv::datasets::DataSet& dataSet = Opened();
  const std::vector<std::string>& keys = Code().Keys();
  const std::size_t step = static_cast<std::size_t>(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::datasets::TopicTitle(dataSet, keys[i]));
    i = (i + step) % keys.size();
  }
}
BENCHMARK(BM_TopicTitle)->Arg(1)->Arg(7919);

// One lookup of a key the index lacks, as every list of children ends with.
void BM_TopicTitleAbsent(benchmark::State& state) {
  const qv::datasets::DataSet& dataSet = Opened();
  for (auto _ : state) benchmark::DoNotOptimize(qv::datasets::TopicTitle(dataSet, "3-99-1"));
}
BENCHMARK(BM_TopicTitleAbsent);

// Laying out every level along first children from each top-level topic, as the selector
// does when a top-level topic is chosen.
void BM_CollectLevelsFromEachTopLevel(benchmark::State& state) {
  const qv::datasets::DataSet& dataSet = Opened();
  const std::vector<std::string> topLevel = qv::datasets::ListChildren(dataSet, "");
  std::size_t lists = 0;
  for (auto _ : state) {
    for (std::size_t n = 1; n <= topLevel.size(); ++n) {
      const qv::datasets::TopicLevels levels =
          qv::datasets::CollectTopicLevels(dataSet, qv::datasets::ChildKey("", static_cast<long long>(n)));
      lists += levels.levels.size();
      benchmark::DoNotOptimize(levels);
    }
  }
  state.counters["top_level_topics"] = static_cast<double>(topLevel.size());
  state.counters["levels_per_pass"] = static_cast<double>(lists) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CollectLevelsFromEachTopLevel)->Unit(benchmark::kMicrosecond);

// Writing numbered search results one by one into a fresh results file.
void BM_WriteResults(benchmark::State& state) {
  const std::string path = Code().AppDir() + "~temp.ini";
  const int entries = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::remove(path.c_str());
    qv::platform::IniFile results(path);
    for (int n = 1; n <= entries; ++n) results.WriteString("indice", std::to_string(n), "12-3-4-5");
  }
  state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_WriteResults)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
