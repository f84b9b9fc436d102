// The notes store at the size of a heavy user's: opening a database of N notes and N
// highlights (N and 4N), one article's 50 highlights read and placed in its text as a topic
// change does, the all-notes search, and placing one highlight in a crafted text of repeated
// bytes (the worst case of the search for its words).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "notes_store.h"
#include "files.h"

namespace {

using qv::notes::ArticleRecord;
using qv::notes::ArticleRef;
using qv::notes::CodeRef;
using qv::notes::Highlight;
using qv::notes::HighlightAnchor;
using qv::notes::Note;
using qv::notes::NotesStore;

const char* const kWords[] = {"pena",  "reclusão", "detenção", "multa",  "agente",  "crime",  "dolo",
                              "culpa", "juiz",     "sentença", "prazo",  "recurso", "súmula", "tribunal",
                              "lei",   "artigo",   "inciso",   "alínea", "ação",    "penal"};

std::string Prose(unsigned seed, std::size_t words) {
  std::string text;
  for (std::size_t i = 0; i < words; ++i) {
    seed = seed * 1103515245u + 12345u;
    if (!text.empty()) text += ' ';
    text += kWords[(seed >> 16) % std::size(kWords)];
  }
  return text;
}

// The text of the most highlighted article: about 8 KB in 40 paragraphs.
std::string ArticleText() {
  std::string text = "Art. 121. ";
  for (unsigned p = 0; p < 40; ++p) text += "§ " + std::to_string(p + 1) + "º " + Prose(p, 25) + ".\n";
  return text;
}

const CodeRef kCode{"cp", "Código Penal"};

// A database in a folder of its own, kept for the run: `n` notes and `n` highlights over n/10
// articles, the first article holding 50 highlights of its text.
struct Database {
  qv::platform::PrivateTempDir dir;
  std::string path;
  explicit Database(int n) : path(dir.Path() + "anotacoes.sqlite") {
    std::vector<ArticleRecord> records;
    const std::string text = ArticleText();
    ArticleRecord first;
    first.article = ArticleRef::FromLabel(kCode, "121");
    for (int h = 0; h < 50; ++h) {
      const std::size_t at = text.size() * static_cast<std::size_t>(h) / 51;
      first.highlights.push_back(Highlight{0, qv::notes::AnchorFor(text, at, at + 40), h});
    }
    records.push_back(first);
    int highlights = 50;
    int notes = 0;
    for (int a = 0; notes < n || highlights < n; ++a) {
      ArticleRecord record;
      record.article = ArticleRef::FromLabel(kCode, std::to_string(a + 200));
      for (int k = 0; k < 10; ++k) {
        const unsigned seed = static_cast<unsigned>(a * 10 + k);
        if (notes < n) {
          record.notes.push_back(Note{0, Prose(seed, 30), seed, seed});
          ++notes;
        }
        if (highlights < n) {
          record.highlights.push_back(Highlight{0, HighlightAnchor{Prose(seed + 7, 6), Prose(seed + 8, 5), ""}, seed});
          ++highlights;
        }
      }
      if (a % 7 == 0) record.markedAt = a;
      records.push_back(std::move(record));
    }
    qv::notes::OpenResult opened = NotesStore::Open(path);
    opened.store->Merge(records);
  }
};

Database& DatabaseOf(int n) {
  static std::map<int, std::unique_ptr<Database>> made;
  std::unique_ptr<Database>& database = made[n];
  if (!database) database = std::make_unique<Database>(n);
  return *database;
}

void BM_Open(benchmark::State& state) {
  Database& database = DatabaseOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    qv::notes::OpenResult opened = NotesStore::Open(database.path);
    if (opened.store->ReadOnly()) state.SkipWithError("not opened for writing");
    benchmark::DoNotOptimize(opened.store.get());
  }
}
BENCHMARK(BM_Open)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);

// What a topic change costs: the article's state for the title line, its highlights read and
// placed in its text, its notes read.
void BM_TopicChange(benchmark::State& state) {
  Database& database = DatabaseOf(static_cast<int>(state.range(0)));
  qv::notes::OpenResult opened = NotesStore::Open(database.path);
  const ArticleRef article = ArticleRef::FromLabel(kCode, "121");
  const std::string text = ArticleText();
  std::size_t placed = 0;
  for (auto _ : state) {
    const qv::notes::ArticleState articleState = opened.store->StateOf(article);
    const std::vector<Highlight> highlights = opened.store->HighlightsOf(article);
    for (const qv::notes::Placement& placement : qv::notes::PlaceHighlights(text, highlights)) {
      placed += placement.Placed() ? 1 : 0;
    }
    benchmark::DoNotOptimize(opened.store->NotesOf(article));
    benchmark::DoNotOptimize(articleState);
  }
  state.counters["placed"] = static_cast<double>(placed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TopicChange)->Arg(2500)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_SearchNotes(benchmark::State& state) {
  Database& database = DatabaseOf(static_cast<int>(state.range(0)));
  qv::notes::OpenResult opened = NotesStore::Open(database.path);
  std::size_t hits = 0;
  for (auto _ : state) hits = opened.store->SearchNotes("SUMULA").size();
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_SearchNotes)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);

// The placing alone, 50 and 200 highlights on the article of 8 KB.
void BM_PlaceOnly(benchmark::State& state) {
  const std::string text = ArticleText();
  std::vector<Highlight> highlights;
  for (int h = 0; h < state.range(0); ++h) {
    const std::size_t at = text.size() * static_cast<std::size_t>(h) / static_cast<std::size_t>(state.range(0) + 1);
    highlights.push_back(Highlight{h, qv::notes::AnchorFor(text, at, at + 40), 0});
  }
  for (auto _ : state) benchmark::DoNotOptimize(qv::notes::PlaceHighlights(text, highlights));
}
BENCHMARK(BM_PlaceOnly)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

// A text of N bytes "a" and a quote of 4 KiB that is "a"s but its last byte: every byte of the
// text is a candidate place.
void BM_PlaceCrafted(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
  const std::vector<Highlight> highlights{
      Highlight{1, HighlightAnchor{std::string(qv::notes::kMaxQuoteBytes - 1, 'a') + "b", std::string(32, 'a'), ""}, 0},
      Highlight{2, HighlightAnchor{std::string(100, 'a'), std::string(32, 'a'), std::string(32, 'a')}, 0}};
  for (auto _ : state) benchmark::DoNotOptimize(qv::notes::PlaceHighlights(text, highlights));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PlaceCrafted)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
