// quorvela-dados monta: the whole Constitution (fontes/cf.md),
// a generated law at N and 4N articles, and crafted sources of the worst bytes at N and 4N bytes,
// which must all cost time in proportion to their size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dataset_writer.h"
#include "files.h"
#include "law_markdown.h"
#include "law_sources.h"
#include "law_volumes.h"

namespace {

namespace fs = std::filesystem;

// A data folder of the benchmark's own, removed at the end.
class Folder {
 public:
  Folder() : path_(fs::temp_directory_path() / ("qv-monta-bench-" + std::to_string(std::random_device{}()))) {}
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string Path() const { return path_.string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    fs::create_directories(path_);
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return (path_ / name).string();
  }

 private:
  fs::path path_;
};

void Publish(benchmark::State& state, const std::string& markdown) {
  const Folder folder;
  qv::datasets::PublishRequest request;
  request.sourcePath = folder.Write("lei.md", markdown);
  request.folder = folder.Path() + "/dados";
  request.baseName = "lei";
  for (auto _ : state) {
    const qv::datasets::PublishResult result = qv::datasets::PublishLaw(request);
    if (!result.error.empty()) {
      state.SkipWithError(result.error.c_str());
      break;
    }
    benchmark::DoNotOptimize(result.topicCount);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * markdown.size()));
  state.counters["source"] = static_cast<double>(markdown.size());
}

void BM_MontaConstitution(benchmark::State& state) {
  const std::string text = qv::bench::LawSource("cf.md");
  if (text.empty()) {
    state.SkipWithError("fontes/cf.md is absent");
    return;
  }
  Publish(state, text);
}
BENCHMARK(BM_MontaConstitution)->Unit(benchmark::kMillisecond);

// A law of `articles` articles under títulos, capítulos and seções, with incisos, alíneas,
// parágrafos, accents, bold and italic, about 1,300 bytes an article.
std::string GeneratedLaw(int articles) {
  std::string law = "# Lei Gerada\n\n**Preâmbulo**\n\nO povo, por seus representantes, decreta esta lei.\n\n";
  for (int a = 1; a <= articles; ++a) {
    if (a % 100 == 1) law += "## Título " + std::to_string(a / 100 + 1) + ": Das Disposições\n\n";
    if (a % 20 == 1) law += "### Capítulo " + std::to_string(a / 20 + 1) + ": Da Ordem\n\n";
    if (a % 5 == 1) law += "#### Seção " + std::to_string(a / 5 + 1) + "\n\n";
    law += "**Art. " + std::to_string(a) + "º** A administração pública obedecerá aos princípios de legalidade, ";
    law += "impessoalidade, moralidade, publicidade e *eficiência*, e também ao seguinte:\n\n";
    for (const char* inciso : {"I", "II", "III"}) {
      law += "\u2003\u2003" + std::string(inciso) +
             " - os cargos, empregos e funções públicas são acessíveis aos brasileiros que preencham os "
             "requisitos estabelecidos em lei;\n\n";
    }
    law += "\u2003\u2003\u2003\u2003_a)_ a investidura depende de aprovação prévia em concurso [público];\n\n";
    law +=
        "\u2003**§ 1º** A publicidade dos atos terá caráter **educativo**, informativo ou de orientação "
        "social, dela não podendo constar nomes, símbolos ou imagens.\n\n";
  }
  return law;
}

void BM_MontaGenerated(benchmark::State& state) {
  Publish(state, GeneratedLaw(static_cast<int>(state.range(0))));
  state.counters["articles"] = static_cast<double>(state.range(0));
}
// 150 and 600 articles: 200 KB and 800 KB of Markdown, a data text under the limit.
BENCHMARK(BM_MontaGenerated)->Arg(150)->Arg(600)->Unit(benchmark::kMillisecond);

// Crafted sources: reading and building the files, without writing (a data text this large is
// refused before anything is written).
void Build(benchmark::State& state, const std::string& markdown) {
  std::size_t data = 0;
  for (auto _ : state) {
    const qv::datasets::LawParseResult parsed = qv::datasets::ParseLawMarkdown(markdown);
    std::vector<qv::datasets::MissingCharacter> missing;
    const qv::datasets::CodeFiles files = qv::datasets::BuildCodeFiles(parsed.code, missing);
    data = files.data.size();
    benchmark::DoNotOptimize(files.data.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * markdown.size()));
  state.counters["data"] = static_cast<double>(data);
}

std::string Repeat(const std::string& piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

std::size_t Bytes(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)) << 10; }

void BM_CraftedStars(benchmark::State& state) { Build(state, "**Art. 1** " + Repeat("*", Bytes(state))); }
void BM_CraftedStarsAndWords(benchmark::State& state) { Build(state, "**Art. 1** " + Repeat("*a ", Bytes(state))); }
void BM_CraftedUnderscores(benchmark::State& state) { Build(state, "**Art. 1** " + Repeat("_a", Bytes(state))); }
void BM_CraftedBrackets(benchmark::State& state) { Build(state, Repeat("[", Bytes(state))); }
void BM_CraftedBackslashes(benchmark::State& state) { Build(state, Repeat("\\", Bytes(state))); }
void BM_CraftedOneLine(benchmark::State& state) { Build(state, Repeat("palavra ", Bytes(state))); }
void BM_CraftedBlankLines(benchmark::State& state) { Build(state, Repeat("\u2003 \n", Bytes(state))); }
void BM_CraftedHeadings(benchmark::State& state) {
  Build(state, Repeat("## a\n### b\n#### c\n##### d\n###### e\n", Bytes(state)));
}
void BM_CraftedLabels(benchmark::State& state) { Build(state, Repeat("**Art. 1**\n\n", Bytes(state))); }
void BM_CraftedOutsideCodePage(benchmark::State& state) { Build(state, Repeat("\xE2\x89\xA0", Bytes(state))); }
void BM_CraftedIndentation(benchmark::State& state) { Build(state, Repeat("\u2003", Bytes(state)) + "x"); }

// 256 KB and 1 MB.
#define CRAFTED(name) BENCHMARK(name)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)
CRAFTED(BM_CraftedStars);
CRAFTED(BM_CraftedStarsAndWords);
CRAFTED(BM_CraftedUnderscores);
CRAFTED(BM_CraftedBrackets);
CRAFTED(BM_CraftedBackslashes);
CRAFTED(BM_CraftedOneLine);
CRAFTED(BM_CraftedBlankLines);
CRAFTED(BM_CraftedHeadings);
CRAFTED(BM_CraftedLabels);
CRAFTED(BM_CraftedOutsideCodePage);
CRAFTED(BM_CraftedIndentation);

}  // namespace

BENCHMARK_MAIN();

namespace {

// Splitting a law into volumes: one build of each top-level topic to measure it, then one of
// each volume. The generated law at N and 4N articles; labels alone at N and 4N bytes, each a
// top-level topic, the most topics there can be to measure.
void Split(benchmark::State& state, const std::string& markdown) {
  const qv::datasets::LawParseResult parsed = qv::datasets::ParseLawMarkdown(markdown);
  std::size_t volumes = 0;
  for (auto _ : state) {
    const qv::datasets::LawVolumesResult result =
        qv::datasets::SplitLawIntoVolumes(parsed.code, qv::platform::kMaxWholeFileBytes);
    if (!result.error.empty()) {
      state.SkipWithError(result.error.c_str());
      break;
    }
    volumes = result.volumes.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * markdown.size()));
  state.counters["volumes"] = static_cast<double>(volumes);
  state.counters["topics"] = static_cast<double>(parsed.code.topics.size());
}

void BM_SplitGenerated(benchmark::State& state) { Split(state, GeneratedLaw(static_cast<int>(state.range(0)))); }
// 1,000 and 4,000 articles: 1.3 MB and 5.2 MB of Markdown, two and more volumes.
BENCHMARK(BM_SplitGenerated)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_SplitCraftedLabels(benchmark::State& state) { Split(state, Repeat("**Art. 1**\n\n", Bytes(state))); }
BENCHMARK(BM_SplitCraftedLabels)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
