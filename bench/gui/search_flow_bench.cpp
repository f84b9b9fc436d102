// The word search on the real windows, from the find button to the first result shown (or to
// the "not found" box), over a generated search text of 1,000,000 bytes, beside the scan
// alone over the same text and the scan with only its per-line turn of the event loop.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "reader_window.h"
#include "generated_code.h"
#include "catalogue.h"
#include "dataset.h"
#include "search.h"
#include "ansi.h"
#include "files.h"
#include "lines.h"
#include "main_window.h"
#include "status.h"
#include "application.h"
#include "combo_box.h"
#include "find_dialog.h"
#include "rich_edit.h"

namespace {

using qv::reader::TformLeis;

// 10,000 topics, each a marker line and a line of about 84 bytes: about 20,000 lines and
// 1,000,000 bytes of search text.
const qv::bench::GeneratedCode& Code() {
  static const qv::bench::GeneratedCode code(
      {.topics = 10'000, .depth = 4, .dataBytes = 700'000, .searchBytes = 840'000});
  return code;
}

std::string SearchText() {
  return qv::platform::ReadWholeFile(Code().DataFolder() + Code().BaseName() + ".prc", SIZE_MAX);
}

const char* const kFrequentWord = "prazo";  // a word of the generated prose
const char* const kMissingWord = "inexistente";

struct Reader : qv::bench::ReaderWindow {
  Reader() : ReaderWindow(Code().AppDir()) {}
};

void BM_SearchFlow(benchmark::State& state, const char* word) {
  Reader reader;
  reader.window->FindDialog->SetFindText(QString::fromLatin1(word));
  int found = 0;
  for (auto _ : state) {
    reader.window->FindDialogFind(reader.window->FindDialog);
    QApplication::processEvents();  // the first result painted
    state.PauseTiming();
    found = reader.window->SearchMode() ? reader.window->TopicCombos()[0]->count() : 0;
    reader.window->comboCodigosChange(reader.window->comboCodigos);  // back to the tree
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["found"] = found;
  state.counters["bytes"] = static_cast<double>(SearchText().size());
}
BENCHMARK_CAPTURE(BM_SearchFlow, frequent, kFrequentWord)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFlow, missing, kMissingWord)->Unit(benchmark::kMillisecond);

// The scan alone over the same upper-cased text, split once.
void BM_ScanAlone(benchmark::State& state, const char* word, bool processEvents) {
  const qv::datasets::DataSet dataSet = qv::datasets::OpenDataSet(Code().AppDir(), Code().BaseName());
  const std::string text = qv::platform::UpperCase1252(SearchText());
  const std::vector<std::string_view> lines = qv::platform::SplitLines(text);
  const std::string upperWord = qv::platform::UpperCase1252(word);
  std::size_t found = 0;
  const qv::datasets::ProgressCall progress = [](int) { qv::vcl::ProcessMessages(); };
  for (auto _ : state) {
    found = qv::datasets::ScanForWord(lines, upperWord, dataSet, processEvents ? progress : nullptr, nullptr).size();
  }
  state.counters["lines"] = static_cast<double>(lines.size());
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK_CAPTURE(BM_ScanAlone, frequent, kFrequentWord, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanAlone, missing, kMissingWord, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanAlone, missing_with_events, kMissingWord, true)->Unit(benchmark::kMillisecond);

// The search text's road into the hidden control: loaded as plain text, upper-cased, read back.
void BM_LoadSearchText(benchmark::State& state) {
  const std::string text = SearchText();
  qv::vcl::TRichEdit work;
  work.hide();
  std::size_t length = 0;
  for (auto _ : state) {
    work.LoadPlainText(text);
    work.UpperCase();
    length = work.Text().size();
  }
  state.counters["bytes"] = static_cast<double>(length);
}
BENCHMARK(BM_LoadSearchText)->Unit(benchmark::kMillisecond);

}  // namespace
