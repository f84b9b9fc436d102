// quorvela-dados importa: the structure layer on crafted blocks at N and 4N (time should grow
// about fourfold), and the whole command's road on a page made from the CLT of fontes/.

#include <benchmark/benchmark.h>

#include <string>

#include "files.h"
#include "law_import.h"
#include "law_page.h"
#include "law_sources.h"

namespace {

using qv::datasets::ImportLaw;
using qv::datasets::ImportResult;
using qv::datasets::LawPage;
using qv::datasets::PageBlock;

void Run(benchmark::State& state, const LawPage& page) {
  std::size_t bytes = 0;
  for (const PageBlock& block : page.blocks) bytes += block.text.size();
  for (auto _ : state) {
    ImportResult result = ImportLaw(page);
    benchmark::DoNotOptimize(result.markdown.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["blocks"] = static_cast<double>(page.blocks.size());
}

// One article after another, each with a paragraph and an inciso.
void BM_ImportArticles(benchmark::State& state) {
  LawPage page;
  const auto n = static_cast<int>(state.range(0));
  page.blocks.reserve(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    const int kind = i % 3;
    std::string text = kind == 0   ? "Art. " + std::to_string(i) + ". Texto."
                       : kind == 1 ? "§ 1º Parágrafo."
                                   : "I - inciso;";
    page.blocks.push_back(PageBlock{std::move(text), i});
  }
  Run(state, page);
}
BENCHMARK(BM_ImportArticles)->Arg(250'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The same labels again and again: every one drops the one before it.
void BM_ImportRepeatedLabels(benchmark::State& state) {
  LawPage page;
  const auto n = static_cast<int>(state.range(0));
  page.blocks.reserve(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    page.blocks.push_back(PageBlock{i % 2 == 1 ? "Art. 5º Texto." : "§ 1º Parágrafo.", i});
  }
  Run(state, page);
}
BENCHMARK(BM_ImportRepeatedLabels)->Arg(250'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// A run of a hundred articles shown again and again in one part: every article but the last
// hundred gives way to a later one of its label.
void BM_ImportRepeatedRuns(benchmark::State& state) {
  LawPage page;
  const auto n = static_cast<int>(state.range(0));
  page.blocks.reserve(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    std::string text = i % 2 == 1 ? "Art. " + std::to_string(i / 2 % 100 + 1) + ". Texto." : "§ 1º Parágrafo.";
    page.blocks.push_back(PageBlock{std::move(text), i});
  }
  Run(state, page);
}
BENCHMARK(BM_ImportRepeatedRuns)->Arg(250'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Short lines that could head an article all held until the one article at the end, and a
// quotation that never closes.
void BM_ImportHeldAndQuoted(benchmark::State& state) {
  LawPage page;
  const auto n = static_cast<int>(state.range(0));
  page.blocks.reserve(static_cast<std::size_t>(n) + 3);
  page.blocks.push_back(PageBlock{"Art. 1º O art. 2º passa a vigorar:", 1});
  page.blocks.push_back(PageBlock{"“Art. 2º Citado.", 2});
  for (int i = 0; i < n / 2; ++i) page.blocks.push_back(PageBlock{"§ 1º Citado.", i + 3});
  page.blocks.push_back(PageBlock{"Art. 3º Fim da citação.", n / 2 + 3});
  for (int i = n / 2; i < n; ++i) page.blocks.push_back(PageBlock{"Epígrafe", i + 4});
  page.blocks.push_back(PageBlock{"Art. 4º Fim.", n + 4});
  Run(state, page);
}
BENCHMARK(BM_ImportHeldAndQuoted)->Arg(250'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

#ifdef QV_HAS_LAW_PAGE
// The largest real page, read, parsed and imported as the command does.
void BM_ImportClt(benchmark::State& state) {
  const std::string markdown = qv::bench::LawSource("clt.md");
  if (markdown.empty()) {
    state.SkipWithError("fontes/clt.md is absent");
    return;
  }
  const std::string bytes = qv::bench::PageFromMarkdown(markdown);
  for (auto _ : state) {
    const qv::datasets::LawPageResult page = qv::datasets::ReadLawPage(bytes);
    if (!page.page) {
      state.SkipWithError(page.error.c_str());
      return;
    }
    ImportResult result = ImportLaw(*page.page);
    benchmark::DoNotOptimize(result.markdown.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ImportClt)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
