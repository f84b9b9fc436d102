// Cutting topics out of a data text of the largest size (1,000,000 bytes, about 5,000 topics),
// and finding a word's places in a long plain text.
#include <benchmark/benchmark.h>

#include <string>

#include "topic_text.h"

namespace {

constexpr std::size_t kDataBytes = 1'000'000;
const std::string kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs20\r\n";

// An RTF body of about `length` bytes.
std::string Body(int seed, std::size_t length) {
  std::string body = "\r\n\\pard\\sb120\\qj{\\b Art. ";
  body.append(std::to_string(seed)).append("\xBA} ");
  while (body.size() + 6 < length) {
    body += (seed++ % 7 == 0) ? "{\\i condom\xEDnio} "
                              : "as partes comuns do edif\xED"
                                "cio ";
  }
  body += "\\par";
  return body;
}

// 10 titles, 20 chapters each, 25 articles each, bodies on the articles only, as parents are
// shown through their first children; then topic 11 with a chain of first children 31 levels
// deep, and topic 12, the last.
struct GeneratedData {
  std::string dataText;
  std::string deepKey = "11";
  std::string lastKey = "12";
  GeneratedData() {
    const std::size_t perArticle = kDataBytes / 5'000 - 20;
    dataText.reserve(kDataBytes + 8192);
    int seed = 0;
    for (int t = 1; t <= 10; ++t) {
      for (int c = 1; c <= 20; ++c) {
        for (int a = 1; a <= 25; ++a) {
          dataText.append("[").append(std::to_string(t)).append("-").append(std::to_string(c));
          dataText.append("-").append(std::to_string(a));
          dataText += Body(++seed, perArticle);
        }
      }
    }
    std::string key = deepKey;
    for (int level = 1; level <= 31; ++level) {
      dataText.append("[").append(key).append(Body(++seed, 100));
      if (level < 31) key += "-1";
    }
    dataText.append("[").append(lastKey).append(Body(++seed, 100));
  }
};

const GeneratedData& Data() {
  static const GeneratedData data;
  return data;
}

void Extract(benchmark::State& state, const std::string& key) {
  const GeneratedData& data = Data();
  std::size_t size = 0;
  for (auto _ : state) {
    std::string document = qv::datasets::ExtractTopic(data.dataText, kHeader, key);
    size = document.size();
    benchmark::DoNotOptimize(document.data());
  }
  state.counters["document"] = static_cast<double>(size);
  state.counters["data"] = static_cast<double>(data.dataText.size());
}

void BM_ExtractFirst(benchmark::State& state) { Extract(state, "1"); }
void BM_ExtractMiddle(benchmark::State& state) { Extract(state, "5-10-13"); }
void BM_ExtractDeep(benchmark::State& state) { Extract(state, Data().deepKey); }
void BM_ExtractLast(benchmark::State& state) { Extract(state, Data().lastKey); }
void BM_ExtractAbsent(benchmark::State& state) { Extract(state, "13-4"); }

// A plain text of 100,000 characters in mixed case with the word in it now and then.
std::string PlainText() {
  std::string text;
  int n = 0;
  while (text.size() < 100'000) {
    text += (++n % 9 == 0) ? "A Lei das leis " : "o Condom\xEDnio e as \xE1reas comuns ";
  }
  text.resize(100'000);
  return text;
}

void Highlight(benchmark::State& state, std::string_view word) {
  const std::string text = PlainText();
  std::size_t ranges = 0;
  for (auto _ : state) {
    std::vector<qv::datasets::Range> found = qv::datasets::HighlightRanges(text, word);
    ranges = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["ranges"] = static_cast<double>(ranges);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_HighlightFrequent(benchmark::State& state) { Highlight(state, "lei"); }
void BM_HighlightAbsent(benchmark::State& state) { Highlight(state, "prescri\xE7\xE3o"); }

BENCHMARK(BM_ExtractFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtractMiddle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtractDeep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtractLast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtractAbsent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HighlightFrequent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HighlightAbsent)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
