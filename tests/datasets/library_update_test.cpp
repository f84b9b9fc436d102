/*
 * Tests adding a law from its web page and updating the codes of a folder, with every fetch
 * answered by a fake site that serves canned answers and records each request. The fixture adds
 * one law in SetUp and moves the day on; each test then runs AddLaw or UpdateCodes and compares
 * whole-folder snapshots, catalogue names, source records and verifier findings. Failing answers
 * must leave the folder byte for byte as it was. Interrupted changes leave a journal that
 * RecoverFolder must finish or undo. On POSIX, forked children stopped at each step and a reader
 * thread racing the writer check that a reader only ever sees the whole old code or the whole new
 * one.
 */
#include "library_update.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "catalogue.h"
#include "dataset.h"
#include "law_source.h"
#include "search.h"
#include "verify.h"
#include "files.h"
#include "os.h"
#include "temp_dir.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace qv::datasets {
namespace {

// The one law the fixture adds; its file stem l99999 becomes the base name that the tests look up.
constexpr const char* kAddress = "https://www.planalto.gov.br/ccivil_03/leis/l99999.htm";

// A law page of the site's plain form: `count` articles, with the changes asked for.
struct PageShape {
  // With the defaults the page has articles 1 to 20 and none of the changes below, which is the
  // text SetUp adds.
  int count = 20;
  bool added = false;    // Art. 21 appears
  bool changed = false;  // Art. 5 reworded
  bool revoked = false;  // Art. 7 is only a revocation note
  bool noted = false;    // Art. 9 with an amendment note, its text the same
  std::string years;     // Art. 3 ends "Pena - reclusão, de <years> a vinte anos", without a stop
  // The first paragraph of the page; a title of another law makes an update keep the code and give
  // the "outra lei" reason.
  std::string title = "LEI Nº 99.999, DE 1º DE JANEIRO DE 2020.";
};

std::string Page(const PageShape& shape) {
  std::string page = "<html><head><meta charset=\"utf-8\"></head><body><p>" + shape.title +
                     "</p><p>Dispõe sobre testes.</p><p>CAPÍTULO I</p><p>DAS COISAS</p>\n";
  // added lengthens the loop by one, so a count of 20 also writes Art. 21.
  const int count = shape.count + (shape.added ? 1 : 0);
  for (int i = 1; i <= count; ++i) {
    // Ordinal label below ten and a full stop from ten on, as in "Art. 9º " and "Art. 10. ".
    const std::string label = "Art. " + std::to_string(i) + (i < 10 ? "º " : ". ");
    if (shape.revoked && i == 7) {
      page += "<p>" + label + "(Revogado pela Lei nº 15.001, de 2026)</p>\n";
    } else if (shape.changed && i == 5) {
      page += "<p>" + label + "Texto novo do artigo 5, dado pela Lei nº 15.001, de 2026.</p>\n";
    } else if (shape.noted && i == 9) {
      page += "<p>" + label + "Texto do artigo 9. (Redação dada pela Lei nº 15.001, de 2026)</p>\n";
    } else {
      page += "<p>" + label + "Texto do artigo " + std::to_string(i) + ".</p>\n";
    }
    // These lines follow Art. 3's paragraph; the penalty line has no final stop and a heading-like
    // line comes after it, and the tests expect that line to count as article 3's text.
    if (!shape.years.empty() && i == 3) {
      page += "<p>Pena - reclusão, de " + shape.years + " a vinte anos</p>\n<p>Induzimento ao teste</p>\n";
    }
  }
  return page + "<p>Brasília, 1º de janeiro de 2020.</p></body></html>\n";
}

// A server stand-in: answers every request with the next canned answer and keeps what it was asked.
struct FakeSite {
  // Answers are consumed front first; requests are appended in the order they were made.
  std::vector<FetchResult> answers;
  std::vector<FetchRequest> asked;
  FetchFunction Function() {
    // The lambda captures this, so the FakeSite must outlive every use of the returned function;
    // the fixture keeps both as members.
    return [this](const FetchRequest& request, const std::atomic<bool>*) {
      asked.push_back(request);
      // With no answers queued, a default FetchResult is returned.
      if (answers.empty()) return FetchResult{};
      FetchResult answer = answers.front();
      // The last answer is never removed, so it is served again to every later request; one queued
      // answer serves every code of a run.
      if (answers.size() > 1) answers.erase(answers.begin());
      return answer;
    };
  }
};

// A 200 answer carrying both validators; AddLaw stores them in the source record, and the next
// update sends them back in its request.
FetchResult Ok(std::string body, std::string etag = "\"v1\"") {
  FetchResult result;
  result.status = FetchStatus::kOk;
  result.httpStatus = 200;
  result.body = std::move(body);
  result.etag = std::move(etag);
  result.lastModified = "Tue, 15 Sep 2026 10:00:00 GMT";
  return result;
}

// A failed fetch with no body, only the status, the HTTP code and a message.
FetchResult Failed(FetchStatus status, long httpStatus, std::string message) {
  FetchResult result;
  result.status = status;
  result.httpStatus = httpStatus;
  result.message = std::move(message);
  return result;
}

using Snapshot = std::map<std::string, std::string>;

// Every file of the folder but the locks, by name; a folder shows as "<pasta>".
Snapshot Take(const std::string& folder) {
  Snapshot files;
  for (const std::string& name : platform::os::FolderNames(folder)) {
    // Lock files are skipped so that snapshot comparisons do not depend on lock files that runs
    // create.
    if (name == kUpdateLockFile || name == kSwapLockFile) continue;
    // A folder is recorded only as a marker, so a leftover staging folder or a folder standing
    // under a file's name still shows as a difference.
    if (platform::os::KindOf(folder + name) == platform::os::EntryKind::kFolder) {
      files[name] = "<pasta>";
      continue;
    }
    // Reads at most 1 << 26 bytes, that is 64 MiB, of each file.
    files[name] = platform::ReadFileHead(folder + name, 1u << 26).bytes;
  }
  return files;
}

void CopyFolder(const std::string& from, const std::string& to) {
  // Makes a twin of a folder holding only files; an update run on the twin gives the expected
  // "after" snapshot without touching the original.
  for (const auto& [name, bytes] : Take(from)) ASSERT_TRUE(platform::WriteFileAtomically(to + name, bytes));
}

int Problems(const std::string& folder) {
  // Only findings of kind kProblem are counted; each one is also reported as a test failure with
  // its file and place.
  int problems = 0;
  for (const Finding& finding : VerifyFolder(folder)) {
    if (finding.kind == Finding::Kind::kProblem) {
      ADD_FAILURE() << finding.file << ": " << finding.place << ": " << finding.text;
      ++problems;
    }
  }
  return problems;
}

// What a reader takes of a code: its index's lines, header and data text.
std::string Whole(const DataSet& dataSet) {
  std::string whole;
  // With no index ini, the index part stays empty and only the header and data text are compared.
  if (dataSet.indexIni) {
    for (const platform::IniFile::Entry& entry : dataSet.indexIni->Entries(IndexFile::kSection).entries) {
      whole += entry.key + "=" + entry.value + "\n";
    }
  }
  // The \x01 separators keep header and data text from running together, so moving text between
  // them still changes the result.
  return whole + "\x01" + dataSet.headerText + "\x01" + dataSet.dataText;
}

// The keys a word search of the data set finds, or "<trocado>" when its files were replaced.
std::string Hits(const DataSet& dataSet, const std::string& word) {
  const CodeSearch search =
      SearchCode(CodeFilePathInFolder(dataSet.folder, dataSet.baseName, ".prc"), word, dataSet, {});
  // kReplaced means the files were swapped under the search; Read accepts it for either version.
  if (search.end == CodeSearchEnd::kReplaced) return "<trocado>";
  // Any end other than a full scan is reported as unreadable, so it can never match a stored
  // result.
  if (search.end != CodeSearchEnd::kScanned) return "<ilegível>";
  std::string keys;
  for (const SearchEntry& entry : search.results) keys += entry.key + ";";
  return keys;
}

// A reader's view of one code: which of the two versions it saw whole, and its search.
struct ReaderCheck {
  // Taken beforehand from the original folder and from a twin that was updated, with the word
  // "NOVO", which only the changed Art. 5 adds.
  std::string oldWhole, newWhole, oldHits, newHits;

  // "old", "new", or what went wrong.
  std::string Read(const std::string& folder, const std::string& base) const {
    // The data set is opened and then searched, so the two can meet different versions; the whole
    // text decides which version was seen, and the hits must agree with it.
    const DataSet dataSet = OpenDataSetFromFolder(folder, base);
    const std::string whole = Whole(dataSet);
    const std::string hits = Hits(dataSet, "NOVO");
    if (whole == oldWhole && (hits == oldHits || hits == "<trocado>")) return "old";
    if (whole == newWhole && (hits == newHits || hits == "<trocado>")) return "new";
    // Text matching neither version means the reader got files from both codes.
    if (whole != oldWhole && whole != newWhole) return "a mix of the two codes";
    // Here the text matched one version while the search found the other's keys.
    return "a search of the other code's text: " + hits;
  }
};

class LibraryUpdate : public testing::Test {
 protected:
  void SetUp() override {
    // One answer with the default page, so SetUp adds the plain 20-article law dated with the
    // first day.
    site.answers = {Ok(Page({}))};
    options.today = "01/12/2026";
    options.pauseMilliseconds = 0;
    options.fetch = site.Function();
    const AddResult added = AddLaw(folder(), AddRequest{kAddress, "", ""}, options);
    ASSERT_EQ(added.error, "");
    // Requests made by SetUp are cleared, so each test counts only its own.
    site.asked.clear();
    // A later day, so that an update shows up as a new date in the catalogue name and in the
    // record.
    options.today = "14/12/2026";
  }
  const std::string& folder() const { return dir.Path(); }
  // Catalogue entry 1 is the law added in SetUp.
  std::string CatalogueName() const { return CatalogueFile(CatalogueFile::PathIn(folder())).Read(1).name; }
  UpdateRun Update(FetchResult answer) {
    // The single answer is served to every request of the run; the empty list asks UpdateCodes for
    // the folder's codes.
    site.answers = {std::move(answer)};
    return UpdateCodes(folder(), {}, options);
  }

  test::TempDir dir;
  FakeSite site;
  UpdateOptions options;
};

TEST_F(LibraryUpdate, AddBuildsTheCodeAndRecordsItsSource) {
  EXPECT_EQ(CatalogueName(), "Lei n\xBA 99.999, de 1\xBA de janeiro de 2020 \x97 texto de 01/12/2026");
  EXPECT_EQ(CatalogueFile(CatalogueFile::PathIn(folder())).Read(1).base, "l99999");
  // An empty answer means no file of the code is missing.
  EXPECT_EQ(MissingCodeFile(folder(), "l99999"), "");
  std::string problem;
  const std::optional<LawSource> record = ReadLawSource(folder() + "l99999.fonte", &problem);
  ASSERT_TRUE(record) << problem;
  EXPECT_EQ(record->address, kAddress);
  EXPECT_EQ(record->day, "01/12/2026");
  EXPECT_EQ(record->etag, "\"v1\"");
  // The hash recorded is that of the exact page served.
  EXPECT_EQ(record->pageHash, PageHash(Page({})));
  EXPECT_TRUE(platform::FileExists(folder() + "l99999.md"));
  EXPECT_FALSE(platform::os::EntryExists(folder() + std::string(kUpdateStagingFolder)));
  // Any finding at all fails here, not only problems.
  for (const Finding& finding : VerifyFolder(folder())) ADD_FAILURE() << finding.file << ": " << finding.text;
}

TEST_F(LibraryUpdate, AddRefusesWithoutWritingAnything) {
  struct Case {
    const char* name;
    AddRequest request;
    FetchResult answer;
    const char* error;
  };
  // The first case repeats SetUp's request, so the base name clashes; the others change the
  // request's second field so that the clash is not what refuses them.
  const Case cases[] = {
      {"base in use", {kAddress, "", ""}, Ok(Page({})), "o nome-base l99999 já está em uso nesta pasta"},
      {"no article",
       {kAddress, "outra", ""},
       Ok("<html><body><p>Página não encontrada</p></body></html>"),
       "a página não tem lei"},
      {"not found",
       {kAddress, "outra", ""},
       Failed(FetchStatus::kHttpStatus, 404, "a página respondeu 404"),
       "a página respondeu 404"},
  };
  // One snapshot serves every case: each refusal must leave the folder exactly as SetUp left it.
  const Snapshot before = Take(folder());
  for (const Case& c : cases) {
    site.answers = {c.answer};
    const AddResult result = AddLaw(folder(), c.request, options);
    // Compared as a prefix, since the error may carry further detail after it.
    EXPECT_TRUE(result.error.starts_with(c.error)) << c.name << ": " << result.error;
    EXPECT_EQ(Take(folder()), before) << c.name;
  }
}

TEST_F(LibraryUpdate, AddRefusesAFullCatalogue) {
  test::TempDir full;
  std::string catalogue = "[codigos]\r\n";
  // A hand-written catalogue with CRLF lines and a nomeN/arquivoN pair for each slot up to
  // kMaxCodes, so no slot is left.
  for (int n = 1; n <= kMaxCodes; ++n) {
    catalogue += "nome" + std::to_string(n) + "=C" + std::to_string(n) + "\r\narquivo" + std::to_string(n) + "=c" +
                 std::to_string(n) + "\r\n";
  }
  full.Write("Codigos.ini", catalogue);
  const Snapshot before = Take(full.Path());
  site.answers = {Ok(Page({}))};
  const AddResult result = AddLaw(full.Path(), AddRequest{kAddress, "", ""}, options);
  EXPECT_EQ(result.error, "o catálogo já tem 30 códigos, o máximo que o leitor lista");
  // The full catalogue is refused before anything is fetched.
  EXPECT_TRUE(site.asked.empty());
  EXPECT_EQ(Take(full.Path()), before);
}

TEST_F(LibraryUpdate, NotModifiedMovesOnlyTheDay) {
  const Snapshot before = Take(folder());
  FetchResult notModified;
  notModified.status = FetchStatus::kNotModified;
  notModified.httpStatus = 304;
  // A 304 answer has no body; only the day may move.
  const UpdateRun run = Update(notModified);
  ASSERT_EQ(run.error, "");
  ASSERT_EQ(run.codes.size(), 1u);
  EXPECT_EQ(UpdateLine(run.codes[0]), "l99999: sem mudanças");
  EXPECT_FALSE(run.AnyKept());
  ASSERT_EQ(site.asked.size(), 1u);
  // The conditional request carries the validators stored from SetUp's answer.
  EXPECT_EQ(site.asked[0].etag, "\"v1\"");
  EXPECT_EQ(site.asked[0].lastModified, "Tue, 15 Sep 2026 10:00:00 GMT");
  EXPECT_TRUE(site.asked[0].userAgent.starts_with("Quorvela/"));
  EXPECT_EQ(CatalogueName(), "Lei n\xBA 99.999, de 1\xBA de janeiro de 2020 \x97 texto de 14/12/2026");
  EXPECT_EQ(ReadLawSource(folder() + "l99999.fonte")->day, "14/12/2026");
  const Snapshot after = Take(folder());
  // The code's data files and its markdown must be byte for byte unchanged.
  for (const char* name : {"l99999.idx", "l99999.hdr", "l99999.dat", "l99999.prc", "l99999.md"}) {
    EXPECT_EQ(after.at(name), before.at(name)) << name;
  }
}

TEST_F(LibraryUpdate, MirrorAsksTheSamePathElsewhereAndKeepsTheOfficialAddress) {
  // The request goes to the mirror root followed by the official address's path, while the record
  // keeps the official address.
  options.mirrorRoot = "http://127.0.0.1:8080";
  Update(Ok(Page({})));
  ASSERT_EQ(site.asked.size(), 1u);
  EXPECT_EQ(site.asked[0].url, "http://127.0.0.1:8080/ccivil_03/leis/l99999.htm");
  EXPECT_EQ(ReadLawSource(folder() + "l99999.fonte")->address, kAddress);
}

TEST_F(LibraryUpdate, ARealChangeReplacesTheCodeAndKeepsItsChanges) {
  PageShape shape;
  // Art. 21 added, Art. 5 reworded and Art. 7 revoked give one change of each kind.
  shape.added = shape.changed = shape.revoked = true;
  const UpdateRun run = Update(Ok(Page(shape), "\"v2\""));
  ASSERT_EQ(run.codes.size(), 1u);
  EXPECT_EQ(UpdateLine(run.codes[0]), "l99999: atualizado (texto de 14/12/2026): 1 incluído, 1 alterado, 1 revogado");
  EXPECT_EQ(CatalogueName(), "Lei n\xBA 99.999, de 1\xBA de janeiro de 2020 \x97 texto de 14/12/2026");
  // Log lines are tab-separated, day first, then kind, then article, ended by CRLF.
  const std::string log = platform::ReadFileHead(folder() + "l99999.mudancas", 1u << 20).bytes;
  EXPECT_NE(log.find("14/12/2026\tinclu\xED"
                     "do\t"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\tArt. 21\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("14/12/2026\trevogado\t"), std::string::npos) << log;
  EXPECT_EQ(ReadLawSource(folder() + "l99999.fonte")->etag, "\"v2\"");
  EXPECT_NE(platform::ReadFileHead(folder() + "l99999.dat", 1u << 20).bytes.find("Texto novo do artigo 5"),
            std::string::npos);
  EXPECT_EQ(Problems(folder()), 0);
  EXPECT_FALSE(platform::os::EntryExists(folder() + std::string(kUpdateStagingFolder)));

  // The same page again imports to the same text.
  const UpdateRun again = Update(Ok(Page(shape), "\"v3\""));
  EXPECT_EQ(UpdateLine(again.codes.at(0)), "l99999: sem mudanças");
}

// The last line of an article without a stop is its text, not the next article's heading.
TEST_F(LibraryUpdate, AChangeInAnArticlesLastLineWithoutAStopIsAChange) {
  PageShape shape;
  // The first run changes article 3 from the default page's wording; the second, on a later day,
  // changes only the number word, and each must count as one alteration.
  shape.years = "seis";
  ASSERT_EQ(UpdateLine(Update(Ok(Page(shape), "\"v2\"")).codes.at(0)),
            "l99999: atualizado (texto de 14/12/2026): 1 alterado");
  shape.years = "sete";
  options.today = "15/12/2026";
  EXPECT_EQ(UpdateLine(Update(Ok(Page(shape), "\"v3\"")).codes.at(0)),
            "l99999: atualizado (texto de 15/12/2026): 1 alterado");
  EXPECT_NE(platform::ReadFileHead(folder() + "l99999.dat", 1u << 20).bytes.find("de sete a vinte anos"),
            std::string::npos);
}

// A new text whose articles in force read the same still replaces the code: never "sem mudanças".
TEST_F(LibraryUpdate, ANewTextWithTheSameArticlesIsNoUnchangedCode) {
  PageShape shape;
  // Art. 9 gains an amendment note while its text stays the same.
  shape.noted = true;
  const UpdateRun run = Update(Ok(Page(shape), "\"v2\""));
  ASSERT_EQ(run.codes.size(), 1u);
  EXPECT_EQ(run.codes[0].outcome, UpdateOutcome::kUpdated);
  EXPECT_TRUE(run.codes[0].changes.empty());
  EXPECT_EQ(UpdateLine(run.codes[0]), "l99999: atualizado (texto de 14/12/2026)");
  // The note's law number appears in the new markdown, showing that the new text was taken.
  EXPECT_NE(platform::ReadFileHead(folder() + "l99999.md", 1u << 20).bytes.find("15.001"), std::string::npos);
}

TEST_F(LibraryUpdate, EveryFailureKeepsTheCodeByteForByte) {
  PageShape half;
  // Ten articles against the current twenty: refused as a shorter text unless force is set.
  half.count = 10;
  PageShape otherLaw;
  otherLaw.changed = true;
  otherLaw.title = "LEI Nº 12.345, DE 2 DE MARÇO DE 2021.";
  struct Case {
    const char* name;
    FetchResult answer;
    const char* reason;
  };
  // Each reason is the expected start of the line after "l99999: mantido: ".
  const Case cases[] = {
      {"404", Failed(FetchStatus::kHttpStatus, 404, "a página respondeu com o código HTTP 404"),
       "a página respondeu com o código HTTP 404"},
      {"500", Failed(FetchStatus::kHttpStatus, 500, ""), "a página respondeu com o código HTTP 500"},
      {"no connection", Failed(FetchStatus::kNoConnection, 0, ""), "sem conexão"},
      {"timeout", Failed(FetchStatus::kTimeout, 0, ""), "a página não respondeu a tempo"},
      {"cut short", Failed(FetchStatus::kCutShort, 200, ""), "a resposta veio cortada"},
      {"too large", Failed(FetchStatus::kTooLarge, 200, ""), "a página passa de 64 MiB"},
      {"redirects", Failed(FetchStatus::kTooManyRedirects, 302, ""), "redirecionamentos demais"},
      {"half the law", Ok(Page(half), "\"h\""), "o texto novo tem 10 artigos; o atual tem 20"},
      {"no law", Ok("<html><body><p>Manutenção</p></body></html>"), "a página não tem lei: "},
      {"other law", Ok(Page(otherLaw)), "a página é de outra lei: «LEI Nº 12.345"},
  };
  // One snapshot for all cases, so a single stray write in any case shows up.
  const Snapshot before = Take(folder());
  for (const Case& c : cases) {
    const UpdateRun run = Update(c.answer);
    ASSERT_EQ(run.codes.size(), 1u) << c.name;
    EXPECT_EQ(run.codes[0].outcome, UpdateOutcome::kKept) << c.name;
    EXPECT_TRUE(UpdateLine(run.codes[0]).starts_with(std::string("l99999: mantido: ") + c.reason))
        << c.name << ": " << UpdateLine(run.codes[0]);
    EXPECT_TRUE(run.AnyKept());
    EXPECT_EQ(Take(folder()), before) << c.name;
  }
}

TEST_F(LibraryUpdate, ForceTakesAShorterText) {
  PageShape half;
  half.count = 10;
  // With force set, the same ten-article page that is kept above replaces the code, and the result
  // must still pass the check.
  options.force = true;
  const UpdateRun run = Update(Ok(Page(half), "\"h\""));
  EXPECT_EQ(run.codes.at(0).outcome, UpdateOutcome::kUpdated) << UpdateLine(run.codes.at(0));
  EXPECT_EQ(Problems(folder()), 0);
}

TEST_F(LibraryUpdate, ASecondRunOnTheFolderIsTurnedAway) {
  // The test holds the update lock itself, so the run must refuse before fetching anything.
  platform::os::FileLock held(folder() + std::string(kUpdateLockFile));
  ASSERT_TRUE(held.Held());
  const Snapshot before = Take(folder());
  const UpdateRun run = Update(Ok(Page({})));
  EXPECT_EQ(run.error, "outra atualização em curso");
  EXPECT_TRUE(site.asked.empty());
  EXPECT_EQ(Take(folder()), before);
}

TEST_F(LibraryUpdate, NamedCodesOnlyAndUnknownOnesKept) {
  site.answers = {Ok(Page({}))};
  // Results follow the names asked for; an unknown name is kept with a reason naming the record
  // file it lacks.
  const UpdateRun run = UpdateCodes(folder(), {"l99999", "nenhum"}, options);
  ASSERT_EQ(run.codes.size(), 2u);
  EXPECT_EQ(UpdateLine(run.codes[0]), "l99999: sem mudanças");
  EXPECT_TRUE(UpdateLine(run.codes[1]).starts_with("nenhum: mantido: o registro de fonte nenhum.fonte"))
      << UpdateLine(run.codes[1]);
}

// A law in volumes whose record has no name is named after its own volumes, whatever code the
// catalogue lists first.
TEST_F(LibraryUpdate, ALawInVolumesKeepsItsOwnName) {
  // Copies one file of the folder to another name in the same folder.
  const auto copy = [&](const std::string& from, const std::string& to) {
    return platform::WriteFileAtomically(folder() + to, platform::ReadFileHead(folder() + from, 1u << 26).bytes);
  };
  // Two volumes, vol-1 and vol-2, each built from copies of l99999's four code files; they share
  // one markdown and one record under the stem vol.
  for (const char* volume : {"vol-1", "vol-2"}) {
    for (const char* extension : {".idx", ".hdr", ".dat", ".prc"}) {
      ASSERT_TRUE(copy(std::string("l99999") + extension, volume + std::string(extension)));
    }
  }
  ASSERT_TRUE(copy("l99999.md", "vol.md"));
  // The record has no name, so the update has to derive one.
  LawSource record;
  record.address = "https://www.planalto.gov.br/ccivil_03/leis/vol.htm";
  record.day = "01/12/2026";
  record.etag = "\"v1\"";
  ASSERT_TRUE(platform::WriteFileAtomically(folder() + "vol.fonte", LawSourceText(record)));
  CatalogueFile catalogue(CatalogueFile::PathIn(folder()));
  // The volumes take catalogue entries 2 and 3; entry 1 stays the law from SetUp.
  ASSERT_TRUE(catalogue.Write(2,
                              "C\xF3"
                              "digo de Teste \x97 arts. 1\xBA a 10",
                              "vol-1"));
  ASSERT_TRUE(catalogue.Write(3,
                              "C\xF3"
                              "digo de Teste \x97 arts. 11 a 20",
                              "vol-2"));

  FetchResult notModified;
  notModified.status = FetchStatus::kNotModified;
  notModified.httpStatus = 304;
  site.answers = {notModified};
  const UpdateRun run = UpdateCodes(folder(), {"vol-2"}, options);
  ASSERT_EQ(run.codes.size(), 1u);
  // The name is the part the volumes' names share before their article range, plus the new day;
  // entry 1's name is left as it was.
  EXPECT_EQ(run.codes[0].nameUtf8, "Código de Teste \u2014 texto de 14/12/2026");
  const std::optional<LawSource> written = ReadLawSource(folder() + "vol.fonte");
  ASSERT_TRUE(written);
  EXPECT_EQ(written->nameUtf8, "Código de Teste \u2014 texto de 14/12/2026");
  EXPECT_EQ(CatalogueName(), "Lei n\xBA 99.999, de 1\xBA de janeiro de 2020 \x97 texto de 01/12/2026");
}

TEST_F(LibraryUpdate, CancelStopsBetweenCodes) {
  // Cancel is set before the run, so no code is started and nothing is fetched.
  std::atomic<bool> cancel = true;
  options.cancel = &cancel;
  const UpdateRun run = Update(Ok(Page({})));
  EXPECT_TRUE(run.cancelled);
  EXPECT_TRUE(run.codes.empty());
  EXPECT_TRUE(site.asked.empty());
}

TEST_F(LibraryUpdate, LeftoverStagingWithoutJournalIsUndone) {
  const Snapshot before = Take(folder());
  // Staging holds a new file but no journal; recovery must discard it, including the staging
  // folder itself, which Take would show.
  dir.Write(std::string(kUpdateStagingFolder) + "/novo/l99999.dat", "meio");
  EXPECT_EQ(RecoverFolder(folder()), "");
  EXPECT_EQ(Take(folder()), before);
}

// A file that cannot be replaced (a folder stands under its name) stops the run at that code:
// the journal stays, the codes after it are not asked for, and once the file can be replaced
// the next run finishes the change before anything else.
TEST_F(LibraryUpdate, AFailedRenameKeepsTheJournalAndStopsTheRun) {
  // A second law is added so that the run has a code after l99999.
  PageShape second;
  second.title = "LEI Nº 88.888, DE 2 DE JANEIRO DE 2021.";
  site.answers = {Ok(Page(second))};
  ASSERT_EQ(
      AddLaw(folder(), AddRequest{"https://www.planalto.gov.br/ccivil_03/leis/l88888.htm", "", ""}, options).error, "");
  PageShape changed;
  changed.added = changed.changed = changed.revoked = true;
  test::TempDir done;
  // The twin gets only l99999 updated, giving the expected snapshot once recovery finishes the
  // change.
  CopyFolder(folder(), done.Path());
  site.answers = {Ok(Page(changed), "\"v2\"")};
  ASSERT_EQ(UpdateCodes(done.Path(), {"l99999"}, options).codes.at(0).outcome, UpdateOutcome::kUpdated);
  const Snapshot after = Take(done.Path());

  // The changes log is new to the folder: a folder in its place refuses the rename.
  ASSERT_TRUE(platform::os::MakeFolders(folder() + "l99999.mudancas"));
  site.asked.clear();
  second.changed = true;
  // One answer per code in request order: the first for l99999, the second for l88888, which must
  // never be asked.
  site.answers = {Ok(Page(changed), "\"v2\""), Ok(Page(second), "\"v2\"")};
  const UpdateRun run = UpdateCodes(folder(), {}, options);
  ASSERT_EQ(run.codes.size(), 1u);
  EXPECT_EQ(run.codes[0].outcome, UpdateOutcome::kPending);
  EXPECT_EQ(UpdateLine(run.codes[0]),
            "l99999: interrompida: o arquivo l99999.mudancas não pôde ser substituído; a troca será concluída na "
            "próxima atualização");
  EXPECT_TRUE(run.interrupted);
  EXPECT_TRUE(run.AnyKept());
  EXPECT_EQ(site.asked.size(), 1u);
  const std::string journal = folder() + std::string(kUpdateStagingFolder) + "/diario";
  EXPECT_TRUE(platform::FileExists(journal));

  // While the folder is in the way, no run begins anything else and the journal stays.
  const UpdateRun blocked = UpdateCodes(folder(), {}, options);
  EXPECT_TRUE(blocked.error.starts_with("uma atualização interrompida não pôde ser concluída em ")) << blocked.error;
  EXPECT_TRUE(blocked.codes.empty());
  EXPECT_EQ(site.asked.size(), 1u);
  EXPECT_TRUE(platform::FileExists(journal));
  {
    // Nor does a change of another code begin over it.
    FolderChange other(folder(), {});
    EXPECT_FALSE(other.Open());
  }
  EXPECT_TRUE(platform::FileExists(journal));

  // Once the blocking folder is gone, recovery completes the journalled change and the folder
  // matches the twin.
  platform::os::RemoveFolderTree(folder() + "l99999.mudancas");
  EXPECT_EQ(RecoverFolder(folder()), "");
  EXPECT_EQ(Take(folder()), after);
  EXPECT_EQ(Problems(folder()), 0);
}

TEST(LawTitles, NormalisedAndCompared) {
  // Normalised titles have the act's kind and month in mixed case, "No" read as "nº", and any
  // final stop dropped.
  EXPECT_EQ(NormalisedLawTitle("LEI Nº 11.343, DE 23 DE AGOSTO DE 2006."), "Lei nº 11.343, de 23 de agosto de 2006");
  EXPECT_EQ(NormalisedLawTitle("DECRETO-LEI No 2.848, DE 7 DE DEZEMBRO DE 1940"),
            "Decreto-Lei nº 2.848, de 7 de dezembro de 1940");
  EXPECT_EQ(NormalisedLawTitle("LEI Nº 13.105, DE 16 DE MARÇO DE 2015."), "Lei nº 13.105, de 16 de março de 2015");
  EXPECT_TRUE(
      SameLaw("DECRETO-LEI No 2.848, DE 7 DE DEZEMBRO DE 1940", "DECRETO-LEI Nº 2.848, DE 7 DE DEZEMBRO DE 1940"));
  EXPECT_FALSE(SameLaw("LEI Nº 8.078, DE 11 DE SETEMBRO DE 1990.", "LEI Nº 8.079, DE 11 DE SETEMBRO DE 1990."));
  // The same number under a different kind of act is another law.
  EXPECT_FALSE(SameLaw("LEI Nº 123, DE 2006", "LEI COMPLEMENTAR Nº 123, DE 2006"));
}

#ifndef _WIN32
// The process is stopped dead at every step of an update in turn, with a file that can be
// replaced and with one that cannot (a folder in its place, taken away before the next run); at
// each step before it stops, a reader opens the code and searches it. The reader gets the whole
// old code or the whole new one, or waits while the files are being put in place; whoever comes
// next finds each code whole, old or new, and a folder that passes the check.
TEST_F(LibraryUpdate, StoppedAtAnyStepTheFolderIsOldOrNew) {
  PageShape shape;
  // The same three-change page as above, so the old and new codes differ in the searched word.
  shape.added = shape.changed = shape.revoked = true;
  const Snapshot before = Take(folder());
  test::TempDir done;
  CopyFolder(folder(), done.Path());
  site.answers = {Ok(Page(shape), "\"v2\"")};
  ASSERT_EQ(UpdateCodes(done.Path(), {}, options).codes.at(0).outcome, UpdateOutcome::kUpdated);
  const Snapshot after = Take(done.Path());
  ASSERT_NE(before, after);
  ReaderCheck reader;
  reader.oldWhole = Whole(OpenDataSetFromFolder(folder(), "l99999"));
  reader.oldHits = Hits(OpenDataSetFromFolder(folder(), "l99999"), "NOVO");
  reader.newWhole = Whole(OpenDataSetFromFolder(done.Path(), "l99999"));
  reader.newHits = Hits(OpenDataSetFromFolder(done.Path(), "l99999"), "NOVO");
  ASSERT_NE(reader.oldHits, reader.newHits);

  // Two passes: one where every file can be replaced, and one where a folder blocks the changes
  // log's name.
  for (const bool blocked : {false, true}) {
    int sawOld = 0;
    int sawNew = 0;
    // stop counts onStep calls: the child exits with 3 at the stop-th step, and the loop ends at
    // the first child that runs to the end; 200 is only an upper bound.
    for (int stop = 1; stop < 200; ++stop) {
      test::TempDir work;
      CopyFolder(folder(), work.Path());
      if (blocked) {
        ASSERT_TRUE(platform::os::MakeFolders(work.Path() + "l99999.mudancas"));
      }
      // Output buffers are flushed so that the child cannot write them a second time.
      std::fflush(nullptr);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        int step = 0;
        UpdateOptions stopping = options;
        // Runs in the child at each step before the step is counted; a bad reading exits with 4,
        // which the parent turns into a failure.
        stopping.onStep = [&] {
          // A reader that finds the files being put in place waits for them (it is this very
          // process here, which cannot wait for itself): it reads at a later step.
          const platform::os::SharedFileLock probe(work.Path() + std::string(kSwapLockFile),
                                                   platform::os::SharedFileLock::Mode::kRead, 0);
          // The reader reads only when a read lock on the swap lock file is free without waiting,
          // or that file is absent.
          const bool free = probe.Held() || !platform::os::EntryExists(work.Path() + std::string(kSwapLockFile));
          if (free) {
            const std::string seen = reader.Read(work.Path(), "l99999");
            if (seen != "old" && seen != "new") {
              std::fprintf(stderr, "step %d: the reader saw %s\n", step + 1, seen.c_str());
              ::_exit(4);
            }
          }
          if (++step == stop) ::_exit(3);
        };
        site.answers = {Ok(Page(shape), "\"v2\"")};
        UpdateCodes(work.Path(), {}, stopping);
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      // Exit codes: 0 finished, 3 stopped at the step, 4 the reader saw a mix.
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_NE(WEXITSTATUS(status), 4) << "step " << stop;
      const bool finished = WEXITSTATUS(status) == 0;
      // In the blocked pass a finished run has left its journal, so recovery must fail while the
      // folder is still in the way.
      if (blocked) {
        // The run that could not replace the file keeps its journal until it can.
        if (finished) {
          EXPECT_NE(RecoverFolder(work.Path()), "") << "step " << stop;
        }
        platform::os::RemoveFolderTree(work.Path() + "l99999.mudancas");
      }
      // With nothing in the way, recovery must leave the folder whole, either old or new.
      EXPECT_EQ(RecoverFolder(work.Path()), "") << "step " << stop;
      const Snapshot now = Take(work.Path());
      if (now == before) {
        ++sawOld;
      } else if (now == after) {
        ++sawNew;
      } else {
        ADD_FAILURE() << "step " << stop << ": the folder is neither the old one nor the new one";
      }
      // After recovery the reader must agree with the snapshot: old where the folder equals
      // before, new otherwise.
      EXPECT_EQ(reader.Read(work.Path(), "l99999"), now == before ? "old" : "new") << "step " << stop;
      EXPECT_EQ(Problems(work.Path()), 0) << "step " << stop;
      if (finished) break;
    }
    // Both outcomes must be seen: stops early enough to be undone, and more than one that end in
    // the new code.
    EXPECT_GT(sawOld, 0) << blocked;
    EXPECT_GT(sawNew, 1) << blocked;
  }
}

// An update swaps the code back and forth while a reader opens and searches it over and over:
// every reading is the whole old code or the whole new one, never an error or a mix.
TEST_F(LibraryUpdate, AReaderDuringManySwapsSeesOldOrNewOnly) {
  PageShape shape;
  shape.added = shape.changed = shape.revoked = true;
  test::TempDir done;
  CopyFolder(folder(), done.Path());
  site.answers = {Ok(Page(shape), "\"v2\"")};
  ASSERT_EQ(UpdateCodes(done.Path(), {}, options).codes.at(0).outcome, UpdateOutcome::kUpdated);
  ReaderCheck reader;
  reader.oldWhole = Whole(OpenDataSetFromFolder(folder(), "l99999"));
  reader.oldHits = Hits(OpenDataSetFromFolder(folder(), "l99999"), "NOVO");
  reader.newWhole = Whole(OpenDataSetFromFolder(done.Path(), "l99999"));
  reader.newHits = Hits(OpenDataSetFromFolder(done.Path(), "l99999"), "NOVO");

  // The writer alternates the changed page and the plain one with a new etag each time, so every
  // run must replace the code.
  constexpr int kSwaps = 100;
  std::atomic<bool> writing = true;
  std::atomic<int> swapped = 0;
  std::thread writer([&] {
    for (int i = 0; i < kSwaps; ++i) {
      site.answers = {Ok(Page(i % 2 == 0 ? shape : PageShape{}), "\"v" + std::to_string(i + 2) + "\"")};
      const UpdateRun run = UpdateCodes(folder(), {}, options);
      if (run.codes.size() == 1 && run.codes[0].outcome == UpdateOutcome::kUpdated) ++swapped;
    }
    writing = false;
  });
  std::map<std::string, int> seen;
  while (writing) ++seen[reader.Read(folder(), "l99999")];
  writer.join();
  EXPECT_EQ(swapped, kSwaps);
  for (const auto& [what, count] : seen) {
    if (what != "old" && what != "new") ADD_FAILURE() << count << " readings saw " << what;
  }
  std::printf("%d swaps; %d readings of the old code, %d of the new\n", swapped.load(), seen["old"], seen["new"]);
  // At least one reading must have completed while the swaps ran.
  EXPECT_GT(seen["old"] + seen["new"], 0);
}
#endif

}  // namespace
}  // namespace qv::datasets
