// The word search over a code of the largest size: a search text of 1,000,000 bytes with
// about 5,000 topics, beside one plain find pass over the same text.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ansi.h"
#include "lines.h"
#include "search.h"

namespace {

constexpr std::size_t kTextBytes = 1'000'000;
constexpr std::string_view kFrequentWord = "QUORUM";    // in every tenth topic
constexpr std::string_view kAbsentWord = "PRESCRICAO";  // nowhere

const char* const kWords[] = {"o",         "condomínio", "deverá",    "manter",  "as",          "áreas", "comuns",
                              "em",        "bom",        "estado",    "de",      "conservação", "e",     "limpeza",
                              "cabendo",   "ao",         "síndico",   "zelar",   "pela",        "ordem", "assembleia",
                              "geral",     "convocada",  "nos",       "termos",  "desta",       "lei",   "unidade",
                              "moradores", "visitantes", "regimento", "interno", "multa",       "prazo", "dias"};

// One line of prose in Windows-1252 of about `length` bytes, chosen by `seed`.
std::string Prose(unsigned seed, std::size_t length) {
  std::string line;
  while (line.size() < length) {
    seed = seed * 1103515245u + 12345u;
    if (!line.empty()) line += ' ';
    line += kWords[(seed >> 16) % std::size(kWords)];
  }
  return *qv::platform::Utf8To1252(line);
}

struct GeneratedCode {
  std::string searchText;  // upper-cased, as the scan receives it
  std::vector<std::string_view> lines;
  std::string indexPath;
  qv::datasets::DataSet dataSet;
  int topics = 0;
  int topicsWithWord = 0;

  GeneratedCode() {
    // 10 titles, 20 chapters each, 25 articles each: 5,210 topics, text on the articles.
    std::string index = "[indice]\r\n";
    std::string text;
    text.reserve(kTextBytes + 4096);
    int leaf = 0;
    for (int t = 1; t <= 10; ++t) {
      for (int c = 1; c <= 20; ++c) {
        for (int a = 1; a <= 25; ++a) ++leaf;
      }
    }
    const std::size_t perLeaf = kTextBytes / static_cast<std::size_t>(leaf);
    leaf = 0;
    for (int t = 1; t <= 10; ++t) {
      const std::string title = std::to_string(t);
      index += title + "=T\xEDtulo " + title + "\r\n";
      ++topics;
      for (int c = 1; c <= 20; ++c) {
        const std::string chapter = title + "-" + std::to_string(c);
        index += chapter + "=Cap\xEDtulo " + std::to_string(c) + "\r\n";
        ++topics;
        for (int a = 1; a <= 25; ++a) {
          const std::string article = chapter + "-" + std::to_string(a);
          index += article + "=Art. " + std::to_string(a) + "\r\n";
          ++topics;
          ++leaf;
          const std::size_t start = text.size();
          text += "[" + article + "\r\n";
          const std::size_t room = perLeaf - (text.size() - start);
          text += Prose(static_cast<unsigned>(leaf), room / 3 - 2) + "\r\n";
          text += "\r\n";
          text += Prose(static_cast<unsigned>(leaf) * 7u, room / 3 - 2) + "\r\n";
          std::string last = Prose(static_cast<unsigned>(leaf) * 13u, room / 3 - 2);
          if (leaf % 10 == 0) {
            last.insert(last.size() / 2, " quorum ");
            ++topicsWithWord;
          }
          text += last + "\r\n";
        }
      }
    }
    searchText = qv::platform::UpperCase1252(text);
    if (searchText.find(kAbsentWord) != std::string::npos) std::abort();
    lines = qv::platform::SplitLines(searchText);

    char path[] = "/tmp/quorvela-bench-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0 || ::write(fd, index.data(), index.size()) != static_cast<ssize_t>(index.size())) std::abort();
    ::close(fd);
    indexPath = path;
    dataSet.indexIni = std::make_unique<qv::platform::IniFile>(indexPath);
  }
  ~GeneratedCode() { std::remove(indexPath.c_str()); }
};

GeneratedCode& Code() {
  static GeneratedCode code;
  return code;
}

void Scan(benchmark::State& state, std::string_view word) {
  GeneratedCode& code = Code();
  int progressCalls = 0;
  std::size_t entries = 0;
  for (auto _ : state) {
    const qv::datasets::SearchResults results = qv::datasets::ScanForWord(
        code.lines, word, code.dataSet, [&progressCalls](int) { ++progressCalls; }, nullptr);
    entries = results.size();
    benchmark::DoNotOptimize(progressCalls);
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["lines"] = static_cast<double>(code.lines.size());
  state.counters["topics"] = code.topics;
  state.counters["topicsWithWord"] = code.topicsWithWord;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * code.searchText.size()));
}

void BM_ScanFrequentWord(benchmark::State& state) { Scan(state, kFrequentWord); }

// The same without a progress call, to tell the scan's own cost from the caller's.
void BM_ScanAbsentWordWithoutProgress(benchmark::State& state) {
  GeneratedCode& code = Code();
  for (auto _ : state) {
    const qv::datasets::SearchResults results =
        qv::datasets::ScanForWord(code.lines, kAbsentWord, code.dataSet, nullptr, nullptr);
    benchmark::DoNotOptimize(results.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * code.searchText.size()));
}
void BM_ScanAbsentWord(benchmark::State& state) { Scan(state, kAbsentWord); }

// The yardstick: one find pass over the whole upper-cased text for a string that is absent.
void BM_FindPassAbsent(benchmark::State& state) {
  const std::string_view text = Code().searchText;
  for (auto _ : state) {
    std::size_t at = text.find(kAbsentWord);
    benchmark::DoNotOptimize(at);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// What the caller does once per search before the scan.
void BM_UpperCaseAndSplit(benchmark::State& state) {
  const std::string_view text = Code().searchText;
  for (auto _ : state) {
    std::string upper = qv::platform::UpperCase1252(text);
    std::vector<std::string_view> lines = qv::platform::SplitLines(upper);
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Crafted: an index that holds one key of N/1024 components, and N bytes of markers as deep
// that miss it by their second component, each with a hit, so that every form of every marker
// is tried down to "1". Time should grow about fourfold from N to 4N.
void BM_ScanDeepIndex(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  const std::size_t depth = bytes / 1024;
  std::string deep = "1";
  for (std::size_t i = 1; i < depth; ++i) deep += "-1";
  const std::string index = "[indice]\r\n1=Um\r\n" + deep + "=Fundo\r\n";
  std::string marker = "[1-2";
  for (std::size_t i = 2; i < depth + 1; ++i) marker += "-1";
  std::string text;
  while (text.size() < bytes) text += marker + "\r\nQUORUM\r\n";
  const std::vector<std::string_view> lines = qv::platform::SplitLines(text);

  char path[] = "/tmp/quorvela-bench-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0 || ::write(fd, index.data(), index.size()) != static_cast<ssize_t>(index.size())) std::abort();
  ::close(fd);
  qv::datasets::DataSet dataSet;
  dataSet.indexIni = std::make_unique<qv::platform::IniFile>(path);
  std::size_t entries = 0;
  for (auto _ : state) {
    entries = qv::datasets::ScanForWord(lines, kFrequentWord, dataSet, nullptr, nullptr).size();
    benchmark::DoNotOptimize(entries);
  }
  std::remove(path);
  state.counters["depth"] = static_cast<double>(depth);
  state.counters["entries"] = static_cast<double>(entries);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_ScanDeepIndex)->Arg(1 << 18)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindPassAbsent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanAbsentWord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanFrequentWord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanAbsentWordWithoutProgress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpperCaseAndSplit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
