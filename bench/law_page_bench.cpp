// The law-page reader on crafted pages, each at N and 4N bytes (1 MiB and 4 MiB): a linear
// road takes about four times as long at 4N, a quadratic one sixteen times.
//   Nested    elements nested as deep as a page may go, again and again
//   StrayEnds end tags that close nothing, under elements nested as deep as a page may go
//   Unclosed  paragraphs never closed
//   Entities  named and numeric character references
//   Strikes   struck passages, each dropped and counted
//   Blanks    one run of blanks, no-break spaces and line ends between two words
//   Crowded   tags of as many attributes as a page may give one
//   Marks     combining marks: after letters (composed) and a run after one letter
// and a page made from the largest law of fontes/, the CLT.
#include <benchmark/benchmark.h>

#include <string>

#include "files.h"
#include "law_page.h"
#include "law_sources.h"

namespace {

constexpr std::size_t kN = std::size_t{1} << 20;

std::string Repeat(const std::string& piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

std::string Times(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

void Read(benchmark::State& state, const std::string& page, bool expectPage = true) {
  std::size_t blocks = 0;
  bool read = false;
  for (auto _ : state) {
    const qv::datasets::LawPageResult result = qv::datasets::ReadLawPage(page);
    read = result.page.has_value();
    blocks = read ? result.page->blocks.size() : 0;
    benchmark::DoNotOptimize(blocks);
  }
  if (read != expectPage) state.SkipWithError("unexpected result");
  state.counters["blocks"] = static_cast<double>(blocks);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

std::size_t Size(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

void BM_PageNested(benchmark::State& state) {
  Read(state, Repeat(Times("<div>", 95) + "x" + Times("</div>", 95), Size(state)));
}

void BM_PageStrayEnds(benchmark::State& state) { Read(state, Times("<b>", 95) + Repeat("</i>", Size(state))); }

void BM_PageUnclosed(benchmark::State& state) { Read(state, Repeat("<p>x", Size(state))); }

void BM_PageEntities(benchmark::State& state) {
  Read(state, "<p>" + Repeat("&eacute;&#231;&#x2013;&nbsp;&ordm;", Size(state)));
}

void BM_PageStrikes(benchmark::State& state) { Read(state, "<p>" + Repeat("<strike>x</strike>", Size(state))); }

void BM_PageBlanks(benchmark::State& state) { Read(state, "<p>a" + Repeat(" &nbsp;\t\n", Size(state)) + "b"); }

void BM_PageCrowded(benchmark::State& state) {
  std::string tag = "<p";
  for (int i = 0; i < 199; ++i) tag += " a" + std::to_string(i);
  tag += ">x</p>";
  Read(state, Repeat(tag, Size(state)));
}

void BM_PageMarks(benchmark::State& state) {
  Read(state, "<p>" +
                  Repeat("feminici\xCC\x81"
                         "dio ",
                         Size(state) / 2) +
                  "a" + Repeat("\xCC\xA3\xCC\x81", Size(state) / 2));
}

void BM_PageLargestReal(benchmark::State& state) {
  const std::string markdown = qv::bench::LawSource("clt.md");
  if (markdown.empty()) {
    state.SkipWithError("fontes/clt.md is absent");
    return;
  }
  Read(state, qv::bench::PageFromMarkdown(markdown));
}

}  // namespace

BENCHMARK(BM_PageNested)->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageStrayEnds)->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageUnclosed)->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageEntities)->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageStrikes)->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageBlanks)->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageCrowded)->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageMarks)->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLargestReal)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
