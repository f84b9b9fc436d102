// quorvela-dados compara: the Civil Code against itself and against a copy with 100 articles
// changed, generated laws of N and 4N articles, and crafted text of N and 4N bytes.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "law_compare.h"
#include "files.h"

namespace {

// Reads the Civil Code from fontes under the source folder, capped at kMaxTextFileBytes, and gives
// an empty optional when the read fails; both Civil Code benchmarks turn that into a skip.
std::optional<std::string> CivilCode() {
  std::optional<qv::platform::FileText> file =
      qv::platform::ReadFileText(std::string(QV_SOURCE_DIR) + "/fontes/cc.md", qv::platform::kMaxTextFileBytes);
  if (!file) return std::nullopt;
  return std::move(file->bytes);
}

// The text with `count` articles spread over it given another word after their label.
std::string WithArticlesChanged(const std::string& law, int count) {
  std::size_t articles = 0;
  for (std::size_t at = law.find("\n**Art. "); at != std::string::npos; at = law.find("\n**Art. ", at + 1)) ++articles;
  // One article in every step is changed, so the changes spread over the whole text: 2,000
  // articles and a count of 100 give a step of 20, changing articles 0, 20, 40 and so on until 100
  // are done. With fewer articles than the count, the step is 1 and every article is changed.
  const std::size_t step = std::max<std::size_t>(1, articles / static_cast<std::size_t>(count));
  std::string changed;
  changed.reserve(law.size() + static_cast<std::size_t>(count) * 16);
  std::size_t from = 0;
  std::size_t seen = 0;
  int done = 0;
  for (std::size_t at = law.find("\n**Art. "); at != std::string::npos; at = law.find("\n**Art. ", at + 1)) {
    if (seen++ % step != 0 || done == count) continue;
    // The search starts past the opening "\n**", so it finds the marker that closes the label; the
    // new word goes right after it.
    const std::size_t close = law.find("** ", at + 3);
    if (close == std::string::npos) break;
    changed.append(law, from, close + 3 - from);
    changed += "Mudado: ";
    from = close + 3;
    ++done;
  }
  // The text after the last changed label is copied as it stands.
  changed.append(law, from);
  return changed;
}

// A law laid out as the imported ones: titles, epigraphs, devices, notes and revoked articles.
std::string GeneratedLaw(int articles, int changedEvery) {
  std::string law = "# LEI Nº 1.000, DE 1º DE JANEIRO DE 2000\n\n";
  for (int n = 1; n <= articles; ++n) {
    if (n % 50 == 1) law += "## TÍTULO " + std::to_string(n / 50 + 1) + " — DISPOSIÇÕES\n\n";
    const std::string number = std::to_string(n);
    // Every fortieth article is a one-line revoked article, with no inciso to change.
    if (n % 40 == 0) {
      law += "**Art. " + number + ".** (Revogado pela Lei nº 9.999, de 2010)\n\n";
      continue;
    }
    law += "**Art. " + number + ".** _Epígrafe do artigo " + number + "_\n\n";
    law += "O texto do artigo " + number + " diz o que a lei manda, com prazo de 10 (dez) dias. (Redação dada pela ";
    law += "Lei nº 12.345, de 2015) (Vigência)\n\n";
    law += "§ 1º - Parágrafo primeiro do artigo " + number + ", que remete ao art. 5º.\n\n";
    // Revoked articles never get here. With changedEvery 20, only multiples of 20 that are not
    // multiples of 40 get the changed inciso, so 1,000 articles give 25 changed articles.
    law += "  I - inciso um;\n\n  II – inciso dois" +
           std::string(changedEvery > 0 && n % changedEvery == 0 ? ", mudado" : "");
    law += ". (Incluído pela Lei nº 13.000, de 2016)\n\n";
  }
  return law;
}

void Compare(benchmark::State& state, const std::string& before, const std::string& after) {
  std::size_t changes = 0;
  for (auto _ : state) {
    const qv::datasets::LawComparison comparison = qv::datasets::CompareLawTexts(before, after);
    // Only the last iteration's count is kept for the counter.
    changes = comparison.changes.size();
    benchmark::DoNotOptimize(changes);
  }
  state.counters["changes"] = static_cast<double>(changes);
  // Each comparison reads both texts, so the throughput counts their sizes together.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(before.size() + after.size()));
}

void BM_CompareCivilCodeWithItself(benchmark::State& state) {
  const std::optional<std::string> code = CivilCode();
  if (!code) {
    state.SkipWithError("fontes/cc.md is absent");
    return;
  }
  Compare(state, *code, *code);
}
BENCHMARK(BM_CompareCivilCodeWithItself)->Unit(benchmark::kMillisecond);

void BM_CompareCivilCodeWith100Changed(benchmark::State& state) {
  const std::optional<std::string> code = CivilCode();
  if (!code) {
    state.SkipWithError("fontes/cc.md is absent");
    return;
  }
  Compare(state, *code, WithArticlesChanged(*code, 100));
}
BENCHMARK(BM_CompareCivilCodeWith100Changed)->Unit(benchmark::kMillisecond);

void BM_CompareGenerated(benchmark::State& state) {
  const int articles = static_cast<int>(state.range(0));
  Compare(state, GeneratedLaw(articles, 0), GeneratedLaw(articles, 20));
  // The article count is the complexity N. The oN fit over 1,000 and 4,000 articles checks that
  // the larger law costs about four times as much.
  state.SetComplexityN(articles);
}
BENCHMARK(BM_CompareGenerated)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Crafted text of N bytes: one article of parentheses never closed and notes that open
// others, and a run of one label repeated.
std::string CraftedLaw(std::size_t bytes) {
  // Each loop fills the text up to the next third of `bytes`, so the three parts are about a third
  // each. The whole may run past `bytes` by one piece and the final line end.
  std::string law = "# LEI\n\n**Art. 1º** ";
  while (law.size() < bytes / 3) law += "(Vide (Revogado Art. 3. ((((";
  law += "\n\n";
  while (law.size() < 2 * bytes / 3) law += "**Art. 2º** (x) \xE2\x80\x94 1o\n\n";
  law += "**Art. 3º** ";
  while (law.size() < bytes) law += "\xC2\xA7 1 \xC2\xBA - ";
  law += "\n";
  return law;
}

void BM_CompareCrafted(benchmark::State& state) {
  const std::string law = CraftedLaw(static_cast<std::size_t>(state.range(0)));
  // The same text is on both sides, and the complexity N is its length in bytes.
  Compare(state, law, law);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CompareCrafted)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
