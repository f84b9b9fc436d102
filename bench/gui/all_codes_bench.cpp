// The search over every code of the bundled library, bin/dados as the build makes it, on the
// real windows: from Enter in the find dialog to the first result shown (or the "not found"
// box), for a frequent and a missing word, beside the library scan alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <atomic>
#include <string>
#include <vector>

#include "all_codes_search.h"
#include "ansi.h"
#include "bundled_library.h"
#include "catalogue.h"
#include "combo_box.h"
#include "find_dialog.h"
#include "main_window.h"
#include "reader_window.h"
#include "search.h"

namespace {

using qv::bench::BundledAppDir;
using qv::bench::BundledCodes;

void BM_AllCodesSearchFlow(benchmark::State& state, const char* word) {
  qv::bench::ReaderWindow reader(BundledAppDir());
  reader.window->FindDialog->SetFindText(QString::fromLatin1(word));
  reader.window->FindDialog->SetAllCodes(true);
  int rows = 0;
  for (auto _ : state) {
    reader.window->FindDialogFind(reader.window->FindDialog);
    QApplication::processEvents();  // the first result painted
    state.PauseTiming();
    rows = reader.window->AllCodes().Active() ? reader.window->TopicCombos()[0]->count() : 0;
    reader.Open(0);  // back to the tree of the first code
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.counters["codes"] = static_cast<double>(BundledCodes().size());
}

void BM_LibraryScanAlone(benchmark::State& state, const char* word) {
  const std::string folder = qv::datasets::DataFolder(BundledAppDir());
  const std::string word1252 = qv::platform::Utf8To1252(word).value_or("");
  std::size_t codes = 0;
  for (auto _ : state) {
    codes = qv::datasets::SearchLibrary(folder, BundledCodes(), word1252, {}).codes.size();
  }
  state.counters["codesWithHits"] = static_cast<double>(codes);
}

const bool kRegistered = [] {
  if (BundledCodes().empty()) return false;
  for (const char* word : {"prazo", "palavraausente"}) {
    const std::string name = std::string("/") + (word[0] == 'p' && word[1] == 'r' ? "prazo" : "missing");
    benchmark::RegisterBenchmark(("BM_AllCodesSearchFlow" + name).c_str(), BM_AllCodesSearchFlow, word)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_LibraryScanAlone" + name).c_str(), BM_LibraryScanAlone, word)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
