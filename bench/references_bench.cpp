// References in a topic's text: finding them (crafted text of N and 4N bytes, the Constitution's
// Art. 5º, the whole Civil Code), resolving them against the bundled library, and the word
// search over every code of the bundled library, when the build holds it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "article_lookup.h"
#include "catalogue.h"
#include "reference_resolver.h"
#include "references.h"
#include "search.h"
#include "topic_text.h"
#include "files.h"
#include "profile.h"

namespace {

using qv::datasets::FindReferences;
using qv::datasets::Reference;
using qv::datasets::ReferenceResolver;

std::string Repeated(std::string_view unit, std::size_t bytes) {
  std::string text;
  text.reserve(bytes + unit.size());
  while (text.size() < bytes) text += unit;
  return text;
}

const char* const kUnits[] = {
    "art. ",                       // every word a start that fails at once
    "9",                           // one run of digits
    "art. 1",                      // a label glued to the next prefix
    "arts. 1, ",                   // one endless list
    "\xA7 1\xBA do inciso II e ",  // narrowing words that never reach an article
    "(Vide Lei n\xBA 1.111, de ",  // notes that never close
    "no art. 14 ou no art. 27 do C\xF3"
    "digo Penal, ",  // the common case
};

void BM_FindReferencesCrafted(benchmark::State& state) {
  const std::string text = Repeated(kUnits[state.range(0)], static_cast<std::size_t>(state.range(1)));
  std::size_t found = 0;
  for (auto _ : state) found = FindReferences(text).size();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_FindReferencesCrafted)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {256 << 10, 1 << 20}})
    ->Unit(benchmark::kMillisecond);

// The bundled library, as the build makes it.
std::string LibraryFolder() { return std::string(QV_BIN_DIR) + "/dados/"; }

bool HasLibrary() { return qv::platform::FileExists(LibraryFolder() + "Codigos.ini"); }

// The plain texts of every topic of the codes whose base is `base` or one of its volumes, and
// in `codes` the code of each.
std::vector<std::string> CodeTexts(const ReferenceResolver& library, const std::string& base, std::vector<int>& codes) {
  std::vector<std::string> texts;
  for (int i = 0; i < static_cast<int>(library.Codes().size()); ++i) {
    const std::string& name = library.Codes()[i].baseName;
    if (name != base && !name.starts_with(base + "-")) continue;
    const qv::datasets::DataSet dataSet = qv::datasets::OpenDataSetFromFolder(LibraryFolder(), name);
    qv::datasets::ForEachTopicDocument(dataSet, [&](std::string_view, const std::string& document) {
      texts.push_back(qv::datasets::TopicPlainText(document));
      codes.push_back(i);
      return true;
    });
  }
  return texts;
}

std::string ArticleFiveText() {
  const ReferenceResolver library(LibraryFolder());
  const int cf = library.CodeIndex("cf");
  if (cf < 0 || library.Articles(cf) == nullptr) return {};
  const auto* topic = library.Articles(cf)->Find("5");
  if (topic == nullptr) return {};
  const qv::datasets::DataSet dataSet = qv::datasets::OpenDataSetFromFolder(LibraryFolder(), "cf");
  return qv::datasets::TopicPlainText(qv::datasets::ExtractTopic(dataSet.dataText, dataSet.headerText, topic->key));
}

void BM_ArticleFiveFind(benchmark::State& state) {
  if (!HasLibrary()) return state.SkipWithError("no bundled library");
  const std::string text = ArticleFiveText();
  std::size_t found = 0;
  for (auto _ : state) found = FindReferences(text).size();
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_ArticleFiveFind)->Unit(benchmark::kMicrosecond);

// Finding and resolving, the tables made once: as the reader does for a topic shown.
void BM_ArticleFiveFindAndResolve(benchmark::State& state) {
  if (!HasLibrary()) return state.SkipWithError("no bundled library");
  const std::string text = ArticleFiveText();
  const ReferenceResolver library(LibraryFolder());
  const int cf = library.CodeIndex("cf");
  std::size_t resolved = 0;
  for (auto _ : state) {
    resolved = 0;
    for (const Reference& r : FindReferences(text)) {
      resolved += library.Resolve(r, cf).status == qv::datasets::ReferenceTarget::Status::kFound;
    }
  }
  state.counters["resolved"] = static_cast<double>(resolved);
}
BENCHMARK(BM_ArticleFiveFindAndResolve)->Unit(benchmark::kMicrosecond);

// The whole Civil Code: finding in every topic's text, then resolving too.
void BM_CivilCode(benchmark::State& state, bool resolve) {
  if (!HasLibrary()) return state.SkipWithError("no bundled library");
  const ReferenceResolver library(LibraryFolder());
  std::vector<int> codes;
  const std::vector<std::string> texts = CodeTexts(library, "cc", codes);
  std::size_t found = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    found = 0;
    bytes = 0;
    for (std::size_t t = 0; t < texts.size(); ++t) {
      bytes += texts[t].size();
      for (const Reference& r : FindReferences(texts[t])) {
        found += !resolve || library.Resolve(r, codes[t]).status == qv::datasets::ReferenceTarget::Status::kFound;
      }
    }
  }
  state.counters["topics"] = static_cast<double>(texts.size());
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters[resolve ? "resolved" : "found"] = static_cast<double>(found);
}
BENCHMARK_CAPTURE(BM_CivilCode, find, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CivilCode, find_and_resolve, true)->Unit(benchmark::kMillisecond);

// The resolver made anew: every index the code refers to read once.
void BM_CivilCodeResolverCold(benchmark::State& state) {
  if (!HasLibrary()) return state.SkipWithError("no bundled library");
  std::vector<int> codes;
  const std::vector<std::string> texts = CodeTexts(ReferenceResolver(LibraryFolder()), "cc", codes);
  for (auto _ : state) {
    const ReferenceResolver library(LibraryFolder());
    for (std::size_t t = 0; t < texts.size(); ++t) {
      for (const Reference& r : FindReferences(texts[t])) benchmark::DoNotOptimize(library.Resolve(r, codes[t]));
    }
  }
}
BENCHMARK(BM_CivilCodeResolverCold)->Unit(benchmark::kMillisecond);

// procura --todos: every code of the catalogue, in order.
void BM_SearchEveryCode(benchmark::State& state, const char* word) {
  if (!HasLibrary()) return state.SkipWithError("no bundled library");
  const std::vector<qv::datasets::CodeEntry> codes = qv::datasets::LoadCatalogueFromFolder(LibraryFolder());
  std::size_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const auto& code : qv::datasets::SearchLibrary(LibraryFolder(), codes, word, {}).codes) {
      hits += code.results.size();
    }
  }
  state.counters["codes"] = static_cast<double>(codes.size());
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK_CAPTURE(BM_SearchEveryCode, frequent, "prazo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchEveryCode, missing, "xyzzyq")->Unit(benchmark::kMillisecond);

// Each code alone by SearchCode with the calls the reader's one-code search makes (a line
// count for its bar, a call per line), doing nothing in them: the core's share of that flow.
void BM_SearchEachCodeWithLineCalls(benchmark::State& state, const char* word) {
  if (!HasLibrary()) return state.SkipWithError("no bundled library");
  const std::vector<qv::datasets::CodeEntry> codes = qv::datasets::LoadCatalogueFromFolder(LibraryFolder());
  qv::datasets::CodeSearchCalls calls;
  int lines = 0;
  calls.ready = [&](int count) {
    lines += count;
    return true;
  };
  calls.progress = [](int line) { benchmark::DoNotOptimize(line); };
  for (auto _ : state) {
    lines = 0;
    for (const qv::datasets::CodeEntry& code : codes) {
      qv::datasets::DataSet dataSet;
      dataSet.indexIni = std::make_unique<qv::platform::IniFile>(
          qv::datasets::CodeFilePathInFolder(LibraryFolder(), code.baseName, ".idx"));
      benchmark::DoNotOptimize(qv::datasets::SearchCode(
          qv::datasets::CodeFilePathInFolder(LibraryFolder(), code.baseName, ".prc"), word, dataSet, calls));
    }
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK_CAPTURE(BM_SearchEachCodeWithLineCalls, frequent, "prazo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchEachCodeWithLineCalls, missing, "xyzzyq")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
