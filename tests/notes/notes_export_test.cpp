// Export and import of the notes: the JSON backup, the readable Markdown, and the command.

#include "notes_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files.h"
#include "run_program.h"
#include "temp_dir.h"

namespace qv::notes {
namespace {

// The code the Penal-code article in Fill belongs to.
const CodeRef kPenal{"cp", "Código Penal"};

// A store with a bit of everything, some of it in awkward characters.
void Fill(NotesStore& store) {
  // ASSERT in this void helper returns from Fill only, not from the calling test.
  const ArticleRef feminicidio = ArticleRef::FromTitle(kPenal, "Art. 121-A - Feminicídio");
  // Fill leaves 2 articles, 1 mark, 1 highlight and 2 notes, which are the counts the command test
  // expects.
  ASSERT_TRUE(store.SetMarked(feminicidio, true));
  ASSERT_TRUE(store.AddHighlight(feminicidio, "contra a mulher",
                                 "Matar a mulher por razões da condição do sexo feminino ", ""));
  // Newline, quote, tab, backslash and a control byte exercise the JSON escapes and the Markdown
  // escaping.
  ASSERT_TRUE(store.AddNote(feminicidio, "Lei 14.994/2024:\n\"pacote antifeminicídio\"\ttab \\ barra \x01"));
  // A four-byte UTF-8 sequence in a second code, so exports span two codes.
  ASSERT_TRUE(store.AddNote(ArticleRef::FromLabel(CodeRef{"cf", "Constituição Federal"}, "5"),
                            "cláusula pétrea \xF0\x9F\x93\x9C"));
}

class Export : public ::testing::Test {
 protected:
  // Uses EXPECT, not ASSERT, so a read-only store is still returned after the failure is reported.
  std::unique_ptr<NotesStore> Open(const std::string& name) {
    OpenResult opened = NotesStore::Open(dir_.Path() + name);
    EXPECT_FALSE(opened.store->ReadOnly()) << opened.message;
    return std::move(opened.store);
  }
  test::TempDir dir_;
};

TEST_F(Export, JsonRoundTripIsCompleteAndImportingTwiceAddsNothing) {
  std::unique_ptr<NotesStore> from = Open("a.sqlite");
  Fill(*from);
  const std::vector<ArticleRecord> before = from->AllArticles();
  const std::string json = WriteNotesJson(before);

  const NotesJson read = ReadNotesJson(json);
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.records.size(), before.size());

  std::unique_ptr<NotesStore> to = Open("b.sqlite");
  // Merging into an empty store counts everything as new: 1 mark, 1 highlight, 2 notes.
  const std::optional<NotesStore::MergeCounts> first = to->Merge(read.records);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->marks, 1);
  EXPECT_EQ(first->highlights, 1);
  EXPECT_EQ(first->notes, 2);
  // A second merge of the same JSON must count nothing, so merging detects what the store already
  // holds.
  const std::optional<NotesStore::MergeCounts> second = to->Merge(ReadNotesJson(json).records);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->marks + second->highlights + second->notes, 0);

  const std::vector<ArticleRecord> after = to->AllArticles();
  ASSERT_EQ(after.size(), before.size());
  // Compares by position, which relies on AllArticles giving the same order in both stores.
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].article.code.base, before[i].article.code.base);
    EXPECT_EQ(after[i].article.code.law, before[i].article.code.law);
    EXPECT_EQ(after[i].article.label, before[i].article.label);
    EXPECT_EQ(after[i].article.title, before[i].article.title);
    EXPECT_EQ(after[i].markedAt, before[i].markedAt);
    ASSERT_EQ(after[i].notes.size(), before[i].notes.size());
    for (std::size_t n = 0; n < after[i].notes.size(); ++n) {
      EXPECT_EQ(after[i].notes[n].text, before[i].notes[n].text);
      EXPECT_EQ(after[i].notes[n].created, before[i].notes[n].created);
    }
    ASSERT_EQ(after[i].highlights.size(), before[i].highlights.size());
    for (std::size_t h = 0; h < after[i].highlights.size(); ++h) {
      EXPECT_EQ(after[i].highlights[h].anchor.quote, before[i].highlights[h].anchor.quote);
      EXPECT_EQ(after[i].highlights[h].anchor.before, before[i].highlights[h].anchor.before);
    }
  }
  // The exports of the two stores are the same text.
  EXPECT_EQ(WriteNotesJson(after), json);
}

TEST_F(Export, AnImportAddsOnlyWhatIsNew) {
  std::unique_ptr<NotesStore> store = Open("a.sqlite");
  Fill(*store);
  std::vector<ArticleRecord> records = store->AllArticles();
  // A note the store does not hold yet; merging the store's own records back must count only this
  // one.
  records[0].notes.push_back(Note{0, "nota nova", 5, 5});
  const std::optional<NotesStore::MergeCounts> merged = store->Merge(records);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->notes, 1);
  EXPECT_EQ(merged->marks + merged->highlights, 0);
}

struct Malformed {
  const char* name;
  std::string json;
};

class MalformedJson : public ::testing::TestWithParam<Malformed> {};

// Every malformed input yields no records and an error that starts with "linha ".
TEST_P(MalformedJson, IsRefusedWithALineAndNothingRead) {
  const NotesJson read = ReadNotesJson(GetParam().json);
  EXPECT_TRUE(read.records.empty());
  EXPECT_TRUE(read.error.starts_with("linha ")) << read.error;
}

// A valid head up to the articles value; each case appends its own rest.
const std::string kHead = "{\"formato\": \"quorvela-anotacoes\", \"versao\": 1, \"artigos\": ";

// DeepUnknown nests 100,000 arrays inside an unknown key, and it must still be refused with a line
// number.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedJson,
    ::testing::Values(
        Malformed{"Empty", ""}, Malformed{"NotAnObject", "[]"},
        Malformed{"OtherFormat", "{\"formato\": \"outro\", \"versao\": 1, \"artigos\": []}"},
        Malformed{"LaterVersion", "{\"formato\": \"quorvela-anotacoes\", \"versao\": 2, \"artigos\": []}"},
        Malformed{"NoArticles", "{\"formato\": \"quorvela-anotacoes\", \"versao\": 1}"},
        Malformed{"Unclosed", kHead + "[{\"codigo\": \"cp\", \"artigo\": \"1\""},
        Malformed{"TrailingText", kHead + "[]} x"},
        Malformed{"TrailingComma", kHead + "[{\"codigo\": \"cp\", \"artigo\": \"1\",}]}"},
        Malformed{"NoLabel", kHead + "[{\"codigo\": \"cp\"}]}"},
        Malformed{"NotALabel", kHead + "[{\"codigo\": \"cp\", \"artigo\": \"Preâmbulo\"}]}"},
        Malformed{"Fraction", kHead + "[{\"codigo\": \"cp\", \"artigo\": \"1\", \"marcado\": 1.5}]}"},
        Malformed{"HugeNumber",
                  kHead + "[{\"codigo\": \"cp\", \"artigo\": \"1\", \"marcado\": 12345678901234567890}]}"},
        Malformed{"NotUtf8", kHead + "[{\"codigo\": \"c\xE7\", \"artigo\": \"1\"}]}"},
        Malformed{"RawControl", kHead + "[{\"codigo\": \"c\nx\", \"artigo\": \"1\"}]}"},
        Malformed{"LoneSurrogate", kHead + "[{\"codigo\": \"\\ud800\", \"artigo\": \"1\"}]}"},
        Malformed{"RepeatedKey", kHead + "[{\"codigo\": \"cp\", \"codigo\": \"cc\", \"artigo\": \"1\"}]}"},
        Malformed{"NoteWithoutText", kHead + "[{\"codigo\": \"cp\", \"artigo\": \"1\", \"notas\": [{}]}]}"},
        Malformed{"WrongType", kHead + "[{\"codigo\": 5, \"artigo\": \"1\"}]}"},
        Malformed{"DeepUnknown", kHead + "[], \"extra\": " + std::string(100000, '[') + "}"}),
    [](const ::testing::TestParamInfo<Malformed>& info) { return info.param.name; });

TEST(NotesJsonReader, PassesOverUnknownKeysAndReadsEscapes) {
  const NotesJson read = ReadNotesJson(
      kHead +
      "[{\"codigo\": \"cp\", \"lei\": \"C\\u00f3digo Penal\", \"artigo\": \"art. 121-a\", \"cor\": [1, {\"a\": null}],"
      " \"notas\": [{\"texto\": \"\\ud83d\\udcdc \\\"x\\\"\", \"criada\": 3, \"alterada\": 2}]}], \"app\": true}");
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.records.size(), 1u);
  EXPECT_EQ(read.records[0].article.code.law, "Código Penal");
  EXPECT_EQ(read.records[0].article.label, "121-A");
  ASSERT_EQ(read.records[0].notes.size(), 1u);
  EXPECT_EQ(read.records[0].notes[0].text, "\xF0\x9F\x93\x9C \"x\"");
  EXPECT_EQ(read.records[0].notes[0].updated, 3);  // never before its creation
}

TEST_F(Export, MarkdownGroupsByCodeQuotesTheTextAndSaysWhatIsGone) {
  std::unique_ptr<NotesStore> store = Open("a.sqlite");
  Fill(*store);
  MarkdownOptions options;
  // Returns the article's current text, or nullopt when the article is no longer in the law.
  options.text = [](const ArticleRef& article) -> std::optional<std::string> {
    if (article.code.base == "cf") return std::nullopt;  // the article left the law
    return "Art. 121-A. Matar a mulher por razões da condição do sexo feminino:\nPena - reclusão.";
  };
  const std::string markdown = WriteNotesMarkdown(store->AllArticles(), options);
  EXPECT_NE(markdown.find("\n## Código Penal\n"), std::string::npos) << markdown;
  EXPECT_NE(markdown.find("\n### Art. 121-A - Feminicídio\n"), std::string::npos);
  EXPECT_NE(markdown.find("> Art. 121-A. Matar a mulher"), std::string::npos);
  EXPECT_NE(markdown.find("> Pena - reclusão."), std::string::npos);
  // The highlight's words are no longer in the text given.
  EXPECT_NE(markdown.find("\xE2\x80\x9C"
                          "contra a mulher"
                          "\xE2\x80\x9D (grifo sem lugar)"),
            std::string::npos);
  EXPECT_NE(markdown.find("\n## Constituição Federal\n"), std::string::npos);
  EXPECT_NE(markdown.find("*Este artigo não está mais na lei.*"), std::string::npos);
  // A note's second line stays inside its item; Markdown's own characters are escaped.
  EXPECT_NE(markdown.find("Lei 14.994/2024:\n  \"pacote antifeminic"), std::string::npos);
  EXPECT_NE(markdown.find("tab \\\\ barra"), std::string::npos);
  // The Código Penal section comes before Constituição Federal.
  EXPECT_LT(markdown.find("## Código Penal"), markdown.find("## Constituição Federal"));
}

TEST_F(Export, TheCommandExportsAndImportsThroughTheAtomicWriter) {
  {
    std::unique_ptr<NotesStore> store = Open("a.sqlite");
    Fill(*store);
  }
  const std::string json = dir_.Path() + "backup.json";
  test::ProgramRun run = test::RunQuorvelaDados({"anotacoes", "exporta", json, "--banco", dir_.Path() + "a.sqlite"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("2 artigos, 1 marcados, 1 grifos, 2 notas"), std::string::npos) << run.err;
  EXPECT_EQ(ReadNotesFile(json).records.size(), 2u);

  // The import target lies in a subfolder that does not exist yet; the later export from it shows
  // the database was made there.
  run = test::RunQuorvelaDados({"anotacoes", "importa", json, "--banco", dir_.Path() + "novo/b.sqlite"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("1 marcas, 1 grifos e 2 notas novos"), std::string::npos) << run.err;
  // Importing the same backup again adds nothing.
  run = test::RunQuorvelaDados({"anotacoes", "importa", json, "--banco", dir_.Path() + "novo/b.sqlite"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("0 marcas, 0 grifos e 0 notas novos"), std::string::npos) << run.err;

  const std::string markdown = dir_.Path() + "notas.md";
  run = test::RunQuorvelaDados({"anotacoes", "exporta", markdown, "--banco", dir_.Path() + "novo/b.sqlite"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(dir_.Read("notas.md").starts_with("# Anotações do Quorvela\n"));

  // While a reader holds the database, importing is refused and exporting still works.
  {
    // A writable store held open here makes import exit with 1 and a message, while export still
    // exits with 0.
    OpenResult held = NotesStore::Open(dir_.Path() + "a.sqlite");
    ASSERT_FALSE(held.store->ReadOnly());
    run = test::RunQuorvelaDados({"anotacoes", "importa", json, "--banco", dir_.Path() + "a.sqlite"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Outra janela do Quorvela"), std::string::npos) << run.err;
    run = test::RunQuorvelaDados({"anotacoes", "exporta", json, "--banco", dir_.Path() + "a.sqlite"});
    EXPECT_EQ(run.status, 0) << run.err;
  }

  // Errors: a malformed file, a missing database, usage.
  dir_.Write("ruim.json", "{\"formato\": 1}");
  run =
      test::RunQuorvelaDados({"anotacoes", "importa", dir_.Path() + "ruim.json", "--banco", dir_.Path() + "c.sqlite"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("linha 1"), std::string::npos) << run.err;
  EXPECT_FALSE(dir_.Exists("c.sqlite"));
  // Exporting from a missing database exits with 1 and does not create it.
  run = test::RunQuorvelaDados({"anotacoes", "exporta", json, "--banco", dir_.Path() + "nenhum.sqlite"});
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(dir_.Exists("nenhum.sqlite"));
  // An unknown subcommand or option is a usage error, with exit status 2.
  EXPECT_EQ(test::RunQuorvelaDados({"anotacoes", "apaga", json}).status, 2);
  EXPECT_EQ(test::RunQuorvelaDados({"anotacoes", "exporta", json, "--outro", "x"}).status, 2);
}

}  // namespace
}  // namespace qv::notes
