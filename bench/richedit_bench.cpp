// The rich-text engine over a topic of the largest size a view takes: 100,000 characters of
// legal text (paragraphs of a few hundred characters, article heads in bold, accented letters
// as \'hh). Load, save, Text, and the marking of search hits, with the heap the model holds.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "ansi.h"
#include "files.h"
#include "law_sources.h"
#include "rich_text.h"
#include "topic_display.h"
#include "topic_text.h"

namespace {

// Bytes of heap in use, as the C library counts them.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

}  // namespace

namespace {

constexpr std::size_t kCharacters = 100'000;

// Paragraphs of real law text from fontes/, else made-up ones.
std::vector<std::string> SourceParagraphs() {
  std::vector<std::string> paragraphs;
  const std::string text = qv::bench::LawSource("cf.md");
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.size() < 80 || line[0] == '#') continue;
    if (auto latin = qv::platform::Utf8To1252(line)) paragraphs.push_back(*latin);
  }
  if (paragraphs.empty()) {
    for (int i = 0; i < 50; ++i) {
      paragraphs.push_back("Art. " + std::to_string(i + 1) +
                           "\xBA A lei assegurar\xE1 aos condom\xEDnios a administra\xE7\xE3o das partes comuns, "
                           "observadas as disposi\xE7\xF5"
                           "es desta Constitui\xE7\xE3o e o direito de cada cond\xF4mino \xE0 "
                           "informa\xE7\xE3o, nos termos e prazos que a conven\xE7\xE3o estabelecer.");
    }
  }
  return paragraphs;
}

// The RTF of one such topic and the length of its text.
struct Topic {
  std::string rtf;
  std::size_t characters = 0;
  Topic() {
    const std::vector<std::string> paragraphs = SourceParagraphs();
    rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n\\pard\\f0\\fs20\r\n";
    for (std::size_t p = 0; characters < kCharacters; ++p) {
      const std::string& text = paragraphs[p % paragraphs.size()];
      rtf += "\\pard\\sb120\\sa60\\qj ";
      std::size_t boldEnd = text.find(' ', 5);
      const bool head = text.rfind("Art.", 0) == 0 && boldEnd != std::string::npos;
      if (!head) boldEnd = 0;
      if (head) rtf += "{\\b ";
      for (std::size_t i = 0; i < text.size() && characters < kCharacters; ++i, ++characters) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (head && i == boldEnd) rtf += "}";
        if (c >= 0x80) {
          static constexpr char kHex[] = "0123456789abcdef";
          rtf += "\\'";
          rtf += kHex[c >> 4];
          rtf += kHex[c & 15];
        } else if (c == '\\' || c == '{' || c == '}') {
          rtf += '\\';
          rtf += static_cast<char>(c);
        } else {
          rtf += static_cast<char>(c);
        }
      }
      if (head && boldEnd >= text.size()) rtf += "}";
      rtf += "\\par\r\n";
      characters += 2;
    }
    rtf += "}";
  }
};

const Topic& TheTopic() {
  static const Topic topic;
  return topic;
}

void Load(benchmark::State& state) {
  const Topic& topic = TheTopic();
  for (auto _ : state) {
    qv::platform::RichText rich;
    rich.LoadFromString(topic.rtf);
    benchmark::DoNotOptimize(rich.document().paragraphs.data());
  }
  state.counters["rtf_bytes"] = static_cast<double>(topic.rtf.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * topic.rtf.size()));
}
BENCHMARK(Load)->Unit(benchmark::kMillisecond);

void Save(benchmark::State& state) {
  qv::platform::RichText rich;
  rich.LoadFromString(TheTopic().rtf);
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string rtf = rich.SaveToString();
    size = rtf.size();
    benchmark::DoNotOptimize(rtf.data());
  }
  state.counters["rtf_bytes"] = static_cast<double>(size);
}
BENCHMARK(Save)->Unit(benchmark::kMillisecond);

// The target: load plus save of a whole topic.
void LoadAndSave(benchmark::State& state) {
  const Topic& topic = TheTopic();
  for (auto _ : state) {
    qv::platform::RichText rich;
    rich.LoadFromString(topic.rtf);
    const std::string rtf = rich.SaveToString();
    benchmark::DoNotOptimize(rtf.data());
  }
}
BENCHMARK(LoadAndSave)->Unit(benchmark::kMillisecond);

void Text(benchmark::State& state) {
  qv::platform::RichText rich;
  rich.LoadFromString(TheTopic().rtf);
  for (auto _ : state) {
    const std::string text = rich.Text();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["characters"] = static_cast<double>(rich.TextLength());
}
BENCHMARK(Text)->Unit(benchmark::kMillisecond);

// The marking of search mode: HighlightRanges over Text, then per hit a selection made bold
// and green. Timed on a fresh copy of the loaded model each turn; "hits" tells how many.
void Mark(benchmark::State& state, const char* word) {
  qv::platform::RichText loaded;
  loaded.LoadFromString(TheTopic().rtf);
  const std::size_t hits = qv::datasets::HighlightRanges(loaded.Text(), word).size();
  for (auto _ : state) {
    state.PauseTiming();
    qv::platform::RichText rich = loaded;
    state.ResumeTiming();
    qv::datasets::MarkWord(rich, word);
    benchmark::DoNotOptimize(rich.document().paragraphs.data());
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK_CAPTURE(Mark, lei, "lei")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Mark, de, "de")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Mark, a, "a")->Unit(benchmark::kMillisecond);

// The whole display road of one topic in search mode, as the view runs it.
void DisplayRoad(benchmark::State& state) {
  const Topic& topic = TheTopic();
  for (auto _ : state) {
    qv::platform::RichText rich;
    qv::datasets::PrepareTopic(rich, topic.rtf, std::string_view("lei"));
    const std::string rtf = rich.SaveToString();
    benchmark::DoNotOptimize(rtf.data());
  }
}
BENCHMARK(DisplayRoad)->Unit(benchmark::kMillisecond);

// Heap held by a loaded model, and by the model with its saved RTF, per byte of RTF.
void Memory(benchmark::State& state) {
  const Topic& topic = TheTopic();
  double held = 0;
  double withSaved = 0;
  for (auto _ : state) {
    const std::size_t before = HeapInUse();
    qv::platform::RichText rich;
    rich.LoadFromString(topic.rtf);
    held = static_cast<double>(HeapInUse() - before);
    const std::string rtf = rich.SaveToString();
    withSaved = static_cast<double>(HeapInUse() - before);
    benchmark::DoNotOptimize(rtf.data());
  }
  state.counters["rtf_bytes"] = static_cast<double>(topic.rtf.size());
  state.counters["model_bytes"] = held;
  state.counters["model_per_rtf_byte"] = held / static_cast<double>(topic.rtf.size());
  state.counters["with_saved_per_rtf_byte"] = withSaved / static_cast<double>(topic.rtf.size());
}
BENCHMARK(Memory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
