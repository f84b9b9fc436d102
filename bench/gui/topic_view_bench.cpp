// Reading a code on the real main window: opening it (choice in the list of codes to first
// topic shown) and showing a topic chosen in the deepest list, each beside ExtractTopic alone
// for the same key, and beside the staging file's own part of the road.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>

#include "reader_window.h"
#include "generated_code.h"
#include "catalogue.h"
#include "dataset.h"
#include "topic_display.h"
#include "topic_text.h"
#include "files.h"
#include "rich_text.h"
#include "main_window.h"
#include "combo_box.h"
#include "rich_edit.h"

namespace {

using qv::reader::TformLeis;

// The largest generated code: 5,000 topics on six levels and just under 1,000,000 bytes of
// data text (bodies of 770,000 bytes with their markers and RTF around them); a longer one
// would be cut where a data text ends.
const qv::bench::GeneratedCode& Code() {
  static const qv::bench::GeneratedCode code({.topics = 5'000, .depth = 6, .dataBytes = 770'000});
  return code;
}

struct Reader : qv::bench::ReaderWindow {
  Reader() : ReaderWindow(Code().AppDir()) {}
};

qv::datasets::DataSet OpenCode() { return qv::datasets::OpenDataSet(Code().AppDir(), Code().BaseName()); }

// The deepest first descendant of topic 1, which opening the code shows.
const char* const kFirstTopic = "1-1-1-1-1-1";

void BM_OpenCode(benchmark::State& state) {
  Reader reader;
  state.counters["dataBytes"] = static_cast<double>(OpenCode().dataText.size());
  for (auto _ : state) {
    reader.window->comboCodigosChange(reader.window->comboCodigos);
    QApplication::processEvents();  // layout and paint of the view and the lists
  }
  state.counters["levels"] = reader.window->LevelCount();
  state.counters["characters"] = reader.window->Texto->TextLength();
}
BENCHMARK(BM_OpenCode)->Unit(benchmark::kMillisecond);

void BM_ExtractFirstTopic(benchmark::State& state) {
  const qv::datasets::DataSet dataSet = OpenCode();
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::datasets::ExtractTopic(dataSet.dataText, dataSet.headerText, kFirstTopic));
  }
}
BENCHMARK(BM_ExtractFirstTopic)->Unit(benchmark::kMicrosecond);

// Topics of the last top-level topic lie at the far end of the data text, where every scan of
// ExtractTopic is longest. The deepest list switches between its first two items.
void BM_DeepestListChange(benchmark::State& state) {
  Reader reader;
  const int last = reader.List(1)->count() - 1;
  reader.Choose(1, last);
  const bool paint = state.range(0) != 0;
  int item = 0;
  for (auto _ : state) {
    item ^= 1;
    reader.Choose(6, item);
    if (paint) QApplication::processEvents();
  }
  state.counters["levels"] = reader.window->LevelCount();
  state.counters["items"] = reader.List(6)->count();
  state.counters["characters"] = reader.window->Texto->TextLength();
}
// Argument 1: with the layout and paint that follow; 0: the handler alone.
BENCHMARK(BM_DeepestListChange)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

std::string LastTopicKey(int item) { return "4-1-1-1-1-" + std::to_string(item + 1); }

void BM_ExtractDeepestTopic(benchmark::State& state) {
  const qv::datasets::DataSet dataSet = OpenCode();
  int item = 0;
  for (auto _ : state) {
    item ^= 1;
    benchmark::DoNotOptimize(qv::datasets::ExtractTopic(dataSet.dataText, dataSet.headerText, LastTopicKey(item)));
  }
  state.counters["bytes"] =
      static_cast<double>(qv::datasets::ExtractTopic(dataSet.dataText, dataSet.headerText, LastTopicKey(0)).size());
}
BENCHMARK(BM_ExtractDeepestTopic)->Unit(benchmark::kMicrosecond);

// The staging file's part: write, load into the work engine, the display steps, save, load
// again, delete; no window.
void BM_StagingRoadAlone(benchmark::State& state) {
  const qv::datasets::DataSet dataSet = OpenCode();
  const qv::platform::PrivateTempDir temp;
  const std::string path = temp.Path() + "~temp.rtf";
  const std::string document = qv::datasets::ExtractTopic(dataSet.dataText, dataSet.headerText, LastTopicKey(0));
  if (document.find("Erro no arquivo de dados") != std::string::npos) state.SkipWithError("the data text is cut");
  qv::platform::RichText work;
  qv::platform::RichText view;
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(document.data(), 1, document.size(), file);
    std::fclose(file);
    work.LoadFromFile(path);
    qv::datasets::RemoveLeadingBlankLines(work);
    work.SaveToFile(path);
    view.LoadFromFile(path);
    qv::platform::DeleteFile(path);
  }
  state.counters["bytes"] = static_cast<double>(document.size());
}
BENCHMARK(BM_StagingRoadAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
