// The rich-text control's rendering of crafted topics of about N and 4N bytes, up to 1 MB:
// thousands of fonts and colours each used once, runs that switch bold at every character,
// and a mass of empty paragraphs. Time should grow about fourfold from N to 4N.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "document.h"
#include "rich_edit.h"

namespace {

constexpr std::int64_t kQuarter = 256 << 10;
constexpr std::int64_t kWhole = 1 << 20;

std::string Repeat(std::string_view piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

std::string ManyFormats(std::size_t bytes, bool fontsVary = true, bool coloursVary = true) {
  std::string fonts = "{\\fonttbl";
  std::string colours = "{\\colortbl;";
  std::string body;
  for (int i = 0; fonts.size() + colours.size() + body.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    fonts += "{\\f" + n + " F" + n + ";}";
    colours += "\\red" + std::to_string(i % 256) + "\\green" + std::to_string(i / 256 % 256) + "\\blue1;";
    body += "\\f" + (fontsVary ? n : "0") + "\\cf" + (coloursVary ? std::to_string(i + 1) : "1") + " a";
  }
  return "{\\rtf1\\ansi" + fonts + "}" + colours + "}" + body + "}";
}

const std::string kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs20 ";

// Builds the view's text document from the model (the control is not on screen).
void Render(benchmark::State& state, const std::string& rtf) {
  qv::vcl::TRichEdit edit;
  edit.resize(623, 317);
  const qv::platform::Document document = qv::platform::ReadRtf(rtf);
  for (auto _ : state) {
    edit.Engine().SetDocument(document);
    edit.Changed();
  }
  state.counters["input_bytes"] = static_cast<double>(rtf.size());
  state.counters["blocks"] = edit.document()->blockCount();
  state.SetComplexityN(static_cast<std::int64_t>(rtf.size()));
}

std::size_t Bytes(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

void BM_RenderManyFormats(benchmark::State& state) { Render(state, ManyFormats(Bytes(state))); }
void BM_RenderManyFonts(benchmark::State& state) { Render(state, ManyFormats(Bytes(state), true, false)); }
void BM_RenderManyColours(benchmark::State& state) { Render(state, ManyFormats(Bytes(state), false, true)); }
void BM_RenderSwitchingRuns(benchmark::State& state) {
  Render(state, kHeader + Repeat("\\b a\\b0 a", Bytes(state)) + "}");
}
void BM_RenderEmptyParagraphs(benchmark::State& state) {
  Render(state, kHeader + "x" + Repeat("\\par ", Bytes(state)) + "}");
}

#define QV_SIZES(name) \
  BENCHMARK(name)->Arg(kQuarter)->Arg(kWhole)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)

QV_SIZES(BM_RenderManyFormats);
QV_SIZES(BM_RenderManyFonts);
QV_SIZES(BM_RenderManyColours);
QV_SIZES(BM_RenderSwitchingRuns);
QV_SIZES(BM_RenderEmptyParagraphs);

}  // namespace
