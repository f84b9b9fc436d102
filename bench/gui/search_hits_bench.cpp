#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextCursor>
#include <string>
#include <vector>

#include "rich_edit.h"
#include "topic_text.h"

namespace {

// About `characters` characters of short lines (the worst case for the line-break count), each
// with one hit of "habeas".
std::string LinesWithHits(int characters) {
  std::string text;
  text.reserve(static_cast<std::size_t>(characters) + 16);
  while (static_cast<int>(text.size()) < characters) text += "a habeas b\r\n";
  return text;
}

std::vector<int> HitStarts(const std::string& text) {
  std::vector<int> starts;
  for (const qv::datasets::Range& range : qv::datasets::HighlightRanges(text, "HABEAS")) starts.push_back(range.start);
  return starts;
}

// The view's positions of every hit of a topic.
void BM_ViewPositions(benchmark::State& state) {
  qv::vcl::TRichEdit edit;
  edit.hide();
  edit.LoadPlainText(LinesWithHits(static_cast<int>(state.range(0))));
  const std::vector<int> starts = HitStarts(edit.Text());
  for (auto _ : state) benchmark::DoNotOptimize(edit.ViewPositions(starts));
  state.counters["hits"] = static_cast<double>(starts.size());
}
BENCHMARK(BM_ViewPositions)->Arg(250'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// A topic shown and scrolled to its last hit: the view lays the text out down to the hit.
void BM_ScrollToLastHit(benchmark::State& state) {
  qv::vcl::TRichEdit edit;
  edit.SetScrollBars(qv::vcl::ScrollStyle::Vertical);
  edit.resize(623, 317);
  edit.show();
  const std::string text = LinesWithHits(static_cast<int>(state.range(0)));
  edit.LoadPlainText(text);
  const std::vector<int> starts = HitStarts(edit.Text());
  for (auto _ : state) {
    edit.LoadPlainText(text);
    const std::vector<int> positions = edit.ViewPositions({starts.back()});
    QTextCursor cursor(edit.document());
    cursor.setPosition(positions.back());
    edit.setTextCursor(cursor);
    benchmark::DoNotOptimize(edit.cursorRect(cursor));
  }
}
BENCHMARK(BM_ScrollToLastHit)->Arg(25'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
