// The references of the topic shown as links, on the real main window over the bundled library:
// a topic change to the Constitution's Art. 5º, the longest article of the library, and a zoom
// step on it, each with the links and without them (the view's renders not followed), and the
// same change to a short article; and the plain text of Art. 5º alone. Without a library there is
// nothing to run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <string>
#include <vector>

#include "bundled_library.h"
#include "catalogue.h"
#include "main_window.h"
#include "reader_window.h"
#include "rich_edit.h"

namespace {

using qv::bench::BundledAppDir;
using qv::bench::BundledCodeOf;

struct Reader : qv::bench::ReaderWindow {
  Reader(int code, bool links) : ReaderWindow(BundledAppDir(), code) {
    if (!links) QObject::disconnect(window->Texto, &qv::vcl::TRichEdit::DocumentRendered, nullptr, nullptr);
  }
};

// Between article `article` and the one before it, each shown as Ctrl+G shows it.
void BM_TopicChange(benchmark::State& state, const char* article, const char* before, bool links) {
  const int code = BundledCodeOf("cf");
  if (code < 0) {
    state.SkipWithError("no Constitution in the library");
    return;
  }
  Reader reader(code, links);
  const QString targets[2] = {QString::fromUtf8(before), QString::fromUtf8(article)};
  int which = 0;
  int characters = 0;  // of `article`, whichever of the two the run ends on
  for (auto _ : state) {
    which ^= 1;
    if (!reader.window->GoToArticle(targets[which]).isEmpty()) {
      state.SkipWithError("article not found");
      return;
    }
    QApplication::processEvents();  // laid out and painted
    if (which == 1) characters = reader.window->Texto->document()->characterCount();
  }
  state.counters["characters"] = characters;
}

void BM_ZoomStep(benchmark::State& state, bool links) {
  const int code = BundledCodeOf("cf");
  if (code < 0) {
    state.SkipWithError("no Constitution in the library");
    return;
  }
  Reader reader(code, links);
  reader.window->GoToArticle(QStringLiteral("5"));
  QApplication::processEvents();
  int step = 0;
  for (auto _ : state) {
    (++step % 2 == 1) ? reader.window->ZoomIn() : reader.window->ZoomOut();
    QApplication::processEvents();
  }
}

// The view's plain text of Art. 5º, which the links once made twice per topic shown.
void BM_PlainTextOfArticle5(benchmark::State& state) {
  const int code = BundledCodeOf("cf");
  if (code < 0) {
    state.SkipWithError("no Constitution in the library");
    return;
  }
  Reader reader(code, true);
  reader.window->GoToArticle(QStringLiteral("5"));
  QApplication::processEvents();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = reader.window->Texto->Text();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_PlainTextOfArticle5)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TopicChange, art5_links, "5", "4", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TopicChange, art5_without, "5", "4", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TopicChange, art2_links, "2", "1", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TopicChange, art2_without, "2", "1", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ZoomStep, art5_links, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ZoomStep, art5_without, false)->Unit(benchmark::kMillisecond);

}  // namespace
