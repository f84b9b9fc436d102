// The finder of amendment notes on crafted text, at N and 4N bytes (256 KiB and 1 MiB): a linear
// road takes about four times as long at 4N, a quadratic one sixteen times. Each case is one
// line of a unit repeated:
//   notes     "(Vide Lei) ": every stretch a note
//   almost    "(Reda) ": each parenthesis closes and opens no note
//   nested    "((((…))))": one parenthesis as deep as the line
//   unclosed  "(Redação dada ": openings that never close
//   bare      "Vigência ": each a bare note after the one before
// Ranges looks for the notes in the line; Hide removes them from a document of that paragraph
// (counting a word in them), and Runs from one whose every character is a run of its own.
// Where a case grows by more than four at 4N, look at the allocator first: glibc gives the
// megabytes of the larger case back to the system after each pass and faults them in again
// (GLIBC_TUNABLES=glibc.malloc.trim_threshold=2000000000:glibc.malloc.mmap_threshold=2000000000
// keeps them and shows the road itself).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "amendment_notes.h"
#include "ansi.h"
#include "document.h"
#include "rich_text.h"

namespace {

namespace ds = qv::datasets;

std::string Repeat(std::string_view unit, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + unit.size());
  while (out.size() < bytes) out.append(unit);
  return out;
}

// The line of a case, `bytes` long or a unit longer.
std::string Line(std::string_view kind, std::size_t bytes) {
  if (kind == "nested") return std::string(bytes / 2, '(') + std::string(bytes / 2, ')');
  if (kind == "notes") return Repeat("(Vide Lei) ", bytes);
  if (kind == "almost") return Repeat("(Reda) ", bytes);
  if (kind == "unclosed") return Repeat("(Reda\xE7\xE3o dada ", bytes);
  return Repeat("Vig\xEAncia ", bytes);
}

void BM_Ranges(benchmark::State& state, const char* kind) {
  const std::string line = Line(kind, static_cast<std::size_t>(state.range(0)));
  std::size_t notes = 0;
  for (auto _ : state) {
    notes = ds::AmendmentNoteRanges(line).size();
    benchmark::DoNotOptimize(notes);
  }
  state.counters["notes"] = static_cast<double>(notes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

void RunHide(benchmark::State& state, const qv::platform::Document& document, std::size_t bytes) {
  qv::platform::RichText rich;
  int hidden = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rich.SetDocument(document);
    state.ResumeTiming();
    hidden = ds::HideAmendmentNotes(rich, "LEI");
    benchmark::DoNotOptimize(hidden);
  }
  state.counters["hidden"] = hidden;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_Hide(benchmark::State& state, const char* kind) {
  const std::string line = Line(kind, static_cast<std::size_t>(state.range(0)));
  qv::platform::RichText rich;
  rich.LoadPlainText(line);
  RunHide(state, rich.document(), line.size());
}

void BM_Runs(benchmark::State& state, const char* kind) {
  const std::string line = Line(kind, static_cast<std::size_t>(state.range(0)));
  qv::platform::Document document;
  qv::platform::Paragraph& paragraph = document.paragraphs.front();
  paragraph.runs.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    qv::platform::Run run;
    run.text =
        std::u16string(1, static_cast<char16_t>(qv::platform::CodePointFrom1252(static_cast<unsigned char>(line[i]))));
    run.format.styles.bold = i % 2 == 0;
    paragraph.runs.push_back(std::move(run));
  }
  RunHide(state, document, line.size());
}

constexpr std::int64_t kN = 256 << 10;

#define QV_NOTES_CASES(bench)                                                                          \
  BENCHMARK_CAPTURE(bench, notes, "notes")->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond);       \
  BENCHMARK_CAPTURE(bench, almost, "almost")->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond);     \
  BENCHMARK_CAPTURE(bench, nested, "nested")->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond);     \
  BENCHMARK_CAPTURE(bench, unclosed, "unclosed")->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(bench, bare, "bare")->Arg(kN)->Arg(4 * kN)->Unit(benchmark::kMillisecond)

QV_NOTES_CASES(BM_Ranges);
QV_NOTES_CASES(BM_Hide);
QV_NOTES_CASES(BM_Runs);

}  // namespace

BENCHMARK_MAIN();
