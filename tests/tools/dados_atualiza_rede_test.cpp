// quorvela-dados adiciona and atualiza against the tests' own server on 127.0.0.1, which
// misbehaves on purpose: every failure keeps the code byte for byte, and a run killed at any
// moment leaves the old code or the new one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "dataset.h"
#include "library_update.h"
#include "files.h"
#include "os.h"
#include "http_test_server.h"
#include "run_program.h"
#include "temp_dir.h"

extern char** environ;

namespace {

using qv::test::ProgramRun;
using qv::test::RunQuorvelaDados;

constexpr const char* kPath = "/ccivil_03/leis/l99999.htm";
constexpr const char* kAddress = "https://www.planalto.gov.br/ccivil_03/leis/l99999.htm";

// Shape of the law page the test server returns; the default is the 40-article text that SetUp
// adds.
struct PageShape {
  int count = 40;
  bool added = false;    // Art. 41 appears
  bool changed = false;  // Art. 5 reworded
  bool revoked = false;  // Art. 7 is only a revocation note
};

std::string Page(const PageShape& shape) {
  std::string page =
      "<html><head><meta charset=\"utf-8\"></head><body><p>LEI Nº 99.999, DE 1º DE JANEIRO DE 2020.</p>"
      "<p>Dispõe sobre testes.</p><p>CAPÍTULO I</p><p>DAS COISAS</p>\n";
  // Changed() gives 41 paragraphs: Art. 41 added, Art. 5 reworded and Art. 7 reduced to a
  // revocation note.
  const int count = shape.count + (shape.added ? 1 : 0);
  for (int i = 1; i <= count; ++i) {
    // Articles 1 to 9 take the ordinal mark, later ones a full stop, e.g. "Art. 9º " and then
    // "Art. 10. ".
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

PageShape Changed() {
  PageShape shape;
  shape.added = shape.changed = shape.revoked = true;
  return shape;
}

using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const std::string& folder) {
  Snapshot files;
  for (const std::string& name : qv::platform::os::FolderNames(folder)) {
    // Lock files are left out so that one left behind by a run cannot make two snapshots differ.
    if (name == qv::datasets::kUpdateLockFile || name == qv::datasets::kSwapLockFile) continue;
    // A subfolder is recorded only as present; files are read up to 1u << 26 bytes, 64 MiB.
    files[name] = qv::platform::os::KindOf(folder + name) == qv::platform::os::EntryKind::kFolder
                      ? "<pasta>"
                      : qv::platform::ReadFileHead(folder + name, 1u << 26).bytes;
  }
  return files;
}

// Puts the folder back to a snapshot by wiping it and rewriting each file. A failed ASSERT here
// returns from Restore only; the calling test goes on.
void Restore(const std::string& folder, const Snapshot& files) {
  qv::platform::os::RemoveFolderTree(folder);
  qv::platform::os::MakeFolders(folder);
  for (const auto& [name, bytes] : files) ASSERT_TRUE(qv::platform::WriteFileAtomically(folder + name, bytes));
}

// Each test starts from a folder where adiciona has added the default page from the local server,
// with before holding that folder's snapshot.
class DadosAtualizaRede : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Running());
    server.ServeBytes(kPath, Page({}));
    // --espelho sends the request to the local server while the official address is still the one
    // recorded, as AddNamesTheLaw checks.
    const ProgramRun add = RunQuorvelaDados({"adiciona", folder(), kAddress, "--espelho", server.Root()});
    ASSERT_EQ(add.status, 0) << add.err;
    before = Take(folder());
  }
  std::string folder() const { return dir.Path() + "dados/"; }
  // Extra arguments go after the fixed ones, so a case can add a time limit or --forcar.
  ProgramRun Update(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"atualiza", folder(), "--espelho", server.Root()};
    args.insert(args.end(), more.begin(), more.end());
    return RunQuorvelaDados(args);
  }

  qv::test::TempDir dir;
  qv::test::HttpTestServer server;
  Snapshot before;
};

TEST_F(DadosAtualizaRede, AddNamesTheLawAndRecordsTheOfficialAddress) {
  const std::string catalogue = before.at("Codigos.ini");
  // The catalogue holds the name in a single-byte encoding, not the page's UTF-8, hence the byte
  // escapes.
  EXPECT_NE(catalogue.find("nome1=Lei n\xBA 99.999, de 1\xBA de janeiro de 2020 \x97 texto de "), std::string::npos)
      << catalogue;
  EXPECT_NE(before.at("l99999.fonte").find(std::string("endereco=") + kAddress + "\r\n"), std::string::npos);
  const std::vector<qv::test::RecordedRequest> requests = server.Requests();
  // Only SetUp's adiciona has asked the server by now.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, kPath);
  EXPECT_TRUE(requests[0].Header("User-Agent").starts_with("Quorvela/"));
  const ProgramRun check = RunQuorvelaDados({"verifica", folder()});
  EXPECT_EQ(check.status, 0) << check.out;
}

TEST_F(DadosAtualizaRede, UnchangedPageAnswers304) {
  const ProgramRun run = Update();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "l99999: sem mudanças\n");
  const std::vector<qv::test::RecordedRequest> requests = server.Requests();
  // Request 0 is SetUp's; the update's is 1, answered 304 because it carried the tag from the
  // first answer.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].status, 304);
  EXPECT_FALSE(requests[1].Header("If-None-Match").empty());
}

TEST_F(DadosAtualizaRede, TheMirrorFromTheEnvironment) {
  ::setenv("QUORVELA_ESPELHO", server.Root().c_str(), 1);
  // No --espelho here: the environment variable supplies the mirror, and the base name limits the
  // run to l99999.
  const ProgramRun run = RunQuorvelaDados({"atualiza", folder(), "l99999"});
  ::unsetenv("QUORVELA_ESPELHO");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "l99999: sem mudanças\n");
}

TEST_F(DadosAtualizaRede, ARealChange) {
  server.ServeBytes(kPath, Page(Changed()));
  const ProgramRun run = Update();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("l99999: atualizado (texto de ")) << run.out;
  // The three counts match Changed(): Art. 41 added, Art. 5 reworded, Art. 7 revoked.
  EXPECT_TRUE(run.out.ends_with("): 1 incluído, 1 alterado, 1 revogado\n")) << run.out;
  const ProgramRun check = RunQuorvelaDados({"verifica", folder()});
  EXPECT_EQ(check.status, 0) << check.out;
  const ProgramRun found = RunQuorvelaDados({"procura", folder(), "l99999", "Texto novo"});
  EXPECT_NE(found.out, "") << found.err;
}

TEST_F(DadosAtualizaRede, EveryMisbehaviourKeepsTheCode) {
  PageShape half;
  // 20 articles against the current 40 is 50 %, under the 90 % rule, so this page is refused too.
  half.count = 20;
  struct Case {
    const char* name;
    std::function<void(qv::test::HttpTestServer&)> set;
    std::vector<std::string> more;
  };
  // Each case sets one misbehaviour for kPath on the same server; the last two also pass a
  // one-second time limit so the run gives up quickly.
  const std::vector<Case> cases = {
      {"404", [](auto& s) { s.AnswerStatus(kPath, 404); }, {}},
      {"500", [](auto& s) { s.AnswerStatus(kPath, 500); }, {}},
      {"redirect loop", [](auto& s) { s.RedirectTo(kPath, kPath); }, {}},
      {"cut short", [](auto& s) { s.ServeBytes(kPath, Page(Changed())), s.CutShort(kPath, 300); }, {}},
      {"half the law", [&](auto& s) { s.ServeBytes(kPath, Page(half)); }, {}},
      {"no law", [](auto& s) { s.ServeBytes(kPath, "<html><body><p>Em manutenção.</p></body></html>"); }, {}},
      {"over the cap", [](auto& s) { s.Stream(kPath, (std::uint64_t{64} << 20) + 4096, false); }, {}},
      {"never answers", [](auto& s) { s.NeverAnswer(kPath); }, {"--tempo-limite", "1"}},
      {"trickles", [](auto& s) { s.Trickle(kPath, 40, std::chrono::milliseconds(500)); }, {"--tempo-limite", "1"}},
  };
  for (const Case& c : cases) {
    c.set(server);
    const ProgramRun run = Update(c.more);
    EXPECT_EQ(run.status, 1) << c.name << ": " << run.out << run.err;
    EXPECT_TRUE(run.out.starts_with("l99999: mantido: ")) << c.name << ": " << run.out;
    // Whatever failed, the report is exactly one line.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << c.name;
    EXPECT_EQ(Take(folder()), before) << c.name;
  }
  // The 90 % rule names both counts, and --forcar overrides it.
  server.ServeBytes(kPath, Page(half));
  EXPECT_EQ(Update().out, "l99999: mantido: o texto novo tem 20 artigos; o atual tem 40\n");
  const ProgramRun forced = Update({"--forcar"});
  // --forcar accepts the 20-article page despite the rule.
  EXPECT_EQ(forced.status, 0) << forced.out;
}

// A swap that cannot finish stays staged: the next run refuses to start, and once the obstacle is
// gone a run completes it.
TEST_F(DadosAtualizaRede, AFileThatCannotBeReplacedStopsTheRunUntilItCan) {
  server.ServeBytes(kPath, Page(Changed()));
  // The changes log is new to the folder: a folder in its place refuses the rename.
  ASSERT_TRUE(qv::platform::os::MakeFolders(folder() + "l99999.mudancas"));
  const ProgramRun stopped = Update();
  EXPECT_EQ(stopped.status, 1) << stopped.err;
  EXPECT_EQ(stopped.out,
            "l99999: interrompida: o arquivo l99999.mudancas não pôde ser substituído; a troca será concluída na "
            "próxima atualização\n");
  // The obstacle is still there, so this run fails before fetching, with the message on stderr.
  const ProgramRun still = Update();
  EXPECT_EQ(still.status, 1);
  EXPECT_NE(still.err.find("uma atualização interrompida não pôde ser concluída"), std::string::npos) << still.err;

  qv::platform::os::RemoveFolderTree(folder() + "l99999.mudancas");
  const ProgramRun finished = Update();
  EXPECT_EQ(finished.status, 0) << finished.err;
  // After completing the staged swap the folder already holds the served page, so the fetch finds
  // nothing new.
  EXPECT_EQ(finished.out, "l99999: sem mudanças\n");
  EXPECT_FALSE(qv::platform::os::EntryExists(folder() + std::string(qv::datasets::kUpdateStagingFolder)));
  // The changes log written by the completed swap records the added Art. 41.
  EXPECT_NE(Take(folder()).at("l99999.mudancas").find("\tArt. 41\r\n"), std::string::npos);
  const ProgramRun check = RunQuorvelaDados({"verifica", folder()});
  EXPECT_EQ(check.status, 0) << check.out;
}

// Ctrl+C while the page is being fetched: the program ends on its own, status 1, with the
// folder as it was and nothing staged.
TEST_F(DadosAtualizaRede, CtrlCStopsCleanly) {
  const std::string program = QV_DADOS_PROGRAM;
  const std::string root = server.Root();
  struct Case {
    const char* name;
    const char* path;
    std::vector<std::string> args;
  };
  // One update of an existing law and one add of a new address; each path is made to hang so
  // SIGINT lands mid-fetch.
  const Case cases[] = {
      {"atualiza", kPath, {program, "atualiza", folder(), "--espelho", root}},
      {"adiciona",
       "/ccivil_03/leis/l77777.htm",
       {program, "adiciona", folder(), "https://www.planalto.gov.br/ccivil_03/leis/l77777.htm", "--espelho", root}},
  };
  for (const Case& c : cases) {
    server.NeverAnswer(c.path);
    // Counted before the spawn so the wait loop can tell when this child's request arrives.
    const std::size_t asked = server.Requests().size();
    std::vector<std::string> argStrings = c.args;
    std::vector<char*> argv;
    // argv points into argStrings, which must outlive the spawn.
    for (std::string& arg : argStrings) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    posix_spawn_file_actions_t quiet;
    ::posix_spawn_file_actions_init(&quiet);
    ::posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(::posix_spawn(&child, program.c_str(), &quiet, nullptr, argv.data(), environ), 0);
    ::posix_spawn_file_actions_destroy(&quiet);
    // Interrupted once the page has been asked for, and not before.
    for (int i = 0; i < 2000 && server.Requests().size() == asked; ++i) {
      // The wait is at most 2000 × 10 ms = 20 s; if no request came, the EXPECT below fails and
      // SIGINT is still sent.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(server.Requests().size(), asked) << c.name;
    ::kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The program must catch SIGINT and exit by itself; dying from the signal fails here.
    ASSERT_TRUE(WIFEXITED(status)) << c.name << ": ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1) << c.name;
    EXPECT_EQ(Take(folder()), before) << c.name;
    // Recovery must find nothing staged and leave the folder untouched, which the second snapshot
    // checks.
    EXPECT_EQ(qv::datasets::RecoverFolder(folder()), "") << c.name;
    EXPECT_EQ(Take(folder()), before) << c.name;
  }
}

// `procura` is run over and over while `atualiza` swaps the code between two texts: every
// answer is the old text's or the new one's, never an error or a mix.
TEST_F(DadosAtualizaRede, ProcuraDuringManySwapsAnswersOldOrNew) {
  // "novo" occurs only in the reworded Art. 5, so the old and new answers differ, as checked
  // below.
  const ProgramRun oldAnswer = RunQuorvelaDados({"procura", folder(), "l99999", "novo"});
  ASSERT_EQ(oldAnswer.status, 0) << oldAnswer.err;
  server.ServeBytes(kPath, Page(Changed()));
  ASSERT_EQ(Update().status, 0);
  const ProgramRun newAnswer = RunQuorvelaDados({"procura", folder(), "l99999", "novo"});
  ASSERT_EQ(newAnswer.status, 0) << newAnswer.err;
  ASSERT_NE(oldAnswer.out, newAnswer.out);

  // Even swaps serve the default page and odd ones Changed(); since the folder holds the new text
  // now, the first swap goes back to the old.
  constexpr int kSwaps = 20;
  std::atomic<bool> writing = true;
  std::atomic<int> swapped = 0;
  std::thread writer([&] {
    for (int i = 0; i < kSwaps; ++i) {
      server.ServeBytes(kPath, Page(i % 2 == 0 ? PageShape{} : Changed()));
      const ProgramRun run = Update();
      // A swap counts only if the run reports an update, so each one really replaced the text.
      if (run.status == 0 && run.out.starts_with("l99999: atualizado")) ++swapped;
    }
    writing = false;
  });
  int sawOld = 0;
  int sawNew = 0;
  int sawOther = 0;
  while (writing) {
    const ProgramRun found = RunQuorvelaDados({"procura", folder(), "l99999", "novo"});
    if (found.status == 0 && found.out == oldAnswer.out) {
      ++sawOld;
    } else if (found.status == 0 && found.out == newAnswer.out) {
      ++sawNew;
    } else if (++sawOther <= 3) {
      ADD_FAILURE() << "status " << found.status << ": " << found.out << found.err;
    }
  }
  writer.join();
  EXPECT_EQ(swapped, kSwaps);
  EXPECT_EQ(sawOther, 0);
  // The old and new counts depend on timing, so they are printed, not checked.
  std::printf("%d swaps; procura answered the old text %d times, the new %d\n", swapped.load(), sawOld, sawNew);
}

// The program is killed (SIGKILL) after ever longer delays during an update; once the next run
// has finished or undone what it left, the folder is the old one or the new one, byte for byte.
TEST_F(DadosAtualizaRede, KilledAtAnyMomentTheFolderIsOldOrNew) {
  server.ServeBytes(kPath, Page(Changed()));
  // One timed update sets how long a whole run takes on this machine.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Update().status, 0);
  // The delays span a whole run, however fast this machine is.
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const Snapshot after = Take(folder());
  ASSERT_NE(after, before);

  const std::string program = QV_DADOS_PROGRAM;
  const std::string dataFolder = folder();
  const std::string root = server.Root();
  std::vector<std::string> argStrings = {program, "atualiza", dataFolder, "--espelho", root};
  std::vector<char*> argv;
  for (std::string& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int sawOld = 0;
  int sawNew = 0;
  constexpr int kTries = 30;
  for (int i = 0; i <= kTries; ++i) {
    // i runs from 0 to 30 over 25 steps, so delays go from 0 to 1.2 runs; with a 50 000 µs run, i
    // = 5 kills after 10 000 µs and the last tries come after the run has ended.
    const auto delay = whole * i / (kTries - 5);
    // Every try starts from the old folder while the server still serves Changed(), so a finished
    // run gives after.
    Restore(dataFolder, before);
    pid_t child = 0;
    posix_spawn_file_actions_t quiet;
    ::posix_spawn_file_actions_init(&quiet);
    ::posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    // Only stdout is silenced here; the child's stderr goes to the test's.
    const int spawned = ::posix_spawn(&child, program.c_str(), &quiet, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&quiet);
    ASSERT_EQ(spawned, 0);
    // A child that has already ended stays a zombie until waitpid, so the kill below still has its
    // target.
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The killed run's leftovers are finished or undone here, before the folder is compared.
    EXPECT_EQ(qv::datasets::RecoverFolder(dataFolder), "") << delay.count();
    const Snapshot now = Take(dataFolder);
    if (now == before) {
      ++sawOld;
    } else if (now == after) {
      ++sawNew;
    } else {
      ADD_FAILURE() << "killed after " << delay.count() << " µs: neither the old folder nor the new one";
    }
    const ProgramRun check = RunQuorvelaDados({"verifica", dataFolder});
    EXPECT_EQ(check.status, 0) << delay.count() << " µs: " << check.out;
  }
  // Both outcomes must occur: the early kills leave the old folder and the late ones the new.
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);
}

}  // namespace
