/*
 * Checks the word search over a data set's text. ScanForWord walks the split lines and treats each
 * line starting with "[" as the marker of a new topic. It resolves that marker's key against the
 * index's "indice" section, going back to shorter dash-separated forms until a non-empty title
 * appears. For each resolved topic with a hit, it records one entry, numbered from 1. It calls a
 * progress callback once per line and an entry callback as each entry is recorded. SearchCode adds
 * reading the file, upper-casing text and word, and asking `ready` with the line count before
 * scanning; the results ini file and SearchLibrary over the whole catalogue are also covered.
 */
#include "search.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ansi.h"
#include "files.h"
#include "lines.h"
#include "system.h"
#include "temp_dir.h"

namespace qv::datasets {
namespace {

using Lines = std::vector<std::string_view>;

// Appends `unit` `times` times, so Repeat("1-", 3) gives "1-1-1-" and a count of 0 gives an empty
// string; deep keys are built as Repeat("1-", n) + "1", which has n + 1 parts.
std::string Repeat(std::string_view unit, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out.append(unit);
  return out;
}

// A data set whose index holds `indexBody` in section "indice".
class SearchTest : public ::testing::Test {
 protected:
  // Writes the index file with its section header and CRLF line ends, then points the data set at
  // it; a later call replaces the previous IniFile, which the deep-key test relies on to switch
  // indexes case by case.
  void UseIndex(const std::string& indexBody) {
    const std::string path = dir_.Write("codigo.idx", "[indice]\r\n" + indexBody);
    dataSet_.indexIni = std::make_unique<platform::IniFile>(path);
  }

  // The text is copied into text_ before splitting because lines_ holds views into it; clearing
  // both recorders keeps each call's progress and entry records separate from the previous call's.
  SearchResults Scan(const std::string& text, std::string_view word) {
    text_ = text;
    lines_ = platform::SplitLines(text_);
    progress_.clear();
    calls_.clear();
    return ScanForWord(
        lines_, word, dataSet_, [this](int index) { progress_.push_back(index); },
        [this](const SearchEntry& e) { calls_.push_back(e); });
  }

  // Keeps keys in result order, so comparisons also check order and duplicated keys.
  static std::vector<std::string> Keys(const SearchResults& results) {
    std::vector<std::string> keys;
    for (const SearchEntry& e : results) keys.push_back(e.key);
    return keys;
  }

  test::TempDir dir_;
  DataSet dataSet_;
  std::string text_;
  Lines lines_;
  std::vector<int> progress_;
  std::vector<SearchEntry> calls_;
};

TEST_F(SearchTest, ResolutionTable) {
  // Key 3 is absent while 3-2 is present, and 2-3 has an empty title, so resolution has to stop at
  // the first non-empty title found by dropping trailing parts, not require every ancestor to
  // exist.
  UseIndex(
      "1=Primeiro\r\n"
      "2=Segundo\r\n"
      "2-3=\r\n"
      "4=Quarto\r\n"
      "4-1=Quarto um\r\n"
      "3-2=Tres dois\r\n");
  struct Case {
    const char* name;
    std::string text;
    std::string word;
    std::vector<std::string> keys;
    std::vector<std::string> titles;
  };
  // Worked cases: "[3-2-7-9" tries 3-2-7-9 and 3-2-7, both absent, then finds "Tres dois" under
  // 3-2; "[9-1" finds neither 9-1 nor 9, so that topic gives no entry.
  const Case cases[] = {
      {"three lines of one topic give one entry", "[1\nLEI A\nLEI B\nLEI C\n", "LEI", {"1"}, {"Primeiro"}},
      {"marker lines are never searched", "[1-2\nTEXTO\n[2\nOUTRO\n", "1-2", {}, {}},
      {"the same key twice gives two entries", "[1\nLEI\n[1\nLEI\n", "LEI", {"1", "1"}, {"Primeiro", "Primeiro"}},
      {"missing children resolve to their parent",
       "[4-1-1\nLEI\n[4-1-2\nLEI\n",
       "LEI",
       {"4-1", "4-1"},
       {"Quarto um", "Quarto um"}},
      {"a closing bracket is part of the key", "[2-3]\nLEI\n", "LEI", {"2"}, {"Segundo"}},
      {"an empty title counts as missing", "[2-3\nLEI\n", "LEI", {"2"}, {"Segundo"}},
      {"three levels up", "[3-2-7-9\nLEI\n", "LEI", {"3-2"}, {"Tres dois"}},
      {"before the first marker", "LEI\n[1\nLEI\n", "LEI", {"1"}, {"Primeiro"}},
      {"unresolvable topics take no number",
       "[9-1\nLEI\n[1\nLEI\n[8\nLEI\n[2\nLEI\n",
       "LEI",
       {"1", "2"},
       {"Primeiro", "Segundo"}},
      {"a phrase matches within one line only",
       "[1\nDIREITO\nCIVIL\n[2\nO DIREITO CIVIL BRASILEIRO\n",
       "DIREITO CIVIL",
       {"2"},
       {"Segundo"}},
      {"blanks are matched like any character", "[1\nDIREITO  CIVIL\n", "DIREITO CIVIL", {}, {}},
      {"a marker in mid-topic opens a new topic", "[1\nNADA\n[4\nLEI\n", "LEI", {"4"}, {"Quarto"}},
      {"inside longer words", "[1\nCASAMENTO\n", "CASA", {"1"}, {"Primeiro"}},
      {"an empty word matches nothing", "[1\nLEI\n", "", {}, {}},
      {"a word longer than any line", "[1\nLEI\n", "LEI LEI LEI", {}, {}},
      {"a line of blanks is searched", "[1\n   \n", " ", {"1"}, {"Primeiro"}},
      {"a \"[\" line gives the empty key", "[\nLEI\n[1\nLEI", "LEI", {"1"}, {"Primeiro"}},
      {"the hit flag stays set after an unresolvable match", "[7\nLEI\nLEI\n", "LEI", {}, {}},
      {"high bytes compare exactly", "[1\nA\xC7\xC3O\n[2\nACAO\n", "A\xC7\xC3O", {"1"}, {"Primeiro"}},
      {"last line without a line end", "[1\r\nX\r\n[2\r\nLEI", "LEI", {"2"}, {"Segundo"}},
      {"bare CR line ends", "[1\rX\r[4-1\rLEI\r", "LEI", {"4-1"}, {"Quarto um"}},
  };
  // Each case also checks that numbers run 1, 2, 3 with no gaps even where unresolvable topics
  // were skipped, and that the entry callback received the same entries in the same order as the
  // returned results.
  for (const Case& c : cases) {
    const SearchResults results = Scan(c.text, c.word);
    EXPECT_EQ(Keys(results), c.keys) << c.name;
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < results.size(); ++i) {
      titles.push_back(results[i].title);
      EXPECT_EQ(results[i].number, static_cast<int>(i) + 1) << c.name;
    }
    EXPECT_EQ(titles, c.titles) << c.name;
    ASSERT_EQ(calls_.size(), results.size()) << c.name;
    for (std::size_t i = 0; i < results.size(); ++i) {
      EXPECT_EQ(calls_[i].number, results[i].number) << c.name;
      EXPECT_EQ(calls_[i].key, results[i].key) << c.name;
      EXPECT_EQ(calls_[i].title, results[i].title) << c.name;
    }
  }
}

TEST_F(SearchTest, OneProgressCallPerLineInOrder) {
  UseIndex("1=Um\r\n");
  // The text splits into six lines, "[1", "", "LEI", "LEI", "", "[2"; every one gets a progress
  // call, including marker lines and lines after the last hit.
  Scan("[1\r\n\r\nLEI\r\nLEI\r\n\r\n[2\r\n", "LEI");
  EXPECT_EQ(progress_, (std::vector<int>{0, 1, 2, 3, 4, 5}));

  // An empty text splits into no lines and so gets no progress call, while "\n\n\n" gives three
  // empty lines: a final line end adds no extra line.
  EXPECT_TRUE(Scan("", "LEI").empty());
  EXPECT_TRUE(progress_.empty());

  EXPECT_TRUE(Scan("\n\n\n", "LEI").empty());
  EXPECT_EQ(progress_, (std::vector<int>{0, 1, 2}));
}

TEST_F(SearchTest, EntryCallComesWhenTheEntryIsRecorded) {
  UseIndex("1=Um\r\n2=Dois\r\n");
  text_ = "[1\nLEI\n[2\nLEI\n";
  lines_ = platform::SplitLines(text_);
  std::vector<std::string> events;
  ScanForWord(
      lines_, "LEI", dataSet_, [&](int index) { events.push_back("line " + std::to_string(index)); },
      [&](const SearchEntry& e) { events.push_back("entry " + e.key); });
  EXPECT_EQ(events, (std::vector<std::string>{"line 0", "line 1", "entry 1", "line 2", "line 3", "entry 2"}));
}

TEST_F(SearchTest, LinesHeldApartGiveTheSameResults) {
  UseIndex("1=Um\r\n2=Dois\r\n3=Tres\r\n");
  const std::string text = "[1\r\nLEI CIVIL\r\n[2\r\nA LE\r\nI B\r\n[3\r\nXLEI\r\n";
  std::vector<std::string> held;
  // Copying each line into its own string makes the lines non-contiguous, so any match that
  // reached past a line's end into the next line's bytes would make the two scans differ.
  for (std::string_view line : platform::SplitLines(text)) held.emplace_back(line);
  Lines apart(held.begin(), held.end());
  for (const char* word : {"LEI", "LE\r\nI", "E\r", "I B", "X"}) {
    const SearchResults together = Scan(text, word);
    // Both callbacks may be null when the caller wants only the results.
    const SearchResults separate = ScanForWord(apart, word, dataSet_, nullptr, nullptr);
    EXPECT_EQ(Keys(separate), Keys(together)) << word;
  }
  EXPECT_EQ(Keys(Scan(text, "LEI")), (std::vector<std::string>{"1", "3"}));
  EXPECT_TRUE(Scan(text, "LE\r\nI").empty());  // never across a line end
  EXPECT_TRUE(Scan(text, "\n").empty());
}

TEST_F(SearchTest, LinesHeldApartAgreeOnRandomTexts) {
  // Key "A" is in the index, so a random "[A" marker resolves as well as "[1", "[1-1" and "[2".
  UseIndex("1=Um\r\n1-1=Um um\r\n2=Dois\r\nA=Letra\r\n");
  std::mt19937 random(1214);
  const std::string alphabet = "[[AAB1-2 \r\n\n";
  const char* const words[] = {"A", "AB", "BA", "ABA", "A B", "1-1", "A\nB", "-", " "};
  for (int round = 0; round < 5'000; ++round) {
    // Texts of 0 to 59 bytes, mostly brackets, letters, digits, dashes and line ends, so markers,
    // empty lines and mixed CR/LF ends appear often.
    std::string text(random() % 60, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    std::vector<std::string> held;
    for (std::string_view line : platform::SplitLines(text)) held.emplace_back(line);
    const Lines apart(held.begin(), held.end());
    for (const char* word : words) {
      const SearchResults separate = ScanForWord(apart, word, dataSet_, nullptr, nullptr);
      ASSERT_EQ(Keys(Scan(text, word)), Keys(separate)) << text << " / " << word;
    }
  }
}

TEST_F(SearchTest, RepetitiveWordsEnd) {
  UseIndex("1=Um\r\n");
  const std::string text = "[1\r\n" + std::string(1'000'000, 'A') + "\r\n";
  // A word of 400,000 "A"s plus "B" nearly matches at every position of a million-"A" line; the
  // test expects the scan to finish and find nothing, and the same word without the "B" to be
  // found.
  EXPECT_TRUE(Scan(text, std::string(400'000, 'A') + "B").empty());
  EXPECT_EQ(Keys(Scan(text, std::string(400'000, 'A'))), std::vector<std::string>{"1"});
}

// No UseIndex call leaves indexIni unset, so no marker resolves and a hit gives no entry.
TEST_F(SearchTest, WithoutIndexNothingResolves) { EXPECT_TRUE(Scan("[1\nLEI\n", "LEI").empty()); }

TEST_F(SearchTest, AMarkerKeyOfAnyLengthResolvesExactlyUpToTheDeepestKeyOfTheIndex) {
  // The index may hold keys deeper than the lists can show: a marker of such a key is its own.
  const std::string deep31 = Repeat("1-", 30) + "1";
  // deep31 has 31 dash-separated parts and deep32 has 32.
  const std::string deep32 = Repeat("1-", 31) + "1";
  struct Case {
    std::string index;
    std::string key;
    std::string expected;
  };
  // held32 lists both deep keys, held31 only the 31-part one, so the same marker resolves to
  // different depths depending on the index.
  const std::string held32 = "1=Um\r\n" + deep31 + "=Fundo\r\n" + deep32 + "=Fundo demais\r\n";
  const std::string held31 = "1=Um\r\n" + deep31 + "=Fundo\r\n";
  // Worked cases: "1" followed by a million dashes has only empty parts after the first and ends
  // at "1"; a 500,001-part chain of ones ends at the deepest listed form, deep32 or deep31;
  // "2-1-1..." finds no form at all because "2" is absent.
  const Case cases[] = {
      {held32, "1" + std::string(1'000'000, '-'), "1"},  // one marker line of a million dashes
      {held32, Repeat("1-", 500'000) + "1", deep32},
      {held32, deep31, deep31},
      {held32, deep32, deep32},
      {held32, deep32 + "-1", deep32},
      {held32, "2" + Repeat("-1", 100'000), ""},
      {held31, deep32, deep31},
      {held31, Repeat("1-", 500'000) + "1", deep31},
      {"1=Um\r\n" + Repeat("1-", 199) + "1=Bem fundo\r\n", Repeat("1-", 250) + "1", Repeat("1-", 199) + "1"},
  };
  for (const Case& c : cases) {
    UseIndex(c.index);
    // The marker is followed by one hit line, so the only possible entry is the marker's resolved
    // key, and an empty expected key means no entry.
    const SearchResults results = Scan("[" + c.key + "\r\nLEI\r\n", "LEI");
    EXPECT_EQ(Keys(results), c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected})
        << c.key.substr(0, 40);
  }
}

// The key resolution is exact: folded as the index's lookups fold names, it finds what looking
// up each shorter form in turn finds, on keys drawn at random.
TEST_F(SearchTest, KeyResolutionFindsWhatLookingUpEachFormFinds) {
  // The index mixes spaced keys, high bytes, an empty title under 1-1, and keys of 34 and 35
  // parts, so random keys meet both the folding of names and the deep listed keys.
  UseIndex("1=Um\r\n1-2=Dois\r\n 1-2-3 =Tr\xEAs\r\n1-A=Letra\r\n\xE9-1=Acento\r\n1-2-3-4-5=Cinco\r\n1-1=\r\n" +
           Repeat("1-", 33) + "2=Fundo\r\n " + Repeat("1-", 34) + "A =Letra funda\r\n");
  const KeyResolver resolver(dataSet_);
  std::mt19937 random(7);
  const std::string alphabet = "123-45 a\xE9\xC9\t-";
  for (int round = 0; round < 3000; ++round) {
    std::string key;
    const int length = 1 + static_cast<int>(random() % 14);
    for (int i = 0; i < length; ++i) key += alphabet[random() % alphabet.size()];
    // A third of the keys start under 1-2 and another third under 33 levels of "1-", so the random
    // tails often sit below keys that exist.
    if (round % 3 == 0) key = "1-2-" + key;
    if (round % 3 == 1) key = Repeat("1-", 33) + key;  // deep enough to go through the listed keys
    std::string expected;
    std::string expectedTitle;
    // The reference lookup asks TopicTitle for the whole key, then cuts at the last dash, and
    // stops when a title is non-empty, no dash is left, or the dash is the first byte, so a form
    // never becomes empty.
    for (std::string_view form = key;;) {
      expectedTitle = TopicTitle(dataSet_, form);
      if (!expectedTitle.empty()) {
        expected = std::string(form);
        break;
      }
      const std::size_t dash = form.rfind('-');
      if (dash == std::string_view::npos || dash == 0) break;
      form = form.substr(0, dash);
    }
    std::string title;
    // Resolve gives the length of the resolved prefix of the key, or npos when no form has a
    // title; the title is compared only when a prefix was found.
    const std::size_t length2 = resolver.Resolve(key, title);
    EXPECT_EQ(length2 == std::string_view::npos ? std::string() : key.substr(0, length2), expected) << key;
    EXPECT_EQ(title, length2 == std::string_view::npos ? title : expectedTitle) << key;
  }
}

// The search road both the reader and quorvela-dados take, from the file on.
class CodeSearchTest : public SearchTest {
 protected:
  // Searches codigo.prc in the test folder with the fixture's data set; an empty calls struct
  // means no ready or progress callback.
  CodeSearch Search(std::string_view word, CodeSearchCalls calls = {}) {
    return SearchCode(dir_.Path() + "codigo.prc", word, dataSet_, calls);
  }
};

TEST_F(CodeSearchTest, GivesWhatTheScanGivesOverTheUpperCasedLines) {
  UseIndex("1=Um\r\n2=Dois\r\n3=Tr\xEAs\r\n");
  // Control bytes are part of the text: the word is matched byte for byte.
  const std::string text = "antes lei\r\n[1\r\nLE\x01I\r\n[2\nle\ti\n\n[3\ra\xE7\xE3o e lei\r\r\nfim\x0B\r\n[1\r\nLEI";
  dir_.Write("codigo.prc", text);
  for (const std::string word : {"lei", "LE\x01I", "le\ti", "A\xC7\xC3O", "fim\x0B", "\r", ""}) {
    int lineCount = -1;
    std::vector<int> progress;
    CodeSearchCalls calls;
    calls.ready = [&](int lines) {
      lineCount = lines;
      return true;
    };
    calls.progress = [&](int line) { progress.push_back(line); };
    const CodeSearch search = Search(word, calls);
    // ready returns true, so every word must reach a full scan; an empty word is scanned too and
    // gives no results.
    ASSERT_EQ(search.end, CodeSearchEnd::kScanned);
    const SearchResults scanned = Scan(platform::UpperCase1252(text), platform::UpperCase1252(word));
    EXPECT_EQ(Keys(search.results), Keys(scanned)) << word;
    EXPECT_EQ(progress, progress_) << word;
    // ready receives the number of split lines before any progress call.
    EXPECT_EQ(lineCount, static_cast<int>(lines_.size()));
  }
  // "antes lei" comes before any marker and so gives no entry, the two control-byte lines miss
  // "LEI", and the hits are in topic 3 and then the second "[1", giving "3" then "1".
  EXPECT_EQ(Keys(Search("lei").results), (std::vector<std::string>{"3", "1"}));
  EXPECT_EQ(Keys(Search("le\x01i").results), (std::vector<std::string>{"1"}));
}

TEST_F(CodeSearchTest, ASearchTextThatCannotBeReadIsReportedAndNothingIsScanned) {
  UseIndex("1=Um\r\n");
  bool ready = false;
  CodeSearchCalls calls;
  calls.ready = [&](int) { return ready = true; };
  // Both a missing file and a folder under the file's name end as kUnreadable before ready is ever
  // called.
  EXPECT_EQ(Search("LEI", calls).end, CodeSearchEnd::kUnreadable);  // missing
  dir_.Write("codigo.prc/x", "");
  EXPECT_EQ(Search("LEI", calls).end, CodeSearchEnd::kUnreadable);  // a folder
  EXPECT_FALSE(ready);

  // Past its cap the text is refused, not cut: a cut text would hide hits.
  std::filesystem::remove_all(dir_.Path() + "codigo.prc");
  std::string text = "[1\r\nLEI\r\n";
  // Padding with "x" makes the last line one long run past the hit, so the file is exactly one
  // byte over the cap.
  text.resize(platform::kMaxTextFileBytes + 1, 'x');
  dir_.Write("codigo.prc", text);
  EXPECT_EQ(Search("LEI", calls).end, CodeSearchEnd::kUnreadable);
  EXPECT_FALSE(ready);
  text.resize(platform::kMaxTextFileBytes);
  dir_.Write("codigo.prc", text);
  // At exactly kMaxTextFileBytes the file is accepted, ready is called, and the hit on the second
  // line is found.
  EXPECT_EQ(Keys(Search("LEI", calls).results), std::vector<std::string>{"1"});
  EXPECT_TRUE(ready);
}

TEST_F(CodeSearchTest, ASparseSearchTextIsReadUpToItsFirstZeroByte) {
  UseIndex("1=Um\r\n");
  const std::string path = dir_.Write("codigo.prc", "[1\r\nLEI\r\n");
  std::error_code ec;
  // Extends the file to 64 GiB of zero bytes after the text; where the file system refuses, the
  // test is skipped rather than failed.
  std::filesystem::resize_file(path, std::uintmax_t{64} << 30, ec);
  if (ec) GTEST_SKIP() << "no sparse files here: " << ec.message();
  EXPECT_EQ(Keys(Search("lei").results), std::vector<std::string>{"1"});
}

TEST_F(CodeSearchTest, APipeInPlaceOfTheSearchTextIsUnreadableWithoutWaiting) {
  // A pipe swapped in after the catalogue tested the file would hold a blocking open for ever.
  QV_SKIP_WITHOUT(kFifo);
  const std::string pipe = dir_.Path() + "codigo.prc";
  ASSERT_TRUE(test::MakeFifo(pipe));
  // The search runs in a child process so a hang cannot stall the test run; the child exits with 0
  // only when the pipe was reported as kUnreadable.
  EXPECT_EXIT(
      {
        test::EndAfter(10);
        std::_Exit(Search("LEI").end == CodeSearchEnd::kUnreadable ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(CodeSearchTest, ReadyCanStopTheSearchBeforeTheScan) {
  UseIndex("1=Um\r\n");
  dir_.Write("codigo.prc", "[1\r\nLEI\r\n\r\n");
  int lineCount = -1;
  bool progressed = false;
  CodeSearchCalls calls;
  // Returning false from ready stops the search after the lines are counted: "[1\r\nLEI\r\n\r\n"
  // splits into 3 lines, yet no line is scanned or reported as progress.
  calls.ready = [&](int lines) {
    lineCount = lines;
    return false;
  };
  calls.progress = [&](int) { progressed = true; };
  const CodeSearch search = Search("LEI", calls);
  EXPECT_EQ(search.end, CodeSearchEnd::kStopped);
  EXPECT_TRUE(search.results.empty());
  EXPECT_EQ(lineCount, 3);
  EXPECT_FALSE(progressed);
}

TEST_F(SearchTest, ResultsFileRoundTrip) {
  const std::string path = dir_.Path() + "~temp.ini";
  // Resetting gives a handle on the results file without creating it; reading an entry that was
  // never written gives an empty string.
  std::unique_ptr<platform::IniFile> results = ResetResultsFile(path);
  ASSERT_NE(results, nullptr);
  EXPECT_FALSE(dir_.Exists("~temp.ini"));  // opening creates nothing
  EXPECT_EQ(ReadResultEntry(*results, 1), "");

  EXPECT_TRUE(WriteResultEntry(*results, 1, "3-2"));
  EXPECT_TRUE(WriteResultEntry(*results, 2, "4-1"));
  // Entry numbers need not be consecutive: 10 is written without 3 to 9, and 3 still reads as
  // empty.
  EXPECT_TRUE(WriteResultEntry(*results, 10, "7"));
  EXPECT_EQ(ReadResultEntry(*results, 1), "3-2");
  EXPECT_EQ(ReadResultEntry(*results, 2), "4-1");
  EXPECT_EQ(ReadResultEntry(*results, 10), "7");
  EXPECT_EQ(ReadResultEntry(*results, 3), "");

  // What another reader sees: the file itself holds the entries.
  const platform::IniFile other(path);
  // Entries are stored under the section "INDICE", one line of number=key each, as the raw "10=7"
  // shows.
  EXPECT_EQ(other.ReadString("INDICE", "2"), "4-1");
  EXPECT_NE(dir_.Read("~temp.ini").find("10=7"), std::string::npos);
}

TEST_F(SearchTest, ResetDeletesOldResults) {
  // The old file holds entries 1 and 2; reset deletes it, so after writing only entry 1 the old
  // entry 2 is gone and no "9" remains.
  const std::string path = dir_.Write("~temp.ini", "[indice]\r\n1=9\r\n2=8\r\n");
  std::unique_ptr<platform::IniFile> results = ResetResultsFile(path);
  ASSERT_NE(results, nullptr);
  EXPECT_FALSE(dir_.Exists("~temp.ini"));
  EXPECT_EQ(ReadResultEntry(*results, 1), "");
  EXPECT_TRUE(WriteResultEntry(*results, 1, "5"));
  EXPECT_EQ(ReadResultEntry(*results, 2), "");
  EXPECT_EQ(dir_.Read("~temp.ini").find("9"), std::string::npos);
}

TEST_F(SearchTest, ResetFailsWhenTheFileCannotBeDeleted) {
  // A folder under the results file's name cannot be deleted as a file.
  dir_.Write("~temp.ini/dentro", "x");
  EXPECT_EQ(ResetResultsFile(dir_.Path() + "~temp.ini"), nullptr);
}

TEST_F(SearchTest, WriteFailureIsReported) {
  // The folder of the file does not exist: reset still gives a handle because there is nothing to
  // delete, but writing fails and nothing can be read back.
  std::unique_ptr<platform::IniFile> results = ResetResultsFile(dir_.Path() + "sem-pasta/~temp.ini");
  ASSERT_NE(results, nullptr);
  EXPECT_FALSE(WriteResultEntry(*results, 1, "1"));
  EXPECT_EQ(ReadResultEntry(*results, 1), "");
}

// The search over every code answers what SearchCode answers on each, code by code, and stops
// at the code after a cancel.
TEST(SearchLibraryTest, EveryCodeInCatalogueOrderAndCancel) {
  // The fixture folder holds two codes, so every code callback must report a count of 2 and the
  // codes 0 then 1, whether or not a code has hits.
  const std::string folder = std::string(QV_FIXTURES_DIR) + "/dados/";
  const std::vector<CodeEntry> codes = LoadCatalogueFromFolder(folder);
  ASSERT_EQ(codes.size(), 2u);
  for (const char* word : {"a", "art", "xyzzyq"}) {
    std::vector<int> announced;
    LibrarySearchCalls calls;
    calls.code = [&](int code, int count) {
      EXPECT_EQ(count, 2);
      announced.push_back(code);
    };
    const LibrarySearch found = SearchLibrary(folder, codes, word, calls);
    EXPECT_FALSE(found.cancelled);
    EXPECT_EQ(announced, (std::vector<int>{0, 1}));
    std::vector<CodeHits> each;
    // The expected value is built code by code with SearchCode; only codes with hits are kept, and
    // numbers restart at 1 within each code.
    for (int i = 0; i < 2; ++i) {
      DataSet dataSet = OpenDataSetFromFolder(folder, codes[i].baseName);
      SearchResults results =
          SearchCode(CodeFilePathInFolder(folder, codes[i].baseName, ".prc"), word, dataSet, {}).results;
      if (!results.empty()) each.push_back(CodeHits{i, std::move(results)});
    }
    ASSERT_EQ(found.codes.size(), each.size()) << word;
    for (std::size_t k = 0; k < each.size(); ++k) {
      EXPECT_EQ(found.codes[k].code, each[k].code);
      ASSERT_EQ(found.codes[k].results.size(), each[k].results.size());
      for (std::size_t r = 0; r < each[k].results.size(); ++r) {
        EXPECT_EQ(found.codes[k].results[r].key, each[k].results[r].key);
        EXPECT_EQ(found.codes[k].results[r].title, each[k].results[r].title);
        EXPECT_EQ(found.codes[k].results[r].number, static_cast<int>(r) + 1);
      }
    }
  }
  // The first codeDone sets the cancel flag, so the search stops before the second code and
  // reports itself cancelled after exactly one code.
  std::atomic<bool> cancel = false;
  LibrarySearchCalls calls;
  calls.cancel = &cancel;
  int searched = 0;
  calls.codeDone = [&](int, const SearchResults&) {
    ++searched;
    cancel = true;
  };
  const LibrarySearch stopped = SearchLibrary(folder, codes, "a", calls);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_EQ(searched, 1);
}

}  // namespace
}  // namespace qv::datasets
