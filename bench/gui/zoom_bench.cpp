// One zoom step (Ctrl++ or Ctrl+-) on the longest topic: the bundled codes' longest when the
// build holds them, and a generated topic near the longest a topic document may be.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <string>

#include "catalogue.h"
#include "dataset.h"
#include "files.h"
#include "profile.h"
#include "rich_edit.h"
#include "topic_text.h"

namespace {

const char* const kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
    "{\\colortbl ;\\red0\\green0\\blue0;\\red0\\green128\\blue0;}\r\n\\pard\\f0\\fs20\r\n";

// About 95,000 characters: paragraphs of an article with a bold head, as the codes have them.
std::string GeneratedTopic() {
  std::string document = kHeader;
  for (int n = 1; document.size() < 95'000; ++n) {
    document += "\\pard\\fi-300\\li300 {\\b \\'a7 " + std::to_string(n) +
                ".} O cond\\'f4mino que n\\'e3o pagar a sua contribui\\'e7\\'e3o ficar\\'e1 sujeito "
                "aos juros morat\\'f3rios convencionados, {\\cf2\\b prazo} e multa.\\par\r\n";
  }
  return document + "}";
}

// The longest topic document of the bundled codes; empty without them.
std::string LongestBundledTopic() {
  const std::string dados = std::string(QV_BIN_DIR) + "/dados/";
  std::string longest;
  for (const qv::datasets::CodeEntry& entry : qv::datasets::LoadCatalogueFromFolder(dados)) {
    const qv::datasets::DataSet code = qv::datasets::OpenDataSetFromFolder(dados, entry.baseName);
    if (code.indexIni == nullptr) continue;
    for (const qv::platform::IniFile::Entry& topic : code.indexIni->Entries("indice").entries) {
      std::string document = qv::datasets::ExtractTopic(code.dataText, code.headerText, topic.key);
      if (document.size() > longest.size()) longest = std::move(document);
    }
  }
  return longest;
}

void ZoomSteps(benchmark::State& state, const std::string& document) {
  const qv::platform::PrivateTempDir temp;
  const std::string path = temp.Path() + "topico.rtf";
  qv::vcl::TRichEdit view;
  view.SetReadOnly(true);
  view.resize(620, 320);
  view.show();
  if (!qv::platform::WriteFileAtomically(path, document) || !view.LinesLoadFromFile(path)) {
    state.SkipWithError("the topic could not be loaded");
    return;
  }
  QApplication::processEvents();
  const bool paint = state.range(0) != 0;
  int zoom = 100;
  for (auto _ : state) {
    zoom = zoom == 100 ? 110 : 100;
    view.SetZoom(zoom);
    if (paint) QApplication::processEvents();
  }
  state.counters["characters"] = view.TextLength();
}

void BM_ZoomStepGenerated(benchmark::State& state) { ZoomSteps(state, GeneratedTopic()); }
// Argument 1: with the layout and paint that follow; 0: the rebuilding of the view alone.
BENCHMARK(BM_ZoomStepGenerated)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ZoomStepBundled(benchmark::State& state) {
  static const std::string longest = LongestBundledTopic();
  if (longest.empty()) {
    state.SkipWithError("no bundled codes in this build");
    return;
  }
  ZoomSteps(state, longest);
}
BENCHMARK(BM_ZoomStepBundled)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
