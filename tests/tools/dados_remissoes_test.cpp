// quorvela-dados remissoes, and procura --todos against procura on each code.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "files.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

using qv::test::RunQuorvelaDados;

// std::getline drops each '\n', so a final newline adds no empty line, a '\r' stays in its line,
// and empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line is cut at every tab, and the rest after the last tab is pushed last. So a line without
// tabs gives one field, and "a\t\tb" gives {"a", "", "b"}.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

// The key `arvore` gives the topic titled `title`.
std::string KeyOf(const std::string& folder, const std::string& base, const std::string& title) {
  // Each line of `arvore` output is expected to hold a key and a title, separated by a tab.
  for (const std::string& line : Lines(RunQuorvelaDados({"arvore", folder, base}).out)) {
    const std::vector<std::string> fields = Fields(line);
    // Only a two-field line whose title matches exactly counts, and the first such line wins.
    if (fields.size() == 2 && fields[1] == title) return fields[0];
  }
  // The empty string means no such title; the tests assert on it before using a key.
  return {};
}

std::vector<std::string> Bases(const std::string& folder) {
  std::vector<std::string> bases;
  // Only the last tab field of each `codigos` line is kept as the base, in the order the command
  // prints the codes.
  for (const std::string& line : Lines(RunQuorvelaDados({"codigos", folder}).out)) bases.push_back(Fields(line).back());
  return bases;
}

// procura --todos prints the union of procura on each code, in catalogue order.
void ExpectUnion(const std::string& folder, const std::string& word) {
  const qv::test::ProgramRun all = RunQuorvelaDados({"procura", folder, "--todos", word});
  ASSERT_EQ(all.status, 0) << all.err;
  // The expected union is built by taking each per-code hit "number\tkey\ttitle" in catalogue
  // order and rewriting it as "base\tkey\ttitle". It is plain concatenation, with no removal of
  // duplicates.
  std::string each;
  for (const std::string& base : Bases(folder)) {
    const qv::test::ProgramRun one = RunQuorvelaDados({"procura", folder, base, word});
    ASSERT_EQ(one.status, 0) << one.err;
    for (const std::string& line : Lines(one.out)) {
      const std::vector<std::string> fields = Fields(line);
      // Exactly three fields are required, or the rewrite below would drop or mangle data.
      ASSERT_EQ(fields.size(), 3u) << line;
      each += base + "\t" + fields[1] + "\t" + fields[2] + "\n";
    }
  }
  // The comparison is byte for byte, so the order of codes and of hits within each code both
  // count.
  EXPECT_EQ(all.out, each) << word;
}

class RemissoesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each triple gives the fixture file, the base name it is built under, and the display name
    // passed with --nome.
    for (const auto& [source, base, name] : std::vector<std::array<std::string, 3>>{
             {"cp.md", "cp", "Código Penal (Decreto-Lei nº 2.848/1940) — texto de 18/07/2025"},
             {"cpp.md", "cpp", "Código de Processo Penal (Decreto-Lei nº 3.689/1941) — texto de 18/07/2025"},
             {"eca.md", "eca", "Estatuto da Criança e do Adolescente (Lei nº 8.069/1990) — texto de 18/07/2025"},
         }) {
      // Each `monta` adds one code to the same folder, and a failure stops SetUp with its standard
      // error shown.
      const qv::test::ProgramRun run = RunQuorvelaDados(
          {"monta", std::string(QV_FIXTURES_DIR) + "/remissoes/" + source, Folder(), base, "--nome", name});
      ASSERT_EQ(run.status, 0) << run.err;
    }
  }
  std::string Folder() const { return dir_.Path() + "dados"; }

  // A fresh temporary folder for each test, so the three codes are rebuilt every time.
  qv::test::TempDir dir_;
};

TEST_F(RemissoesTest, OneTopicListsWordsAndTargets) {
  // The keys are looked up by title because `monta` assigns them.
  const std::string art47 = KeyOf(Folder(), "cp", "Art. 47");
  const std::string art57 = KeyOf(Folder(), "cp", "Art. 57");
  // Without this check, an empty key would silently build a wrong expectation.
  ASSERT_FALSE(art47.empty());
  qv::test::ProgramRun run = RunQuorvelaDados({"remissoes", Folder(), "cp", art57});
  EXPECT_EQ(run.status, 0) << run.err;
  // Each line of `remissoes` output is "cited words\tbase key title" for a citation that resolves
  // inside the library.
  EXPECT_EQ(run.out, "inciso III do art. 47 deste Código\tcp " + art47 + " Art. 47\n");

  run = RunQuorvelaDados({"remissoes", Folder(), "cpp", KeyOf(Folder(), "cpp", "Art. 555")});
  EXPECT_EQ(run.status, 0) << run.err;
  // A citation can lead to another code: cpp's Art. 555 lists two cp articles, in the order they
  // appear.
  EXPECT_EQ(run.out, "art. 14\tcp " + KeyOf(Folder(), "cp", "Art. 14") + " Art. 14\nart. 27 do Código Penal\tcp " +
                         KeyOf(Folder(), "cp", "Art. 27") + " Art. 27\n");

  // The law of the Statute's Art. 244-B is not in this library; the notes' laws are not listed.
  run = RunQuorvelaDados({"remissoes", Folder(), "eca", KeyOf(Folder(), "eca", "Art. 244-B")});
  // A law that is not in the library is printed as "fora da biblioteca:" and its name, with no
  // key.
  EXPECT_EQ(run.out, "art. 1º da Lei n o 8.072, de 25 de julho de 1990\tfora da biblioteca: Lei nº 8.072/1990\n");
}

TEST_F(RemissoesTest, WholeCodeListsEveryTopicInOrder) {
  const qv::test::ProgramRun whole = RunQuorvelaDados({"remissoes", Folder(), "cp"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  // A topic with children shows its first child's text: the tree lists some texts twice, the
  // whole code once each, in the same order.
  std::string joined;
  // Holds the previous topic's output, so that a run of identical outputs is added only once.
  std::string previous;
  for (const std::string& line : Lines(RunQuorvelaDados({"arvore", Folder(), "cp"}).out)) {
    // `remissoes` is asked topic by topic, in the order of the tree, using the first field of each
    // `arvore` line as the key.
    const std::string topic = RunQuorvelaDados({"remissoes", Folder(), "cp", Fields(line)[0]}).out;
    if (topic != previous) joined += topic;
    previous = topic;
  }
  EXPECT_EQ(whole.out, joined);
  // At least one line of the whole code says "não encontrado", so unresolved citations are listed
  // as well.
  EXPECT_NE(whole.out.find("não encontrado"), std::string::npos);
}

TEST_F(RemissoesTest, Errors) {
  // Missing or extra arguments are usage errors with status 2, while an unknown code, key or
  // folder gives 1.
  EXPECT_EQ(RunQuorvelaDados({"remissoes", Folder()}).status, 2);
  EXPECT_EQ(RunQuorvelaDados({"remissoes", Folder(), "cp", "1", "2"}).status, 2);
  EXPECT_EQ(RunQuorvelaDados({"remissoes", Folder(), "nenhum"}).status, 1);
  EXPECT_EQ(RunQuorvelaDados({"remissoes", Folder(), "cp", "9-9-9"}).status, 1);
  EXPECT_EQ(RunQuorvelaDados({"remissoes", dir_.Path() + "falta", "cp"}).status, 1);
  const qv::test::ProgramRun help = RunQuorvelaDados({"remissoes", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("fora da biblioteca"), std::string::npos);
}

TEST_F(RemissoesTest, SearchOfEveryCodeIsTheUnionOfEach) {
  // The words include one with a space in it and one that may find nothing; both go through the
  // same comparison.
  for (const char* word : {"pena", "art", "interdição", "inexistente", "Código Penal"}) ExpectUnion(Folder(), word);
  EXPECT_EQ(RunQuorvelaDados({"procura", dir_.Path() + "falta", "--todos", "pena"}).status, 1);
  // A code whose search text cannot be read (past its cap; one that is gone leaves the
  // catalogue) is said, the others searched.
  dir_.Write("dados/cpp.prc", std::string(qv::platform::kMaxTextFileBytes + 1, 'x'));
  // cpp.prc is now one byte over kMaxTextFileBytes, yet the run keeps status 0 and names that file
  // on standard error.
  const qv::test::ProgramRun run = RunQuorvelaDados({"procura", Folder(), "--todos", "pena"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quorvela-dados procura: erro na leitura do texto de procura cpp.prc\n");
  // Expected: cp's and eca's own hits with the first field replaced by the base, while the part
  // after the first tab keeps key and title.
  std::string others;
  for (const char* base : {"cp", "eca"}) {
    for (const std::string& line : Lines(RunQuorvelaDados({"procura", Folder(), base, "pena"}).out)) {
      others += std::string(base) + "\t" + line.substr(line.find('\t') + 1) + "\n";
    }
  }
  // This makes sure cp has hits, so the equality below cannot pass on two empty outputs.
  EXPECT_NE(run.out.find("cp\t"), std::string::npos);
  EXPECT_EQ(run.out, others);
}

TEST(RemissoesLibraryTest, SearchOfEveryBundledCodeIsTheUnionOfEach) {
  const std::string folder = std::string(QV_BIN_DIR) + "/dados";
  // Without Codigos.ini there is no catalogue next to the binary, so the test is skipped.
  if (!qv::platform::FileExists(folder + "/Codigos.ini")) GTEST_SKIP() << "no bundled library";
  for (const char* word : {"feminicídio", "prazo", "inexistentezz"}) ExpectUnion(folder, word);
}

}  // namespace
