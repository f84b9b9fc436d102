// The person's notes on the real main window: a topic change onto an article with 0 or 50
// highlights, and building the window (which opens the notes store) over databases of growing
// size, for the start-up's share of them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalogue.h"
#include "combo_box.h"
#include "files.h"
#include "main_window.h"
#include "notes_room.h"
#include "notes_store.h"
#include "status.h"

namespace {

// Its own home: the store goes to the AppDataLocation under it, never the person's own.
struct Home {
  qv::platform::PrivateTempDir dir;
  QByteArray saved = qgetenv("HOME");
  Home() { qputenv("HOME", QByteArray::fromStdString(dir.Path())); }
  ~Home() { qputenv("HOME", saved); }
};

// A code of two articles of 60 paragraphs each, every paragraph a sentence with its number.
struct TwoArticles {
  qv::platform::PrivateTempDir app;
  TwoArticles() {
    const std::string header =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n\\pard\\f0\\fs20\r\n";
    std::string data;
    for (const char* key : {"1", "2"}) {
      data += std::string("[") + key + "\r\n";
      for (int p = 0; p < 60; ++p) {
        data += "\\pard Inciso " + std::to_string(p) + " do artigo " + key +
                ": a pena \\'e aumentada de um ter\\'e7o se o crime for cometido.\\par\r\n";
      }
    }
    const std::string dados = app.Path() + "dados/";
    std::filesystem::create_directories(dados);
    qv::platform::WriteFileAtomically(dados + "lei.idx",
                                      "[indice]\r\n1=Art. 1\xBA - Primeiro\r\n2=Art. 2\xBA - Segundo\r\n");
    qv::platform::WriteFileAtomically(dados + "lei.hdr", header);
    qv::platform::WriteFileAtomically(dados + "lei.dat", data);
    qv::platform::WriteFileAtomically(dados + "lei.prc", "[1\r\nx\r\n[2\r\nx\r\n");
  }
};

qv::reader::CatalogueLoader Catalogue() {
  return [](const std::string&) { return std::vector<qv::datasets::CodeEntry>{{"Lei", "lei"}}; };
}

// The main window over the code, shown with its first article open.
struct Window {
  qv::platform::PrivateTempDir temp;
  std::unique_ptr<qv::reader::TformLeis> window;
  explicit Window(const std::string& appDir) {
    qv::reader::formStatus = new qv::reader::TformStatus();
    window = std::make_unique<qv::reader::TformLeis>(appDir, temp.Path(), Catalogue());
    window->show();
    QApplication::processEvents();
    Choose(0);
  }
  ~Window() {
    window.reset();
    QApplication::processEvents();
    delete qv::reader::formStatus;
    qv::reader::formStatus = nullptr;
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  void Choose(int index) {
    qv::vcl::ComboBox* list = window->TopicCombos()[0];
    list->setCurrentIndex(index);
    emit list->activated(index);
  }
};

// Switching between the two articles; article 1 carries state.range(0) highlights, one on each
// of its first paragraphs' "pena".
void BM_TopicChangeWithHighlights(benchmark::State& state) {
  Home home;
  TwoArticles code;
  Window reader(code.app.Path());
  qv::notes::NotesStore& store = reader.window->Notes().Store();
  const qv::notes::ArticleRef article = reader.window->Notes().CurrentArticle();
  for (int p = 0; p < state.range(0); ++p) {
    store.AddHighlight(article, "pena", "Inciso " + std::to_string(p) + " do artigo 1: a ", " \xC3\xA9 aumentada");
  }
  int item = 0;
  for (auto _ : state) {
    item ^= 1;
    reader.Choose(item);
  }
  state.counters["highlights"] = static_cast<double>(store.HighlightsOf(article).size());
}
BENCHMARK(BM_TopicChangeWithHighlights)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

// Building and destroying the main window over a database holding state.range(0) notes and as
// many highlights, on as many articles (0 for a new database).
void BM_WindowOverNotesDatabase(benchmark::State& state) {
  Home home;
  TwoArticles code;
  const auto count = static_cast<int>(state.range(0));
  if (count > 0) {
    qv::notes::OpenResult opened = qv::notes::NotesStore::Open(qv::reader::NotesDatabasePath().toStdString());
    std::vector<qv::notes::ArticleRecord> records(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      qv::notes::ArticleRecord& record = records[static_cast<std::size_t>(i)];
      record.article = qv::notes::ArticleRef::FromLabel({"lei" + std::to_string(i % 20), "Lei"}, std::to_string(i));
      record.notes.push_back({0, "nota sobre o artigo " + std::to_string(i), 1'700'000'000'000, 1'700'000'000'000});
      record.highlights.push_back({0, qv::notes::NormalizeAnchor("pena", "do artigo", "aumentada"), 1'700'000'000'000});
    }
    opened.store->Merge(records);
  }
  for (auto _ : state) {
    const Window reader(code.app.Path());
    benchmark::DoNotOptimize(reader.window.get());
  }
  state.counters["notes"] = count;
}
BENCHMARK(BM_WindowOverNotesDatabase)->Arg(0)->Arg(2'500)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
