// The reader on the bundled library, bin/dados as the build makes it: opening each code, the
// change of its deepest list (back and forth between two topics), articles shown for the first
// time, the whole search flow for a frequent and a missing word, and the
// memory the reader takes with the largest code open. Codes are registered from the catalogue,
// one benchmark each; without a library there is nothing to run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bundled_library.h"
#include "catalogue.h"
#include "combo_box.h"
#include "dataset.h"
#include "files.h"
#include "find_dialog.h"
#include "main_window.h"
#include "reader_window.h"
#include "status.h"

namespace {

using qv::reader::TformLeis;

using qv::bench::BundledAppDir;
using qv::bench::BundledCodes;

struct Reader : qv::bench::ReaderWindow {
  explicit Reader(int code) : ReaderWindow(BundledAppDir(), code) {}
};

qv::datasets::DataSet OpenDataSet(int code) {
  return qv::datasets::OpenDataSet(BundledAppDir(), BundledCodes()[static_cast<std::size_t>(code)].baseName);
}

// The last of the deepest keys whose list holds a sibling before it: the longest road down and
// the farthest scan of the data text.
std::string DeepestKey(const qv::datasets::DataSet& dataSet) {
  std::string deepest;
  std::vector<std::string> stack{""};
  while (!stack.empty()) {
    const std::string prefix = std::move(stack.back());
    stack.pop_back();
    for (long long n = 1; !qv::datasets::TopicTitle(dataSet, qv::datasets::ChildKey(prefix, n)).empty(); ++n) {
      const std::string key = qv::datasets::ChildKey(prefix, n);
      if (n >= 2 && qv::datasets::KeyDepth(key) >= qv::datasets::KeyDepth(deepest)) deepest = key;
      if (qv::datasets::KeyDepth(key) < qv::datasets::kMaxLevels) stack.push_back(key);
    }
  }
  return deepest;
}

std::vector<int> Positions(const std::string& key) {
  std::vector<int> positions;
  std::size_t start = 0;
  while (start <= key.size()) {
    const std::size_t dash = std::min(key.find('-', start), key.size());
    positions.push_back(std::stoi(key.substr(start, dash - start)) - 1);
    start = dash + 1;
  }
  return positions;
}

void BM_OpenCode(benchmark::State& state, int code) {
  Reader reader(code);
  for (auto _ : state) reader.Open(code);  // the choice in the list of codes, to the first topic painted
  state.counters["dataBytes"] = static_cast<double>(OpenDataSet(code).dataText.size());
  state.counters["levels"] = reader.window->LevelCount();
}

void BM_DeepestListChange(benchmark::State& state, int code) {
  const std::string key = DeepestKey(OpenDataSet(code));
  if (key.empty()) {
    state.SkipWithError("no list holds two topics");
    return;
  }
  Reader reader(code);
  const std::vector<int> positions = Positions(key);
  for (std::size_t level = 0; level < positions.size(); ++level) {
    reader.Choose(static_cast<int>(level + 1), positions[level]);
  }
  const int level = static_cast<int>(positions.size());
  const int items[2] = {positions.back() - 1, positions.back()};  // the deepest key and the sibling before it
  int which = 1;
  for (auto _ : state) {
    which ^= 1;
    reader.Choose(level, items[which]);
    QApplication::processEvents();
  }
  state.counters["level"] = level;
  state.counters["items"] = reader.window->TopicCombos()[level - 1]->count();
}

// Ctrl+G to article after article, each shown for the first time while the run lasts (a code
// of fewer articles than iterations comes round to topics already shown).
void BM_NewArticle(benchmark::State& state, int code) {
  std::vector<QString> articles;
  {
    // Found in a window of their own: the measured one has shown none of them.
    Reader probe(code);
    for (int n = 1, missing = 0; missing < 20; ++n) {
      const QString label = QString::number(n);
      if (probe.window->GoToArticle(label).isEmpty()) {
        articles.push_back(label);
        missing = 0;
      } else {
        ++missing;
      }
    }
  }
  if (articles.size() < 2) {
    state.SkipWithError("fewer than two articles");
    return;
  }
  Reader reader(code);
  std::size_t next = 0;
  for (auto _ : state) {
    reader.window->GoToArticle(articles[next]);
    QApplication::processEvents();
    next = (next + 1) % articles.size();
  }
  state.counters["articles"] = static_cast<double>(articles.size());
}

void BM_SearchFlow(benchmark::State& state, int code, const char* word) {
  Reader reader(code);
  reader.window->FindDialog->SetFindText(QString::fromLatin1(word));
  int found = 0;
  for (auto _ : state) {
    reader.window->FindDialogFind(reader.window->FindDialog);
    QApplication::processEvents();  // the first result painted
    state.PauseTiming();
    found = reader.window->SearchMode() ? reader.window->TopicCombos()[0]->count() : 0;
    reader.Open(code);  // back to the tree
    state.ResumeTiming();
  }
  state.counters["found"] = found;
  const std::string search = qv::datasets::CodeFilePathInFolder(
      qv::datasets::DataFolder(BundledAppDir()), BundledCodes()[static_cast<std::size_t>(code)].baseName, ".prc");
  state.counters["searchBytes"] =
      static_cast<double>(qv::platform::ReadWholeFile(search, qv::platform::kMaxTextFileBytes).size());
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Runs first, while the process's peak is still its own: the window with the largest code open,
// a topic shown and a search for a frequent word done.
void BM_MemoryWithTheLargestCode(benchmark::State& state, int code) {
  const long residentBefore = ResidentKiB();
  const long peakBefore = PeakKiB();
  long resident = 0;
  for (auto _ : state) {
    Reader reader(code);
    reader.window->FindDialog->SetFindText(QStringLiteral("prazo"));
    reader.window->FindDialogFind(reader.window->FindDialog);
    QApplication::processEvents();
    resident = ResidentKiB();
  }
  state.counters["residentDeltaKiB"] = static_cast<double>(resident - residentBefore);
  state.counters["maxRssDeltaKiB"] = static_cast<double>(PeakKiB() - peakBefore);
  state.counters["dataBytes"] = static_cast<double>(OpenDataSet(code).dataText.size());
}

// The start-up after the splash: the catalogue of every bundled code read, the main window
// built and shown, the first code open at its first topic.
void BM_StartUp(benchmark::State& state) {
  for (auto _ : state) {
    Reader reader(0);
    benchmark::DoNotOptimize(reader.window.get());
  }
  state.counters["codes"] = static_cast<double>(BundledCodes().size());
}

const bool kRegistered = [] {
  const std::vector<qv::datasets::CodeEntry>& codes = BundledCodes();
  int largest = -1;
  std::size_t largestBytes = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const std::size_t bytes = OpenDataSet(static_cast<int>(i)).dataText.size();
    if (largest < 0 || bytes > largestBytes) {
      largest = static_cast<int>(i);
      largestBytes = bytes;
    }
  }
  if (largest >= 0) {
    benchmark::RegisterBenchmark(
        ("BM_MemoryWithTheLargestCode/" + codes[static_cast<std::size_t>(largest)].baseName).c_str(),
        BM_MemoryWithTheLargestCode, largest)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  if (!codes.empty()) benchmark::RegisterBenchmark("BM_StartUp", BM_StartUp)->Unit(benchmark::kMillisecond);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int code = static_cast<int>(i);
    const std::string& base = codes[i].baseName;
    benchmark::RegisterBenchmark(("BM_OpenCode/" + base).c_str(), BM_OpenCode, code)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_DeepestListChange/" + base).c_str(), BM_DeepestListChange, code)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_NewArticle/" + base).c_str(), BM_NewArticle, code)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_SearchFlow/" + base + "/prazo").c_str(), BM_SearchFlow, code, "prazo")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_SearchFlow/" + base + "/missing").c_str(), BM_SearchFlow, code, "palavraausente")
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
