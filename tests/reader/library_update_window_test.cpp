// F5 and "Adicionar lei…" in real widgets, against the tests' own server on 127.0.0.1: the
// report lists the articles and opens them, the code on screen is opened again, and a cancel or
// a failure leaves the codes byte for byte.

#include "library_update_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "combo_box.h"
#include "data_folder.h"
#include "files.h"
#include "http_test_server.h"
#include "law_page.h"
#include "library_update.h"
#include "main_probe.h"
#include "main_window.h"
#include "os.h"
#include "reference_links.h"
#include "rich_edit.h"
#include "temp_dir.h"

namespace qv::reader {
namespace {

constexpr const char* kPath = "/ccivil_03/leis/l99999.htm";
constexpr const char* kAddress = "https://www.planalto.gov.br/ccivil_03/leis/l99999.htm";
constexpr const char* kOtherPath = "/ccivil_03/leis/l99998.htm";
constexpr const char* kOtherAddress = "https://www.planalto.gov.br/ccivil_03/leis/l99998.htm";
constexpr int kLimitMs = 20000;

// A law page of `count` articles; `changed` adds Art. 41, rewords Art. 5 and revokes Art. 7.
// Art. 3 refers to Art. 41 of its own law and to Art. 2 of the other law of the tests.
// `act`: 1 adds a transitional act whose articles are numbered anew after the law's, 2 the
// same with its Art. 2º changed.
std::string Page(const std::string& number, int count, bool changed, int act = 0) {
  const std::string other = number == "99.999" ? "99.998" : "99.999";
  std::string page = "<html><head><meta charset=\"utf-8\"></head><body><p>LEI Nº " + number +
                     ", DE 1º DE JANEIRO DE 2020.</p><p>Dispõe sobre testes.</p><p>CAPÍTULO I</p>"
                     "<p>DAS COISAS</p>\n";
  const int last = count + (changed ? 1 : 0);
  for (int i = 1; i <= last; ++i) {
    const std::string label = "Art. " + std::to_string(i) + (i < 10 ? "º " : ". ");
    if (changed && i == 7) {
      page += "<p>" + label + "(Revogado pela Lei nº 15.001, de 2026)</p>\n";
    } else if (i == 3) {
      page += "<p>" + label + "Texto do artigo 3, nos termos do art. 41 desta Lei e do art. 2º da Lei nº " + other +
              ", de 1º de janeiro de 2020.</p>\n";
    } else if (changed && i == 5) {
      page += "<p>" + label + "Texto novo do artigo 5, dado pela Lei nº 15.001, de 2026.</p>\n";
    } else {
      page += "<p>" + label + "Texto do artigo " + std::to_string(i) + ".</p>\n";
    }
  }
  if (act > 0) {
    page += "<p>ATO DAS DISPOSIÇÕES CONSTITUCIONAIS TRANSITÓRIAS</p>\n";
    for (int i = 1; i <= 3; ++i) {
      const std::string text = act == 2 && i == 2 ? "Texto novo do ato, artigo " : "Texto do ato, artigo ";
      page += "<p>Art. " + std::to_string(i) + "º " + text + std::to_string(i) + ".</p>\n";
    }
  }
  return page + "<p>Brasília, 1º de janeiro de 2020.</p></body></html>\n";
}

using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const std::string& folder) {
  Snapshot files;
  for (const std::string& name : platform::os::FolderNames(folder)) {
    if (name == datasets::kUpdateLockFile) continue;
    files[name] = platform::os::KindOf(folder + name) == platform::os::EntryKind::kFolder
                      ? "<pasta>"
                      : platform::ReadFileHead(folder + name, 1u << 26).bytes;
  }
  return files;
}

QAction* ActionNamed(QWidget& window, const QString& text) {
  for (QAction* action : window.actions()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

class LibraryUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!datasets::PageFetchAvailable() || !datasets::LawPageReaderBuilt()) {
      GTEST_SKIP() << "this build fetches no pages";
    }
    ASSERT_TRUE(server.Running());
    ::setenv("QUORVELA_ESPELHO", server.Root().c_str(), 1);
    server.ServeBytes(kPath, Page("99.999", 40, false));
    datasets::AddRequest request;
    request.address = kAddress;
    const datasets::AddResult added = datasets::AddLaw(folder(), request, Options());
    ASSERT_EQ(added.error, "");
  }
  void TearDown() override {
    window.reset();
    ::unsetenv("QUORVELA_ESPELHO");
    QApplication::processEvents();
  }

  static datasets::UpdateOptions Options() {
    datasets::UpdateOptions options;
    options.mirrorRoot = datasets::MirrorRoot("");
    options.pauseMilliseconds = 0;
    return options;
  }
  std::string folder() const { return dir.Path() + "dados/"; }
  // The reference of the text shown whose words hold `words`; nullptr when there is none.
  const ReferenceLinks::Link* LinkWith(const QString& words) const {
    for (const ReferenceLinks::Link& link : TformLeisProbe::Links(*window).Links()) {
      if (link.written.contains(words)) return &link;
    }
    return nullptr;
  }
  int CodeOf(const std::string& base) const {
    for (int code = 0; code < window->comboCodigos->count(); ++code) {
      if (window->CodeFiles()[code] == base) return code;
    }
    return -1;
  }

  void Open() {
    window = std::make_unique<TformLeis>(dir.Path(), temp.Path(), &datasets::LoadCatalogueFromFolder, folder());
    window->Library().personalFolder = dir.Path() + "pessoal/dados/";
    window->Library().ShowError = [this](const QString& message) { errors.push_back(message); };
    window->comboCodigosChange(window->comboCodigos);
  }
  LibraryUpdate& Library() { return window->Library(); }

  // Presses F5's action and waits for the report.
  bool RunUpdate() {
    QAction* f5 = ActionNamed(*window, QStringLiteral("Atuali&zar biblioteca…"));
    if (f5 == nullptr || !f5->isEnabled()) return false;
    f5->trigger();
    return QTest::qWaitFor([this] { return !Library().Running(); }, kLimitMs);
  }
  QStringList ReportLines() const {
    QStringList lines;
    const QListWidget* list = window->Library().Window()->lista;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
  }
  QListWidgetItem* ReportItem(const QString& ending) const {
    const QListWidget* list = window->Library().Window()->lista;
    for (int i = 0; i < list->count(); ++i) {
      if (list->item(i)->text().endsWith(ending)) return list->item(i);
    }
    return nullptr;
  }

  test::TempDir dir, temp;
  test::HttpTestServer server;
  std::unique_ptr<TformLeis> window;
  std::vector<QString> errors;
};

TEST_F(LibraryUpdateTest, TheActionsHaveTheirKeysAndAreListed) {
  Open();
  QAction* f5 = ActionNamed(*window, QStringLiteral("Atuali&zar biblioteca…"));
  QAction* add = ActionNamed(*window, QStringLiteral("A&dicionar lei…"));
  ASSERT_NE(f5, nullptr);
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(f5->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(add->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
  bool listed = false;
  for (const Shortcut& shortcut : window->Shortcuts()) {
    if (shortcut.description == QStringLiteral("Adicionar lei…")) listed = true;
  }
  EXPECT_TRUE(listed);
}

TEST_F(LibraryUpdateTest, TheReportListsTheArticlesAndOpensThem) {
  Open();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("5")), "");
  const std::string keyOfArticle5 = window->CurrentKey();
  ASSERT_TRUE(window->Texto->toPlainText().contains(QStringLiteral("Texto do artigo 5")));

  server.ServeBytes(kPath, Page("99.999", 40, true));
  ASSERT_TRUE(RunUpdate());
  const QStringList lines = ReportLines();
  const QString name = QStringLiteral("Lei nº 99.999, de 1º de janeiro de 2020 \u2014 ");
  EXPECT_TRUE(lines.contains(name + QStringLiteral("incluído: Art. 41"))) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains(name + QStringLiteral("alterado: Art. 5º"))) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains(name + QStringLiteral("revogado: Art. 7º"))) << lines.join('\n').toStdString();
  EXPECT_TRUE(Library().Window()->buttonFechar->isEnabled());

  // The code on screen was read again, at the same article.
  EXPECT_EQ(window->CurrentKey(), keyOfArticle5);
  EXPECT_TRUE(window->Texto->toPlainText().contains(QStringLiteral("Texto novo do artigo 5")));

  // A double click opens the article added, as one step of the history.
  QListWidget* list = Library().Window()->lista;
  QListWidgetItem* added = ReportItem(QStringLiteral("incluído: Art. 41"));
  ASSERT_NE(added, nullptr);
  const QPoint at = list->visualItemRect(added).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  EXPECT_TRUE(window->Texto->toPlainText().contains(QStringLiteral("Texto do artigo 41")));
  window->GoBack();
  EXPECT_EQ(window->CurrentKey(), keyOfArticle5);

  // Enter opens the one selected.
  list->setCurrentItem(ReportItem(QStringLiteral("revogado: Art. 7º")));
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_TRUE(window->Texto->toPlainText().contains(QStringLiteral("Revogado pela Lei")));
}

// An article of the transitional act opens from the report, not the law's article of that label.
TEST_F(LibraryUpdateTest, TheReportOpensTheArticleOfItsPart) {
  Open();
  server.ServeBytes(kPath, Page("99.999", 40, false, 1));
  ASSERT_TRUE(RunUpdate());
  server.ServeBytes(kPath, Page("99.999", 40, false, 2));
  ASSERT_TRUE(RunUpdate());
  QListWidgetItem* changed =
      ReportItem(QStringLiteral("alterado: Art. 2º (ATO DAS DISPOSIÇÕES CONSTITUCIONAIS TRANSITÓRIAS)"));
  ASSERT_NE(changed, nullptr) << ReportLines().join('\n').toStdString();
  QListWidget* list = Library().Window()->lista;
  const QPoint at = list->visualItemRect(changed).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  EXPECT_TRUE(window->Texto->toPlainText().contains(QStringLiteral("Texto novo do ato, artigo 2")))
      << window->Texto->toPlainText().toStdString();
  // The law's own Art. 2º is still reached by its label alone.
  ASSERT_EQ(window->GoToArticle(QStringLiteral("2")), "");
  EXPECT_TRUE(window->Texto->toPlainText().contains(QStringLiteral("Texto do artigo 2.")));
  ASSERT_EQ(window->GoToArticle(QStringLiteral("ADCT 2")), "");
  EXPECT_TRUE(window->Texto->toPlainText().contains(QStringLiteral("Texto novo do ato, artigo 2")));
}

// The references are resolved in the files as they are after the update, without a restart.
TEST_F(LibraryUpdateTest, AReferenceToAnArticleTheUpdateAddedLeadsThere) {
  Open();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("3")), "");
  const std::string keyOfArticle3 = window->CurrentKey();
  const ReferenceLinks::Link* link = LinkWith(QStringLiteral("art. 41 desta Lei"));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->target.status, datasets::ReferenceTarget::Status::kNotFound);
  EXPECT_FALSE(link->Followed());

  server.ServeBytes(kPath, Page("99.999", 40, true));
  ASSERT_TRUE(RunUpdate());
  ASSERT_EQ(window->CurrentKey(), keyOfArticle3);
  link = LinkWith(QStringLiteral("art. 41 desta Lei"));
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(link->Followed());
  EXPECT_TRUE(TformLeisProbe::Links(*window).Follow(*link));
  EXPECT_TRUE(window->Texto->toPlainText().contains(QStringLiteral("Texto do artigo 41")));
}

TEST_F(LibraryUpdateTest, AReferenceToALawAddedLeadsToIt) {
  Open();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("3")), "");
  const ReferenceLinks::Link* link = LinkWith(QStringLiteral("Lei nº 99.998"));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->target.status, datasets::ReferenceTarget::Status::kOutsideLibrary);
  EXPECT_FALSE(link->Followed());

  // Added under its page's title, which names its act.
  server.ServeBytes(kOtherPath, Page("99.998", 30, false));
  Library().StartAdd(QString::fromLatin1(kOtherAddress), {});
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Library().Running(); }, kLimitMs));
  ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
  const int added = CodeOf("l99998");
  ASSERT_GE(added, 0);
  ASSERT_EQ(window->CurrentCode(), added);

  window->comboCodigos->setCurrentIndex(CodeOf("l99999"));
  window->comboCodigosChange(window->comboCodigos);
  ASSERT_EQ(window->GoToArticle(QStringLiteral("3")), "");
  link = LinkWith(QStringLiteral("Lei nº 99.998"));
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(link->Followed());
  EXPECT_TRUE(TformLeisProbe::Links(*window).Follow(*link));
  EXPECT_EQ(window->CurrentCode(), added);
  EXPECT_TRUE(window->Texto->toPlainText().contains(QStringLiteral("Texto do artigo 2.")));
}

TEST_F(LibraryUpdateTest, AFailureIsListedAsKeptAndTheCodeStays) {
  Open();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("5")), "");
  const std::string key = window->CurrentKey();
  const Snapshot before = Take(folder());
  server.AnswerStatus(kPath, 404);
  ASSERT_TRUE(RunUpdate());
  const QStringList lines = ReportLines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Lei nº 99.999, de 1º de janeiro de 2020 \u2014 mantido: ")))
      << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains(QStringLiteral("404"))) << lines[0].toStdString();
  EXPECT_EQ(Take(folder()), before);
  // The reader stays on the old code, where it was.
  EXPECT_EQ(window->CurrentKey(), key);
  EXPECT_TRUE(window->Texto->toPlainText().contains(QStringLiteral("Texto do artigo 5")));
}

TEST_F(LibraryUpdateTest, CancelLeavesTheCodesWhole) {
  server.ServeBytes(kOtherPath, Page("99.998", 30, false));
  datasets::AddRequest request;
  request.address = kOtherAddress;
  ASSERT_EQ(datasets::AddLaw(folder(), request, Options()).error, "");
  Open();
  const Snapshot before = Take(folder());
  server.ServeBytes(kOtherPath, Page("99.998", 30, true));
  server.NeverAnswer(kPath);

  QAction* f5 = ActionNamed(*window, QStringLiteral("Atuali&zar biblioteca…"));
  ASSERT_NE(f5, nullptr);
  const std::size_t asked = server.Requests().size();
  f5->trigger();
  ASSERT_TRUE(Library().Running());
  // The main window stays usable meanwhile.
  EXPECT_EQ(window->GoToArticle(QStringLiteral("3")), "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() > asked; }, kLimitMs));
  QTest::mouseClick(Library().Window()->buttonCancelar, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Library().Running(); }, kLimitMs));
  EXPECT_TRUE(Library().Window()->labelEstado->text().contains(QStringLiteral("cancelada")))
      << Library().Window()->labelEstado->text().toStdString();
  EXPECT_EQ(Take(folder()), before);
}

TEST_F(LibraryUpdateTest, AddingALawOpensIt) {
  Open();
  server.ServeBytes(kOtherPath, Page("99.998", 30, false));
  Library().AskLaw = [] {
    return std::make_optional(std::make_pair(QString::fromLatin1(kOtherAddress), QStringLiteral("Lei de Teste")));
  };
  QAction* add = ActionNamed(*window, QStringLiteral("A&dicionar lei…"));
  ASSERT_NE(add, nullptr);
  add->trigger();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Library().Running(); }, kLimitMs));
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(window->comboCodigos->count(), 2);
  EXPECT_EQ(window->comboCodigos->currentText(), QStringLiteral("Lei de Teste"));
  EXPECT_EQ(window->CodeFiles()[window->CurrentCode()], "l99998");
  EXPECT_TRUE(window->Texto->toPlainText().contains(QStringLiteral("LEI")) ||
              window->Texto->toPlainText().contains(QStringLiteral("Texto do artigo")));
}

TEST_F(LibraryUpdateTest, AnAdditionThatFailsSaysWhyAndWritesNothing) {
  Open();
  const Snapshot before = Take(folder());
  server.AnswerStatus(kOtherPath, 404);
  Library().StartAdd(QString::fromLatin1(kOtherAddress), {});
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Library().Running(); }, kLimitMs));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("A lei não foi adicionada: "))) << errors[0].toStdString();
  EXPECT_EQ(Take(folder()), before);
  EXPECT_EQ(window->comboCodigos->count(), 1);
}

// An installed library cannot be written: the first update copies it into the person's folder,
// which is read from then on, and the library stays as it was.
TEST_F(LibraryUpdateTest, AReadOnlyLibraryIsCopiedIntoThePersonsFolder) {
  // Where permissions do not bind (a superuser), the folder is taken for one that cannot be
  // written.
  ASSERT_EQ(::chmod(folder().c_str(), 0555), 0);
  const bool bound = !FolderWritable(folder());
  Open();
  if (!bound) Library().CanWrite = [this](const std::string& path) { return path != folder(); };
  const Snapshot before = Take(folder());
  server.ServeBytes(kPath, Page("99.999", 40, true));
  const bool ran = RunUpdate();
  ::chmod(folder().c_str(), 0755);
  ASSERT_TRUE(ran);
  const std::string personal = dir.Path() + "pessoal/dados/";
  EXPECT_EQ(window->DataDir(), personal);
  EXPECT_EQ(Take(folder()), before);
  EXPECT_NE(Take(personal).at("l99999.dat"), before.at("l99999.dat"));
  EXPECT_EQ(ChooseDataFolder(dir.Path(), std::nullopt, std::nullopt, personal), personal);
}

}  // namespace
}  // namespace qv::reader
