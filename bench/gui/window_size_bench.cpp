// A topic change on the real main window at its design size and at a full-HD size, painted:
// the growth of the text view the window gives costs layout and paint of more text at once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>

#include "generated_code.h"
#include "main_window.h"
#include "reader_window.h"
#include "rich_edit.h"

namespace {

// Fifty topics of about 15 KB each, the length of a long article.
const qv::bench::GeneratedCode& Code() {
  static const qv::bench::GeneratedCode code({.topics = 50, .depth = 2, .dataBytes = 770'000});
  return code;
}

// Arguments: the window's inner width and height.
void BM_TopicChangeAtWindowSize(benchmark::State& state) {
  qv::bench::ReaderWindow reader(Code().AppDir());
  const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  reader.window->resize(size);
  // The resize lands through the event loop; a second at most.
  for (QDeadlineTimer limit(1000); reader.window->size() != size && !limit.hasExpired();)
    QApplication::processEvents();
  const int deepest = reader.window->LevelCount();
  int item = 0;
  for (auto _ : state) {
    item ^= 1;
    reader.Choose(deepest, item);
    QApplication::processEvents();  // layout and paint of the view
  }
  state.counters["width"] = reader.window->width();
  state.counters["height"] = reader.window->height();
  state.counters["viewWidth"] = reader.window->Texto->width();
  state.counters["characters"] = reader.window->Texto->TextLength();
}
BENCHMARK(BM_TopicChangeAtWindowSize)->Args({633, 413})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace
