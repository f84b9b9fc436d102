// F5 and "Adicionar lei…" in real widgets, against the tests' own server on 127.0.0.1: the
// report lists the articles and opens them, the code on screen is opened again, and a cancel or
// a failure leaves the codes byte for byte.

#include "library_update_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "add_law_window.h"
#include "combo_box.h"
#include "data_folder.h"
#include "files.h"
#include "http_test_server.h"
#include "law_page.h"
#include "library_refresh.h"
#include "library_update.h"
#include "main_probe.h"
#include "main_window.h"
#include "os.h"
#include "reference_links.h"
#include "rich_edit.h"
#include "temp_dir.h"

namespace qv::reader {
namespace {

// kPath is what the test server answers; kAddress is the full address handed to AddLaw. The
// fixture adds this law first.
constexpr const char* kPath = "/ccivil_03/leis/l99999.htm";
constexpr const char* kAddress = "https://www.planalto.gov.br/ccivil_03/leis/l99999.htm";
// The second law of the tests, the one that each page's Art. 3 refers to.
constexpr const char* kOtherPath = "/ccivil_03/leis/l99998.htm";
constexpr const char* kOtherAddress = "https://www.planalto.gov.br/ccivil_03/leis/l99998.htm";
// The limit, in milliseconds, of every wait for a run to end or for a request to arrive.
constexpr int kLimitMs = 20000;

// A law page of `count` articles; `changed` adds Art. 41, rewords Art. 5 and revokes Art. 7.
// Art. 3 refers to Art. 41 of its own law and to Art. 2 of the other law of the tests.
// `act`: 1 adds a transitional act whose articles are numbered anew after the law's, 2 the
// same with its Art. 2º changed.
std::string Page(const std::string& number, int count, bool changed, int act = 0) {
  // Each page names the other test law, so Art. 3 of one law always refers to the other.
  const std::string other = number == "99.999" ? "99.998" : "99.999";
  std::string page = "<html><head><meta charset=\"utf-8\"></head><body><p>LEI Nº " + number +
                     ", DE 1º DE JANEIRO DE 2020.</p><p>Dispõe sobre testes.</p><p>CAPÍTULO I</p>"
                     "<p>DAS COISAS</p>\n";
  // changed writes one article more, so a count of 40 gives Art. 1 to Art. 41.
  const int last = count + (changed ? 1 : 0);
  for (int i = 1; i <= last; ++i) {
    // Articles below 10 take the ordinal sign and the rest a period, as in "Art. 5º " and "Art.
    // 41. ".
    const std::string label = "Art. " + std::to_string(i) + (i < 10 ? "º " : ". ");
    // Art. 7 is revoked only when changed. Art. 3 keeps its references in every version, and only
    // Art. 5 is reworded.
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
    // The act numbers its articles from 1 again, so its Art. 2º shares its label with the law's
    // Art. 2º. An act of 2 rewords only that article.
    page += "<p>ATO DAS DISPOSIÇÕES CONSTITUCIONAIS TRANSITÓRIAS</p>\n";
    for (int i = 1; i <= 3; ++i) {
      const std::string text = act == 2 && i == 2 ? "Texto novo do ato, artigo " : "Texto do ato, artigo ";
      page += "<p>Art. " + std::to_string(i) + "º " + text + std::to_string(i) + ".</p>\n";
    }
  }
  return page + "<p>Brasília, 1º de janeiro de 2020.</p></body></html>\n";
}

using Snapshot = std::map<std::string, std::string>;

// Maps each name in the folder to its bytes, or to a marker for a subfolder, so two snapshots are
// equal only when the same files hold the same contents. Subfolders' contents are not compared.
// ReadFileHead reads at most 1u << 26 bytes, that is 67108864, per file.
Snapshot Take(const std::string& folder) {
  Snapshot files;
  for (const std::string& name : platform::os::FolderNames(folder)) {
    // The locks are the folder's own, not the library's content.
    if (name == datasets::kUpdateLockFile || name == datasets::kSwapLockFile) continue;
    files[name] = platform::os::KindOf(folder + name) == platform::os::EntryKind::kFolder
                      ? "<pasta>"
                      : platform::ReadFileHead(folder + name, 1u << 26).bytes;
  }
  return files;
}

// Returns the first action whose text matches exactly, ampersand included, or nullptr.
QAction* ActionNamed(QWidget& window, const QString& text) {
  for (QAction* action : window.actions()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

// Every test starts with one law of 40 articles from kPath, already built in the data folder under
// dir before any window is opened. A test changes what the server answers to make the next run see
// changes.
class LibraryUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!datasets::PageFetchAvailable() || !datasets::LawPageReaderBuilt()) {
      GTEST_SKIP() << "this build fetches no pages";
    }
    ASSERT_TRUE(server.Running());
    ::setenv("QUORVELA_ESPELHO", server.Root().c_str(), 1);
    // The law is added before Open, so the window's first load already lists it.
    server.ServeBytes(kPath, Page("99.999", 40, false));
    datasets::AddRequest request;
    request.address = kAddress;
    const datasets::AddResult added = datasets::AddLaw(folder(), request, Options());
    ASSERT_EQ(added.error, "");
  }
  void TearDown() override {
    // The window is destroyed first, then the environment variable is cleared and pending events
    // are processed before the next test.
    window.reset();
    ::unsetenv("QUORVELA_ESPELHO");
    QApplication::processEvents();
  }

  // today stays empty unless a test passes a date, as the test of the person's copy does to build
  // two versions with different dates.
  static datasets::UpdateOptions Options(const std::string& today = {}) {
    datasets::UpdateOptions options;
    options.today = today;
    options.mirrorRoot = datasets::MirrorRoot("");
    options.pauseMilliseconds = 0;
    return options;
  }
  // The trailing slash lets file names be appended directly, as Take does with folder + name.
  std::string folder() const { return dir.Path() + "dados/"; }
  // The reference of the text shown whose words hold `words`; nullptr when there is none.
  const ReferenceLinks::Link* LinkWith(const QString& words) const {
    // The returned pointer refers into the probe's list. The tests fetch it again after a run
    // instead of keeping the old one.
    for (const ReferenceLinks::Link& link : TformLeisProbe::Links(*window).Links()) {
      if (link.written.contains(words)) return &link;
    }
    return nullptr;
  }
  // Index in the combo of the code whose file base is base, or -1 when none is.
  int CodeOf(const std::string& base) const {
    for (int code = 0; code < window->comboCodigos->count(); ++code) {
      if (window->CodeFiles()[code] == base) return code;
    }
    return -1;
  }

  // The window gets dir's root and temp, and reads data or the default folder. The personal folder
  // and the error sink are set before the first comboCodigosChange, so the code is shown with both
  // in place.
  void Open(const std::string& data = {}) {
    window = std::make_unique<TformLeis>(dir.Path(), temp.Path(), &datasets::LoadCatalogueFromFolder,
                                         data.empty() ? folder() : data);
    window->Library().personalFolder = dir.Path() + "pessoal/dados/";
    // Errors are collected instead of shown, and several tests require the list to stay empty.
    window->Library().ShowError = [this](const QString& message) { errors.push_back(message); };
    // Calling the change handler directly shows the current code, as a selection would.
    window->comboCodigosChange(window->comboCodigos);
  }
  LibraryUpdate& Library() { return window->Library(); }

  // Presses F5's action and waits for the report.
  bool RunUpdate() {
    // Returns false when the action is missing or disabled. Otherwise it returns true only if the
    // run ends within kLimitMs.
    QAction* f5 = ActionNamed(*window, QStringLiteral("Atuali&zar biblioteca…"));
    if (f5 == nullptr || !f5->isEnabled()) return false;
    f5->trigger();
    return QTest::qWaitFor([this] { return !Library().Running(); }, kLimitMs);
  }
  // Opens "Adicionar lei…", types the law and presses "Adicionar".
  TformAdicionarLei* AskToAdd(const char* address, const QString& name = {}, const QString& base = {}) {
    QAction* add = ActionNamed(*window, QStringLiteral("A&dicionar lei…"));
    if (add == nullptr) return nullptr;
    add->trigger();
    TformAdicionarLei* dialog = Library().AddWindow();
    if (dialog == nullptr || !dialog->isVisible()) return nullptr;
    // A dialog left open after a refusal still holds the earlier text, so each field is cleared
    // before typing.
    for (QLineEdit* edit : {dialog->editEndereco, dialog->editNome, dialog->editBase}) edit->clear();
    QTest::keyClicks(dialog->editEndereco, QString::fromLatin1(address));
    QTest::keyClicks(dialog->editNome, name);
    QTest::keyClicks(dialog->editBase, base);
    QTest::mouseClick(dialog->buttonOK, Qt::LeftButton);
    return dialog;
  }
  QStringList ReportLines() const {
    QStringList lines;
    const QListWidget* list = window->Library().Window()->lista;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
  }
  // The first report line that ends with ending, or nullptr.
  QListWidgetItem* ReportItem(const QString& ending) const {
    const QListWidget* list = window->Library().Window()->lista;
    for (int i = 0; i < list->count(); ++i) {
      if (list->item(i)->text().endsWith(ending)) return list->item(i);
    }
    return nullptr;
  }

  // dir holds the data folder and the personal folder; temp is the window's second path.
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

  // With the changed page, the run finds Art. 41 added, Art. 5 reworded and Art. 7 revoked.
  server.ServeBytes(kPath, Page("99.999", 40, true));
  ASSERT_TRUE(RunUpdate());
  const QStringList lines = ReportLines();
  // Every report line is the law's name, a dash, then the kind of change and the article.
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
  // The item is clicked to select it, then double-clicked at the center of its rectangle.
  const QPoint at = list->visualItemRect(added).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  EXPECT_TRUE(window->Texto->toPlainText().contains(QStringLiteral("Texto do artigo 41")));
  // One GoBack returns to Art. 5, so opening from the report added exactly one step.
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
  // The first run brings in the act. The second changes only the act's Art. 2, so the report lists
  // that change tagged with the act's heading.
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
  // Before the update, Art. 41 does not exist, so the reference is not found and cannot be
  // followed.
  EXPECT_EQ(link->target.status, datasets::ReferenceTarget::Status::kNotFound);
  EXPECT_FALSE(link->Followed());

  server.ServeBytes(kPath, Page("99.999", 40, true));
  ASSERT_TRUE(RunUpdate());
  // The update reopened the same article, so the links fetched below are those of the text read
  // again.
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
  // Before the other law is added, the reference points outside the library.
  EXPECT_EQ(link->target.status, datasets::ReferenceTarget::Status::kOutsideLibrary);
  EXPECT_FALSE(link->Followed());

  // Added under its page's title, which names its act.
  server.ServeBytes(kOtherPath, Page("99.998", 30, false));
  // The add starts without the dialog's fields. A dialog still visible once the run ends means a
  // refusal, and its label goes into the failure message.
  Library().StartAdd(QString::fromLatin1(kOtherAddress), {});
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Library().Running(); }, kLimitMs));
  ASSERT_FALSE(Library().AddWindow()->isVisible()) << Library().AddWindow()->labelEstado->text().toStdString();
  const int added = CodeOf("l99998");
  ASSERT_GE(added, 0);
  // The law just added becomes the current code.
  ASSERT_EQ(window->CurrentCode(), added);

  // Selecting the first law again goes through the combo and its handler, as Open does.
  window->comboCodigos->setCurrentIndex(CodeOf("l99999"));
  window->comboCodigosChange(window->comboCodigos);
  ASSERT_EQ(window->GoToArticle(QStringLiteral("3")), "");
  link = LinkWith(QStringLiteral("Lei nº 99.998"));
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(link->Followed());
  EXPECT_TRUE(TformLeisProbe::Links(*window).Follow(*link));
  // Following the reference switches to the added code, at its Art. 2.
  EXPECT_EQ(window->CurrentCode(), added);
  EXPECT_TRUE(window->Texto->toPlainText().contains(QStringLiteral("Texto do artigo 2.")));
}

TEST_F(LibraryUpdateTest, AFailureIsListedAsKeptAndTheCodeStays) {
  Open();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("5")), "");
  const std::string key = window->CurrentKey();
  const Snapshot before = Take(folder());
  // A 404 for the only law makes the run fail on it.
  server.AnswerStatus(kPath, 404);
  ASSERT_TRUE(RunUpdate());
  const QStringList lines = ReportLines();
  // Exactly one line, the law marked as kept with the status code, and the folder is left
  // unchanged.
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
  // A second law is added before Open. It is then served changed while kPath never answers, so the
  // run has a change to write but cannot finish by itself.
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
  // Requests are counted before the run, so the wait below knows the run has reached the server
  // before the cancel.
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
  TformAdicionarLei* dialog = AskToAdd(kOtherAddress, QStringLiteral("Lei de Teste"));
  ASSERT_NE(dialog, nullptr);
  // At work, the window says so and can be cancelled; the fields wait.
  ASSERT_TRUE(Library().Running());
  EXPECT_TRUE(dialog->progresso->isVisible());
  EXPECT_TRUE(dialog->buttonCancelar->isEnabled());
  EXPECT_FALSE(dialog->buttonOK->isEnabled());
  EXPECT_TRUE(dialog->editEndereco->isReadOnly());
  EXPECT_TRUE(dialog->labelEstado->text().startsWith(QStringLiteral("Buscando a página")))
      << dialog->labelEstado->text().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Library().Running(); }, kLimitMs));
  EXPECT_FALSE(dialog->isVisible()) << dialog->labelEstado->text().toStdString();
  EXPECT_TRUE(errors.empty());
  // Two codes now, and the added one is current under the name typed.
  ASSERT_EQ(window->comboCodigos->count(), 2);
  EXPECT_EQ(window->comboCodigos->currentText(), QStringLiteral("Lei de Teste"));
  EXPECT_EQ(window->CodeFiles()[window->CurrentCode()], "l99998");
  // Either the heading or an article's text is accepted, since which topic opens first is not
  // pinned.
  EXPECT_TRUE(window->Texto->toPlainText().contains(QStringLiteral("LEI")) ||
              window->Texto->toPlainText().contains(QStringLiteral("Texto do artigo")));
}

TEST_F(LibraryUpdateTest, CancellingAnAdditionWritesNothing) {
  Open();
  const Snapshot before = Take(folder());
  // The page never answers, so the add is still waiting when it is cancelled.
  server.NeverAnswer(kOtherPath);
  const std::size_t asked = server.Requests().size();
  TformAdicionarLei* dialog = AskToAdd(kOtherAddress);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Library().Running());
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() > asked; }, kLimitMs));
  // The main window stays usable meanwhile.
  EXPECT_EQ(window->GoToArticle(QStringLiteral("3")), "");
  QTest::mouseClick(dialog->buttonCancelar, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Library().Running(); }, kLimitMs));
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(Take(folder()), before);
  // Still only the law the fixture added.
  EXPECT_EQ(window->comboCodigos->count(), 1);
}

// A base name that cannot be taken is asked for in the window, in words of the window: the
// person types another there and the law is added under it.
TEST_F(LibraryUpdateTest, ARefusedBaseNameIsAskedForInTheWindow) {
  struct Case {
    const char* base;
    const char* says;
  };
  // An empty base lets the base come from the page, which collides with the law already present.
  // "a/b" holds a separator, and the long name has 52 characters, over the limit of 50.
  const Case cases[] = {{"", "já está em uso"},
                        {"a/b", "separador de pastas"},
                        {"nome-base-longo-demais-para-os-arquivos-de-um-codigo", "mais de 50"}};
  Open();
  const Snapshot before = Take(folder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    // The page of the law already in the library: its own file name is in use.
    TformAdicionarLei* dialog = AskToAdd(kAddress, {}, QString::fromLatin1(c.base));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Library().Running(); }, kLimitMs));
    // A refusal keeps the dialog open, with the reason in the label, the base field named, focus
    // on it and still editable.
    ASSERT_TRUE(dialog->isVisible());
    const QString said = dialog->labelEstado->text();
    EXPECT_TRUE(said.startsWith(QStringLiteral("A lei não foi adicionada: "))) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("nome-base dos arquivos"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("--"))) << said.toStdString();
    EXPECT_EQ(dialog->focusWidget(), dialog->editBase);
    EXPECT_FALSE(dialog->editBase->isReadOnly());
    EXPECT_TRUE(errors.empty());
  }
  // None of the refusals wrote to the folder.
  EXPECT_EQ(Take(folder()), before);

  // The same page is accepted under the base "copia" and becomes the current code.
  TformAdicionarLei* dialog = AskToAdd(kAddress, QStringLiteral("A mesma lei"), QStringLiteral("copia"));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Library().Running(); }, kLimitMs));
  EXPECT_FALSE(dialog->isVisible()) << dialog->labelEstado->text().toStdString();
  ASSERT_GE(CodeOf("copia"), 0);
  EXPECT_EQ(window->CodeFiles()[window->CurrentCode()], "copia");
}

TEST_F(LibraryUpdateTest, AnAdditionThatFailsSaysWhyAndWritesNothing) {
  Open();
  const Snapshot before = Take(folder());
  server.AnswerStatus(kOtherPath, 404);
  TformAdicionarLei* dialog = AskToAdd(kOtherAddress);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Library().Running(); }, kLimitMs));
  ASSERT_TRUE(dialog->isVisible());
  const QString said = dialog->labelEstado->text();
  EXPECT_TRUE(said.startsWith(QStringLiteral("A lei não foi adicionada: "))) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("404"))) << said.toStdString();
  // Ready for another try, the address kept.
  EXPECT_FALSE(dialog->progresso->isVisible());
  EXPECT_TRUE(dialog->buttonOK->isEnabled());
  EXPECT_EQ(dialog->editEndereco->text(), QString::fromLatin1(kOtherAddress));
  EXPECT_EQ(Take(folder()), before);
  EXPECT_EQ(window->comboCodigos->count(), 1);
}

// Esc puts the report away while the run goes on; the report is not lost with it.
TEST_F(LibraryUpdateTest, TheReportOfARunPutAwayCanStillBeRead) {
  Open();
  server.ServeBytes(kPath, Page("99.999", 40, true));
  QAction* f5 = ActionNamed(*window, QStringLiteral("Atuali&zar biblioteca…"));
  ASSERT_NE(f5, nullptr);
  f5->trigger();
  TformAtualizacao* report = Library().Window();
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(report->isVisible());
  // Esc hides the report while the run goes on.
  QTest::keyClick(report, Qt::Key_Escape);
  ASSERT_FALSE(report->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Library().Running(); }, kLimitMs));

  // The caption says the run has ended and how to read its report.
  EXPECT_FALSE(report->isVisible());
  // The run ended while the report was hidden, so the report waits and the caption points to F5.
  EXPECT_TRUE(Library().ReportWaiting());
  EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("a atualização terminou")))
      << window->windowTitle().toStdString();
  EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("F5"))) << window->windowTitle().toStdString();

  // F5 shows that report, not a new run.
  const std::size_t asked = server.Requests().size();
  f5->trigger();
  EXPECT_TRUE(report->isVisible());
  EXPECT_FALSE(Library().Running());
  EXPECT_EQ(server.Requests().size(), asked);
  EXPECT_TRUE(
      ReportLines().contains(QStringLiteral("Lei nº 99.999, de 1º de janeiro de 2020 \u2014 incluído: Art. 41")))
      << ReportLines().join('\n').toStdString();
  // Once shown, the report no longer waits and the caption is plain again.
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorvela"));
  EXPECT_FALSE(Library().ReportWaiting());

  // Once read, F5 updates again.
  ASSERT_TRUE(RunUpdate());
  EXPECT_GT(server.Requests().size(), asked);
}

TEST_F(LibraryUpdateTest, F5DuringARunBringsItsWindowBack) {
  server.NeverAnswer(kPath);
  Open();
  QAction* f5 = ActionNamed(*window, QStringLiteral("Atuali&zar biblioteca…"));
  ASSERT_NE(f5, nullptr);
  const std::size_t asked = server.Requests().size();
  f5->trigger();
  ASSERT_TRUE(Library().Running());
  TformAtualizacao* report = Library().Window();
  // The report is hidden, and the test waits for the request so the run is held on the page that
  // never answers.
  QTest::keyClick(report, Qt::Key_Escape);
  ASSERT_FALSE(report->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() > asked; }, kLimitMs));

  f5->trigger();
  EXPECT_TRUE(report->isVisible());
  EXPECT_TRUE(Library().Running());
  EXPECT_TRUE(report->buttonCancelar->isEnabled());
  // The same run: its page was asked once.
  EXPECT_EQ(server.Requests().size(), asked + 1);

  QTest::mouseClick(report->buttonCancelar, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Library().Running(); }, kLimitMs));
  // After the cancel, the report can be closed and, since it was visible as the run ended, nothing
  // waits.
  EXPECT_TRUE(report->buttonFechar->isEnabled());
  EXPECT_EQ(report->windowTitle(), QStringLiteral("Relatório da atualização"));
  // Seen as it ended: nothing waits.
  EXPECT_FALSE(Library().ReportWaiting());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorvela"));
}

// An installed library cannot be written: the first update copies it into the person's folder,
// which is read from then on, and the library stays as it was.
TEST_F(LibraryUpdateTest, AReadOnlyLibraryIsCopiedIntoThePersonsFolder) {
  // Where permissions do not bind (a superuser), the folder is taken for one that cannot be
  // written.
  ASSERT_EQ(::chmod(folder().c_str(), 0555), 0);
  // bound tells whether chmod really stops writes. When it does not, CanWrite is replaced so that
  // only this folder is refused.
  const bool bound = !FolderWritable(folder());
  Open();
  if (!bound) Library().CanWrite = [this](const std::string& path) { return path != folder(); };
  const Snapshot before = Take(folder());
  server.ServeBytes(kPath, Page("99.999", 40, true));
  QAction* f5 = ActionNamed(*window, QStringLiteral("Atuali&zar biblioteca…"));
  ASSERT_NE(f5, nullptr);
  // Holds each progress value reported while the bar has a maximum above 0.
  std::vector<int> copied;
  f5->trigger();
  // The copy is made in the worker, the window telling how far it is.
  TformAtualizacao* report = Library().Window();
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(Library().Running());
  EXPECT_TRUE(report->labelEstado->text().startsWith(QStringLiteral("Copiando a biblioteca")))
      << report->labelEstado->text().toStdString();
  EXPECT_TRUE(report->progresso->isVisible());
  // Connected after the trigger, so only values reported from here on are recorded.
  QObject::connect(report->progresso, &QProgressBar::valueChanged, report, [&](int value) {
    if (report->progresso->maximum() > 0) copied.push_back(value);
  });
  // Write permission is restored before the result is asserted, so a failed wait still leaves dir
  // removable.
  const bool ran = QTest::qWaitFor([this] { return !Library().Running(); }, kLimitMs);
  ::chmod(folder().c_str(), 0755);
  ASSERT_TRUE(ran);
  const std::string personal = dir.Path() + "pessoal/dados/";
  ASSERT_FALSE(copied.empty());
  // The last value equals the number of names in the snapshot, lock files excluded, and the values
  // never decrease.
  EXPECT_EQ(copied.back(), static_cast<int>(before.size()));
  EXPECT_TRUE(std::is_sorted(copied.begin(), copied.end()));
  EXPECT_FALSE(report->progresso->isVisible());
  EXPECT_TRUE(
      ReportLines().contains(QStringLiteral("Lei nº 99.999, de 1º de janeiro de 2020 \u2014 incluído: Art. 41")))
      << ReportLines().join('\n').toStdString();
  // The window now reads the personal folder. The installed folder keeps its bytes while the
  // personal copy of the law differs.
  EXPECT_EQ(window->DataDir(), personal);
  EXPECT_EQ(Take(folder()), before);
  EXPECT_NE(Take(personal).at("l99999.dat"), before.at("l99999.dat"));
  // Given the personal folder, ChooseDataFolder picks it.
  EXPECT_EQ(ChooseDataFolder(dir.Path(), std::nullopt, std::nullopt, personal), personal);
}

// At start, a law the installed library has newer than the person's copy is built into the
// copy, and the reader shows it; the law the person added stays.
TEST_F(LibraryUpdateTest, ANewerInstalledLawReplacesTheOneInThePersonsCopy) {
  // The installed library gets the changed page with the later date. The personal copy gets the
  // old page with an earlier date, plus a second law that only it has.
  const std::string installed = dir.Path() + "instalada/";
  const std::string personal = dir.Path() + "pessoal/dados/";
  server.ServeBytes(kPath, Page("99.999", 40, true));
  datasets::AddRequest request;
  request.address = kAddress;
  ASSERT_EQ(datasets::AddLaw(installed, request, Options("15/09/2026")).error, "");
  server.ServeBytes(kPath, Page("99.999", 40, false));
  ASSERT_EQ(datasets::AddLaw(personal, request, Options("18/07/2025")).error, "");
  server.ServeBytes(kOtherPath, Page("99.998", 30, false));
  request.address = kOtherAddress;
  ASSERT_EQ(datasets::AddLaw(personal, request, Options("01/08/2025")).error, "");

  Open(personal);
  window->comboCodigos->setCurrentIndex(CodeOf("l99999"));
  window->comboCodigosChange(window->comboCodigos);
  ASSERT_EQ(window->GoToArticle(QStringLiteral("5")), "");
  const std::string key = window->CurrentKey();
  ASSERT_TRUE(window->Texto->toPlainText().contains(QStringLiteral("Texto do artigo 5")));

  // The refresh from the installed folder reopens the same article with the new text. It keeps
  // l99998 and leaves the personal l99999.dat byte-equal to the installed one.
  Library().StartRefresh(installed);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Library().Running(); }, kLimitMs));
  EXPECT_EQ(window->CurrentKey(), key);
  EXPECT_TRUE(window->Texto->toPlainText().contains(QStringLiteral("Texto novo do artigo 5")))
      << window->Texto->toPlainText().toStdString();
  EXPECT_GE(CodeOf("l99998"), 0);
  EXPECT_EQ(Take(personal).at("l99999.dat"), Take(installed).at("l99999.dat"));
}

}  // namespace
}  // namespace qv::reader
