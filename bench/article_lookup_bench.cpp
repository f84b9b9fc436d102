// Going to an article: the lookup of a typed label among the titles of a code's index, read from
// its file as for a code not yet open. Generated codes of N and 4N articles, and the bundled
// Civil Code when the build holds it (base "cc", or its volumes "cc-1", "cc-2", ...).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "article_lookup.h"
#include "catalogue.h"
#include "files.h"
#include "profile.h"

namespace {

// A code laid out as the bundled ones are: parts, titles and chapters above the articles, every
// tenth article numbered with a letter suffix ("Art. 1.360-A").
std::string GeneratedIndex(int articles) {
  std::string index = "[indice]\r\n";
  int article = 0;
  for (int part = 1; article < articles; ++part) {
    const std::string partKey = std::to_string(part);
    index += partKey + "=Parte " + partKey + "\r\n";
    for (int chapter = 1; chapter <= 25 && article < articles; ++chapter) {
      const std::string chapterKey = partKey + "-" + std::to_string(chapter);
      index += chapterKey + "=Cap\xEDtulo " + std::to_string(chapter) + "\r\n";
      for (int n = 1; n <= 20 && article < articles; ++n) {
        ++article;
        std::string number = std::to_string(article);
        if (article >= 1000) {
          const std::string units = std::to_string(1000 + article % 1000);
          number = std::to_string(article / 1000) + "." + units.substr(1);
        }
        const std::string key = chapterKey + "-" + std::to_string(n);
        index += key + "=Art. " + number + (article < 10 ? "\xBA" : "");
        index +=
            (article % 10 == 0 ? "-A" : "") + std::string(" - Disposi\xE7\xE3o ") + std::to_string(article) + "\r\n";
      }
    }
  }
  return index;
}

void BM_FindArticleGenerated(benchmark::State& state) {
  const int articles = static_cast<int>(state.range(0));
  const qv::platform::PrivateTempDir temp;
  const std::string path = temp.Path() + "gerado.idx";
  const std::string index = GeneratedIndex(articles);
  if (!qv::platform::WriteFileAtomically(path, index)) {
    state.SkipWithError("the generated index could not be written");
    return;
  }
  // The last article, with its thousands dot and suffix typed the other way.
  std::string last = std::to_string(articles - articles % 10) + "a";
  for (auto _ : state) {
    const qv::platform::IniFile file(path);
    benchmark::DoNotOptimize(qv::datasets::FindArticle(file, last));
  }
  const qv::platform::IniFile file(path);
  if (qv::datasets::FindArticle(file, last).empty()) state.SkipWithError("the article was not found");
  state.counters["indexBytes"] = static_cast<double>(index.size());
  state.SetComplexityN(articles);
}
BENCHMARK(BM_FindArticleGenerated)->Arg(2'000)->Arg(8'000)->Unit(benchmark::kMillisecond)->Complexity();

// The same in the code already open, whose index the reader has read before.
void BM_FindArticleInOpenCode(benchmark::State& state) {
  const int articles = static_cast<int>(state.range(0));
  const qv::platform::PrivateTempDir temp;
  const std::string path = temp.Path() + "gerado.idx";
  if (!qv::platform::WriteFileAtomically(path, GeneratedIndex(articles))) {
    state.SkipWithError("the generated index could not be written");
    return;
  }
  const qv::platform::IniFile file(path);
  benchmark::DoNotOptimize(file.ReadString("indice", "1"));
  const std::string last = std::to_string(articles - articles % 10) + "a";
  for (auto _ : state) benchmark::DoNotOptimize(qv::datasets::FindArticle(file, last));
  state.SetComplexityN(articles);
}
BENCHMARK(BM_FindArticleInOpenCode)->Arg(2'000)->Arg(8'000)->Unit(benchmark::kMillisecond)->Complexity();

// Every volume of the bundled Civil Code, as the reader looks in them for an article the first
// volume lacks.
void BM_FindArticleCivilCode(benchmark::State& state) {
  const std::string dados = std::string(QV_BIN_DIR) + "/dados/";
  std::vector<std::string> files;
  for (const std::string& base : {std::string("cc")}) {
    if (std::filesystem::exists(dados + base + ".idx")) files.push_back(dados + base + ".idx");
    for (int volume = 1; std::filesystem::exists(dados + base + "-" + std::to_string(volume) + ".idx"); ++volume) {
      files.push_back(dados + base + "-" + std::to_string(volume) + ".idx");
    }
  }
  if (files.empty()) {
    state.SkipWithError("the bundled Civil Code (dados/cc.idx) is not in this build");
    return;
  }
  for (auto _ : state) {
    for (const std::string& path : files) {
      const qv::platform::IniFile file(path);
      if (!qv::datasets::FindArticle(file, "art. 1.368-C").empty()) break;
    }
  }
  bool found = false;
  for (const std::string& path : files)
    found = found || !qv::datasets::FindArticle(qv::platform::IniFile(path), "1368c").empty();
  if (!found) state.SkipWithError("Art. 1.368-C is not in the bundled Civil Code");
}
BENCHMARK(BM_FindArticleCivilCode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
