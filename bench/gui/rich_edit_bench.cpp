#include <benchmark/benchmark.h>

#include <QApplication>
#include <string>

#include "document.h"
#include "rich_edit.h"

namespace {

// A topic-like document of about `characters` characters: headings, bold article numbers,
// italic and coloured words, a centred title, indented paragraphs.
std::string MakeRtf(int characters) {
  std::string rtf =
      R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0 Arial;}{\f1 Times New Roman;}}{\colortbl ;\red0\green0\blue128;})"
      R"(\pard\qc\b\fs28 C\'d3DIGO DE EXEMPLO\b0\fs20\par)";
  int written = 20;
  for (int article = 1; written < characters; ++article) {
    const std::string number = std::to_string(article);
    rtf += R"(\pard\qj\li360\fi360\sa120{\b Art. )" + number + R"(\'ba} )";
    rtf += R"(O condom\'ednio {\i edil\'edcio} rege-se pela {\cf1 lei} e pela conven\'e7\'e3o, )";
    rtf += R"(observado o disposto neste C\'f3digo e nas normas aplic\'e1veis.\line Par\'e1grafo \'fanico.\tab )";
    rtf += R"(Aplica-se o disposto no caput aos demais casos.\par)";
    written += 200 + static_cast<int>(number.size());
  }
  rtf += "}";
  return rtf;
}

void BM_RenderVisible(benchmark::State& state) {
  qv::vcl::TRichEdit edit;
  edit.SetScrollBars(qv::vcl::ScrollStyle::Vertical);
  edit.resize(623, 317);
  edit.show();
  qv::platform::Document document = qv::platform::ReadRtf(MakeRtf(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    edit.Engine().SetDocument(document);
    edit.Changed();
    QApplication::processEvents();  // layout and paint of the visible part
  }
  state.counters["characters"] = edit.TextLength();
}
BENCHMARK(BM_RenderVisible)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Building the text document alone, without layout and paint.
void BM_BuildDocument(benchmark::State& state) {
  qv::vcl::TRichEdit edit;
  edit.resize(623, 317);
  qv::platform::Document document = qv::platform::ReadRtf(MakeRtf(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    edit.Engine().SetDocument(document);
    edit.Changed();
  }
  state.counters["characters"] = edit.TextLength();
}
BENCHMARK(BM_BuildDocument)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The same change on a hidden work control: the engine's work only.
void BM_ChangeHidden(benchmark::State& state) {
  qv::vcl::TRichEdit edit;
  edit.hide();
  qv::platform::Document document = qv::platform::ReadRtf(MakeRtf(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    edit.Engine().SetDocument(document);
    edit.Changed();
  }
  state.counters["characters"] = edit.TextLength();
}
BENCHMARK(BM_ChangeHidden)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
