// The display road of a topic (header + body + word to the shown document) on crafted data of
// about N and 4N bytes, up to 1 MB: leading blank lines of three kinds, marking a word with a
// hit in nearly every other character, and the font and colour tables at their worst. Time
// should grow about fourfold from N to 4N; "model_per_input_byte" is the heap the shown model
// holds per byte of the topic document.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <optional>
#include <string>
#include <string_view>

#include "rich_text.h"
#include "topic_display.h"

namespace {

constexpr std::int64_t kQuarter = 256 << 10;
constexpr std::int64_t kWhole = 1 << 20;

const std::string kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs20 ";

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

std::string Repeat(std::string_view piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

// Shows the document (and marks `word`) each turn; the model's heap is measured once.
void Show(benchmark::State& state, const std::string& document, std::optional<std::string_view> word) {
  for (auto _ : state) {
    qv::platform::RichText rich;
    qv::datasets::PrepareTopic(rich, document, word);
    benchmark::DoNotOptimize(rich.document().paragraphs.data());
  }
  const std::size_t before = HeapInUse();
  {
    qv::platform::RichText rich;
    qv::datasets::PrepareTopic(rich, document, word);
    state.counters["model_per_input_byte"] =
        static_cast<double>(HeapInUse() - before) / static_cast<double>(document.size());
    state.counters["characters"] = rich.TextLength();
  }
  state.counters["input_bytes"] = static_cast<double>(document.size());
  state.SetComplexityN(static_cast<std::int64_t>(document.size()));
}

// Marks `word` on a shown document each turn (the copy is not timed).
void Mark(benchmark::State& state, const std::string& document, std::string_view word) {
  qv::platform::RichText shown;
  qv::datasets::PrepareTopic(shown, document, std::nullopt);
  for (auto _ : state) {
    state.PauseTiming();
    qv::platform::RichText rich = shown;
    state.ResumeTiming();
    qv::datasets::MarkWord(rich, word);
    benchmark::DoNotOptimize(rich.document().paragraphs.data());
  }
  const std::size_t before = HeapInUse();
  {
    qv::platform::RichText rich;
    qv::datasets::PrepareTopic(rich, document, word);
    state.counters["model_per_input_byte"] =
        static_cast<double>(HeapInUse() - before) / static_cast<double>(document.size());
  }
  state.counters["input_bytes"] = static_cast<double>(document.size());
  state.SetComplexityN(static_cast<std::int64_t>(document.size()));
}

std::size_t Bytes(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

// Class 1: leading blank lines, as paragraph ends, as line breaks and as bare line ends of a
// document that is plain text.
void BM_LeadingParagraphEnds(benchmark::State& state) {
  Show(state, kHeader + Repeat("\\par ", Bytes(state)) + "Art. 1}", std::nullopt);
}
void BM_LeadingLineBreaks(benchmark::State& state) {
  Show(state, kHeader + Repeat("\\line ", Bytes(state)) + "Art. 1}", std::nullopt);
}
void BM_LeadingBareLineEnds(benchmark::State& state) {
  Show(state, Repeat("\r\n", Bytes(state)) + "Art. 1}", std::nullopt);
}

// Class 2: the word "a" hit in every other character of a paragraph that holds a line break,
// in plain text and in runs that switch bold at every character.
std::string LettersWithBreak(std::size_t bytes) { return kHeader + "\\line " + Repeat("a ", bytes) + "}"; }
std::string SwitchingBold(std::size_t bytes) { return kHeader + "\\line " + Repeat("\\b a\\b0 a", bytes) + "}"; }
void BM_MarkLetters(benchmark::State& state) { Mark(state, LettersWithBreak(Bytes(state)), "a"); }
void BM_MarkSwitchingBold(benchmark::State& state) { Mark(state, SwitchingBold(Bytes(state)), "a"); }
void BM_ShowAndMarkSwitchingBold(benchmark::State& state) { Show(state, SwitchingBold(Bytes(state)), "a"); }

// Class 3: a font name of half the input and a body of short runs that switch bold; then
// thousands of fonts and colours, each used by a run.
void BM_LongFontName(benchmark::State& state) {
  const std::size_t half = Bytes(state) / 2;
  const std::string header =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 " + Repeat("Arial", half) + ";}}\\pard\\f0\\fs20 ";
  Show(state, header + Repeat("\\b a\\b0a", half) + "}", std::nullopt);
}
void BM_ManyFontsAndColours(benchmark::State& state) {
  const std::size_t quarter = Bytes(state) / 4;
  std::string fonts = "{\\fonttbl";
  std::string colours = "{\\colortbl;";
  std::string body;
  for (int i = 0; fonts.size() + colours.size() + body.size() < 3 * quarter; ++i) {
    const std::string n = std::to_string(i);
    fonts += "{\\f" + n + " F" + n + ";}";
    colours += "\\red" + std::to_string(i % 256) + "\\green" + std::to_string(i / 256 % 256) + "\\blue1;";
    body += "\\f" + n + "\\cf" + std::to_string(i + 1) + " a";
  }
  const std::string document = "{\\rtf1\\ansi" + fonts + "}" + colours + "}" + body + "}";
  // The staging file's part: the shown model is saved and read back.
  for (auto _ : state) {
    qv::platform::RichText rich;
    qv::datasets::PrepareTopic(rich, document, std::nullopt);
    const std::string staged = rich.SaveToString();
    benchmark::DoNotOptimize(qv::platform::ReadRtf(staged).paragraphs.data());
  }
  state.counters["input_bytes"] = static_cast<double>(document.size());
  state.SetComplexityN(static_cast<std::int64_t>(document.size()));
}

// The heap a shown model holds per byte of its topic document, for the shapes that cost the
// most per byte: empty paragraphs after the text (RTF paragraph ends, and bare line ends of a
// plain-text document) and runs of one character.
void BM_ModelMemory(benchmark::State& state, const char* shape) {
  const std::string_view kind(shape);
  const std::size_t bytes = Bytes(state);
  const std::string document = kind == "paragraph_ends" ? kHeader + "x" + Repeat("\\par ", bytes) + "}"
                               : kind == "bare_line_ends" ? std::string("x").append(Repeat("\n", bytes)).append("}")
                                                          : kHeader + Repeat("\\b a\\b0 a", bytes) + "}";
  Show(state, document, std::nullopt);
}
BENCHMARK_CAPTURE(BM_ModelMemory, paragraph_ends, "paragraph_ends")->Arg(kWhole)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ModelMemory, bare_line_ends, "bare_line_ends")->Arg(kWhole)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ModelMemory, switching_runs, "switching_runs")->Arg(kWhole)->Unit(benchmark::kMillisecond);

#define QV_SIZES(name) \
  BENCHMARK(name)->Arg(kQuarter)->Arg(kWhole)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)

QV_SIZES(BM_LeadingParagraphEnds);
QV_SIZES(BM_LeadingLineBreaks);
QV_SIZES(BM_LeadingBareLineEnds);
QV_SIZES(BM_MarkLetters);
QV_SIZES(BM_MarkSwitchingBold);
QV_SIZES(BM_ShowAndMarkSwitchingBold);
QV_SIZES(BM_LongFontName);
QV_SIZES(BM_ManyFontsAndColours);

}  // namespace

BENCHMARK_MAIN();
