#include "library_update.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "catalogue.h"
#include "law_source.h"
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

constexpr const char* kAddress = "https://www.planalto.gov.br/ccivil_03/leis/l99999.htm";

// A law page of the site's plain form: `count` articles, with the changes asked for.
struct PageShape {
  int count = 20;
  bool added = false;    // Art. 21 appears
  bool changed = false;  // Art. 5 reworded
  bool revoked = false;  // Art. 7 is only a revocation note
  std::string title = "LEI Nº 99.999, DE 1º DE JANEIRO DE 2020.";
};

std::string Page(const PageShape& shape) {
  std::string page = "<html><head><meta charset=\"utf-8\"></head><body><p>" + shape.title +
                     "</p><p>Dispõe sobre testes.</p><p>CAPÍTULO I</p><p>DAS COISAS</p>\n";
  const int count = shape.count + (shape.added ? 1 : 0);
  for (int i = 1; i <= count; ++i) {
    const std::string label = "Art. " + std::to_string(i) + (i < 10 ? "º " : ". ");
    if (shape.revoked && i == 7) {
      page += "<p>" + label + "(Revogado pela Lei nº 15.001, de 2026)</p>\n";
    } else if (shape.changed && i == 5) {
      page += "<p>" + label + "Texto novo do artigo 5, dado pela Lei nº 15.001, de 2026.</p>\n";
    } else {
      page += "<p>" + label + "Texto do artigo " + std::to_string(i) + ".</p>\n";
    }
  }
  return page + "<p>Brasília, 1º de janeiro de 2020.</p></body></html>\n";
}

// A server stand-in: answers every request with the next canned answer and keeps what it was asked.
struct FakeSite {
  std::vector<FetchResult> answers;
  std::vector<FetchRequest> asked;
  FetchFunction Function() {
    return [this](const FetchRequest& request, const std::atomic<bool>*) {
      asked.push_back(request);
      if (answers.empty()) return FetchResult{};
      FetchResult answer = answers.front();
      if (answers.size() > 1) answers.erase(answers.begin());
      return answer;
    };
  }
};

FetchResult Ok(std::string body, std::string etag = "\"v1\"") {
  FetchResult result;
  result.status = FetchStatus::kOk;
  result.httpStatus = 200;
  result.body = std::move(body);
  result.etag = std::move(etag);
  result.lastModified = "Tue, 15 Sep 2026 10:00:00 GMT";
  return result;
}

FetchResult Failed(FetchStatus status, long httpStatus, std::string message) {
  FetchResult result;
  result.status = status;
  result.httpStatus = httpStatus;
  result.message = std::move(message);
  return result;
}

using Snapshot = std::map<std::string, std::string>;

// Every file of the folder but the lock, by name; a folder shows as "<pasta>".
Snapshot Take(const std::string& folder) {
  Snapshot files;
  for (const std::string& name : platform::os::FolderNames(folder)) {
    if (name == kUpdateLockFile) continue;
    if (platform::os::KindOf(folder + name) == platform::os::EntryKind::kFolder) {
      files[name] = "<pasta>";
      continue;
    }
    files[name] = platform::ReadFileHead(folder + name, 1u << 26).bytes;
  }
  return files;
}

#ifndef _WIN32
// For the test that stops a forked process, which Windows has no fork for.
void CopyFolder(const std::string& from, const std::string& to) {
  for (const auto& [name, bytes] : Take(from)) ASSERT_TRUE(platform::WriteFileAtomically(to + name, bytes));
}
#endif

int Problems(const std::string& folder) {
  int problems = 0;
  for (const Finding& finding : VerifyFolder(folder)) {
    if (finding.kind == Finding::Kind::kProblem) {
      ADD_FAILURE() << finding.file << ": " << finding.place << ": " << finding.text;
      ++problems;
    }
  }
  return problems;
}

class LibraryUpdate : public testing::Test {
 protected:
  void SetUp() override {
    site.answers = {Ok(Page({}))};
    options.today = "01/12/2026";
    options.pauseMilliseconds = 0;
    options.fetch = site.Function();
    const AddResult added = AddLaw(folder(), AddRequest{kAddress, "", ""}, options);
    ASSERT_EQ(added.error, "");
    site.asked.clear();
    options.today = "14/12/2026";
  }
  const std::string& folder() const { return dir.Path(); }
  std::string CatalogueName() const { return CatalogueFile(CatalogueFile::PathIn(folder())).Read(1).name; }
  UpdateRun Update(FetchResult answer) {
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
  EXPECT_EQ(MissingCodeFile(folder(), "l99999"), "");
  std::string problem;
  const std::optional<LawSource> record = ReadLawSource(folder() + "l99999.fonte", &problem);
  ASSERT_TRUE(record) << problem;
  EXPECT_EQ(record->address, kAddress);
  EXPECT_EQ(record->day, "01/12/2026");
  EXPECT_EQ(record->etag, "\"v1\"");
  EXPECT_EQ(record->pageHash, PageHash(Page({})));
  EXPECT_TRUE(platform::FileExists(folder() + "l99999.md"));
  EXPECT_FALSE(platform::os::EntryExists(folder() + std::string(kUpdateStagingFolder)));
  for (const Finding& finding : VerifyFolder(folder())) ADD_FAILURE() << finding.file << ": " << finding.text;
}

TEST_F(LibraryUpdate, AddRefusesWithoutWritingAnything) {
  struct Case {
    const char* name;
    AddRequest request;
    FetchResult answer;
    const char* error;
  };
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
  const Snapshot before = Take(folder());
  for (const Case& c : cases) {
    site.answers = {c.answer};
    const AddResult result = AddLaw(folder(), c.request, options);
    EXPECT_TRUE(result.error.starts_with(c.error)) << c.name << ": " << result.error;
    EXPECT_EQ(Take(folder()), before) << c.name;
  }
}

TEST_F(LibraryUpdate, AddRefusesAFullCatalogue) {
  test::TempDir full;
  std::string catalogue = "[codigos]\r\n";
  for (int n = 1; n <= kMaxCodes; ++n) {
    catalogue += "nome" + std::to_string(n) + "=C" + std::to_string(n) + "\r\narquivo" + std::to_string(n) + "=c" +
                 std::to_string(n) + "\r\n";
  }
  full.Write("Codigos.ini", catalogue);
  const Snapshot before = Take(full.Path());
  site.answers = {Ok(Page({}))};
  const AddResult result = AddLaw(full.Path(), AddRequest{kAddress, "", ""}, options);
  EXPECT_EQ(result.error, "o catálogo já tem 30 códigos, o máximo que o leitor lista");
  EXPECT_TRUE(site.asked.empty());
  EXPECT_EQ(Take(full.Path()), before);
}

TEST_F(LibraryUpdate, NotModifiedMovesOnlyTheDay) {
  const Snapshot before = Take(folder());
  FetchResult notModified;
  notModified.status = FetchStatus::kNotModified;
  notModified.httpStatus = 304;
  const UpdateRun run = Update(notModified);
  ASSERT_EQ(run.error, "");
  ASSERT_EQ(run.codes.size(), 1u);
  EXPECT_EQ(UpdateLine(run.codes[0]), "l99999: sem mudanças");
  EXPECT_FALSE(run.AnyKept());
  ASSERT_EQ(site.asked.size(), 1u);
  EXPECT_EQ(site.asked[0].etag, "\"v1\"");
  EXPECT_EQ(site.asked[0].lastModified, "Tue, 15 Sep 2026 10:00:00 GMT");
  EXPECT_TRUE(site.asked[0].userAgent.starts_with("Quorvela/"));
  EXPECT_EQ(CatalogueName(), "Lei n\xBA 99.999, de 1\xBA de janeiro de 2020 \x97 texto de 14/12/2026");
  EXPECT_EQ(ReadLawSource(folder() + "l99999.fonte")->day, "14/12/2026");
  const Snapshot after = Take(folder());
  for (const char* name : {"l99999.idx", "l99999.hdr", "l99999.dat", "l99999.prc", "l99999.md"}) {
    EXPECT_EQ(after.at(name), before.at(name)) << name;
  }
}

TEST_F(LibraryUpdate, MirrorAsksTheSamePathElsewhereAndKeepsTheOfficialAddress) {
  options.mirrorRoot = "http://127.0.0.1:8080";
  Update(Ok(Page({})));
  ASSERT_EQ(site.asked.size(), 1u);
  EXPECT_EQ(site.asked[0].url, "http://127.0.0.1:8080/ccivil_03/leis/l99999.htm");
  EXPECT_EQ(ReadLawSource(folder() + "l99999.fonte")->address, kAddress);
}

TEST_F(LibraryUpdate, ARealChangeReplacesTheCodeAndKeepsItsChanges) {
  PageShape shape;
  shape.added = shape.changed = shape.revoked = true;
  const UpdateRun run = Update(Ok(Page(shape), "\"v2\""));
  ASSERT_EQ(run.codes.size(), 1u);
  EXPECT_EQ(UpdateLine(run.codes[0]), "l99999: atualizado (texto de 14/12/2026): 1 incluído, 1 alterado, 1 revogado");
  EXPECT_EQ(CatalogueName(), "Lei n\xBA 99.999, de 1\xBA de janeiro de 2020 \x97 texto de 14/12/2026");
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

TEST_F(LibraryUpdate, EveryFailureKeepsTheCodeByteForByte) {
  PageShape half;
  half.count = 10;
  PageShape otherLaw;
  otherLaw.changed = true;
  otherLaw.title = "LEI Nº 12.345, DE 2 DE MARÇO DE 2021.";
  struct Case {
    const char* name;
    FetchResult answer;
    const char* reason;
  };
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
  options.force = true;
  const UpdateRun run = Update(Ok(Page(half), "\"h\""));
  EXPECT_EQ(run.codes.at(0).outcome, UpdateOutcome::kUpdated) << UpdateLine(run.codes.at(0));
  EXPECT_EQ(Problems(folder()), 0);
}

TEST_F(LibraryUpdate, ASecondRunOnTheFolderIsTurnedAway) {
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
  const UpdateRun run = UpdateCodes(folder(), {"l99999", "nenhum"}, options);
  ASSERT_EQ(run.codes.size(), 2u);
  EXPECT_EQ(UpdateLine(run.codes[0]), "l99999: sem mudanças");
  EXPECT_TRUE(UpdateLine(run.codes[1]).starts_with("nenhum: mantido: o registro de fonte nenhum.fonte"))
      << UpdateLine(run.codes[1]);
}

TEST_F(LibraryUpdate, CancelStopsBetweenCodes) {
  std::atomic<bool> cancel = true;
  options.cancel = &cancel;
  const UpdateRun run = Update(Ok(Page({})));
  EXPECT_TRUE(run.cancelled);
  EXPECT_TRUE(run.codes.empty());
  EXPECT_TRUE(site.asked.empty());
}

TEST_F(LibraryUpdate, LeftoverStagingWithoutJournalIsUndone) {
  const Snapshot before = Take(folder());
  dir.Write(std::string(kUpdateStagingFolder) + "/novo/l99999.dat", "meio");
  EXPECT_EQ(RecoverFolder(folder()), "");
  EXPECT_EQ(Take(folder()), before);
}

TEST(LawTitles, NormalisedAndCompared) {
  EXPECT_EQ(NormalisedLawTitle("LEI Nº 11.343, DE 23 DE AGOSTO DE 2006."), "Lei nº 11.343, de 23 de agosto de 2006");
  EXPECT_EQ(NormalisedLawTitle("DECRETO-LEI No 2.848, DE 7 DE DEZEMBRO DE 1940"),
            "Decreto-Lei nº 2.848, de 7 de dezembro de 1940");
  EXPECT_EQ(NormalisedLawTitle("LEI Nº 13.105, DE 16 DE MARÇO DE 2015."), "Lei nº 13.105, de 16 de março de 2015");
  EXPECT_TRUE(
      SameLaw("DECRETO-LEI No 2.848, DE 7 DE DEZEMBRO DE 1940", "DECRETO-LEI Nº 2.848, DE 7 DE DEZEMBRO DE 1940"));
  EXPECT_FALSE(SameLaw("LEI Nº 8.078, DE 11 DE SETEMBRO DE 1990.", "LEI Nº 8.079, DE 11 DE SETEMBRO DE 1990."));
  EXPECT_FALSE(SameLaw("LEI Nº 123, DE 2006", "LEI COMPLEMENTAR Nº 123, DE 2006"));
}

#ifndef _WIN32
// The process is stopped dead at every step of an update in turn; whoever comes next finds each
// code whole, old or new, and a folder that passes the check.
TEST_F(LibraryUpdate, StoppedAtAnyStepTheFolderIsOldOrNew) {
  PageShape shape;
  shape.added = shape.changed = shape.revoked = true;
  const Snapshot before = Take(folder());
  test::TempDir done;
  CopyFolder(folder(), done.Path());
  site.answers = {Ok(Page(shape), "\"v2\"")};
  ASSERT_EQ(UpdateCodes(done.Path(), {}, options).codes.at(0).outcome, UpdateOutcome::kUpdated);
  const Snapshot after = Take(done.Path());
  ASSERT_NE(before, after);

  int sawOld = 0;
  int sawNew = 0;
  for (int stop = 1; stop < 200; ++stop) {
    test::TempDir work;
    CopyFolder(folder(), work.Path());
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int step = 0;
      UpdateOptions stopping = options;
      stopping.onStep = [&] {
        if (++step == stop) ::_exit(3);
      };
      site.answers = {Ok(Page(shape), "\"v2\"")};
      UpdateCodes(work.Path(), {}, stopping);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const bool finished = WEXITSTATUS(status) == 0;
    EXPECT_EQ(RecoverFolder(work.Path()), "") << "step " << stop;
    const Snapshot now = Take(work.Path());
    if (now == before) {
      ++sawOld;
    } else if (now == after) {
      ++sawNew;
    } else {
      ADD_FAILURE() << "step " << stop << ": the folder is neither the old one nor the new one";
    }
    EXPECT_EQ(Problems(work.Path()), 0) << "step " << stop;
    if (finished) break;
  }
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 1);
}
#endif

}  // namespace
}  // namespace qv::datasets
