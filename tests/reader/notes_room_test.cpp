#include "notes_room.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "catalogue.h"
#include "combo_box.h"
#include "label.h"
#include "main_probe.h"
#include "main_window.h"
#include "notes_panel.h"
#include "rich_edit.h"
#include "run_program.h"
#include "status.h"
#include "temp_dir.h"

// Failures show the text, not its bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace qv::reader {
namespace {

using test_data::Code;

std::string Body(const std::string& key, const std::string& text = {}) {
  return "[" + key + "\r\n\\pard T" + key + text + "\\par\r\n";
}

// A small penal code and a civil code.
std::vector<Code> Codes() {
  Code penal{
      "C\xF3"
      "digo Penal",
      "cp",
      "1=Parte Geral\r\n1-1=Art. 1\xBA\r\n2=Parte Especial\r\n2-1=Art. 121 - Homic\xED"
      "dio\r\n2-2=Art. 121-A - Feminic\xED"
      "dio\r\n2-3=Art. 122\r\n",
      Body("1-1") + Body("2-1", " matar algu\xE9m") + Body("2-2") + Body("2-3"),
      "[1-1\r\nT1-1\r\n[2-1\r\nT2-1\r\n[2-2\r\nT2-2\r\n[2-3\r\nT2-3\r\n"};
  Code civil{
      "C\xF3"
      "digo Civil",
      "cc", "1=Art. 1\xBA\r\n2=Art. 2\xBA\r\n", Body("1") + Body("2"), "[1\r\nT1\r\n[2\r\nT2\r\n"};
  return {penal, civil};
}

// The reader over those codes, its AppDataLocation in a temporary home of its own.
class NotesRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedHome = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(home.Path()));
    test_data::WriteCodes(app, Codes());
    if (formStatus == nullptr) formStatus = new TformStatus();
  }
  void TearDown() override {
    second.reset();
    window.reset();
    QApplication::processEvents();
    delete formStatus;
    formStatus = nullptr;
    qputenv("HOME", savedHome);
  }

  // A new window, as at start-up; what it says is collected in `told`.
  void Open() { Start(window, app.Path(), temp.Path(), test_data::CatalogueOf(Codes()), told); }
  // The same over the codes `quorvela-dados monta` wrote into published's data folder.
  void OpenPublished() { Start(window, published.Path(), temp.Path(), &datasets::LoadCatalogueFromFolder, told); }
  void Start(std::unique_ptr<TformLeis>& reader, const std::string& appDir, const std::string& tempDir,
             CatalogueLoader catalogue, std::vector<QString>& said) {
    reader.reset();
    QApplication::processEvents();
    reader = std::make_unique<TformLeis>(appDir, tempDir, std::move(catalogue));
    reader->Notes().Tell = [&said](const QString& message) { said.push_back(message); };
    reader->Notes().Clock = [this] { return clockMillis; };
    reader->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(reader.get()));
    ASSERT_TRUE(QTest::qWaitFor([&reader] { return reader->LevelCount() > 0; }));
  }
  // Publishes the law `markdown` as code "cp" of published's data folder.
  void Publish(const std::string& markdown) {
    const std::string source = sources.Write("codigo-penal.md", markdown);
    const test::ProgramRun run = test::RunQuorvelaDados({"monta", source, published.Path() + "dados", "cp"});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { KeyTo(*window, key, modifiers); }
  static void KeyTo(TformLeis& reader, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (!reader.isActiveWindow()) {
      reader.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&reader));
    }
    QTest::keyClick(reader.Texto, key, modifiers);
  }
  bool ResizeTo(QSize size) {
    window->resize(size);
    return QTest::qWaitFor([&] { return window->size() == size; });
  }
  QString Label() const { return window->labelTitulo->text(); }
  // Selects `words` in the view as the mouse would; false when the view does not show them.
  bool Select(const QString& words) {
    window->Texto->Render();
    const int at = static_cast<int>(window->Texto->document()->toPlainText().indexOf(words));
    if (at < 0) return false;
    QTextCursor cursor(window->Texto->document());
    cursor.setPosition(at);
    cursor.setPosition(at + static_cast<int>(words.size()), QTextCursor::KeepAnchor);
    window->Texto->setTextCursor(cursor);
    return true;
  }
  // The background of each character of `words` in the view: one colour when all agree, an
  // invalid colour when they differ or nothing is there.
  QColor BackgroundOf(const QString& words) const {
    window->Texto->Render();
    const int at = static_cast<int>(window->Texto->document()->toPlainText().indexOf(words));
    if (at < 0) return {};
    std::optional<QColor> seen;
    for (int i = at; i < at + words.size(); ++i) {
      QTextCursor cursor(window->Texto->document());
      cursor.setPosition(i + 1);
      const QColor colour = cursor.charFormat().background().style() == Qt::NoBrush
                                ? QColor(Qt::transparent)
                                : cursor.charFormat().background().color();
      if (seen && *seen != colour) return {};
      seen = colour;
    }
    return seen.value_or(QColor());
  }
  std::string DatabasePath() const { return NotesDatabasePath().toStdString(); }

  QByteArray savedHome;
  test::TempDir home;
  test::TempDir app;
  test::TempDir temp;
  test::TempDir published;  // a data folder made by quorvela-dados
  test::TempDir sources;    // the laws it is made from
  std::unique_ptr<TformLeis> window;
  std::unique_ptr<TformLeis> second;  // another reader on the same database
  std::vector<QString> told;
  std::int64_t clockMillis = 1'000'000;  // every window's clock; a test moves it
  test::TempDir secondTemp;
  std::vector<QString> toldSecond;
};

TEST_F(NotesRoomTest, TheDatabaseIsInAppDataLocation) {
  Open();
  EXPECT_TRUE(QString::fromStdString(DatabasePath()).startsWith(QDir::cleanPath(QString::fromStdString(home.Path()))));
  EXPECT_TRUE(QString::fromStdString(DatabasePath()).endsWith(QStringLiteral("/anotacoes.sqlite")));
  EXPECT_TRUE(std::filesystem::exists(DatabasePath()));
  EXPECT_EQ(window->Notes().OpenState(), notes::OpenState::kCreated);
  EXPECT_TRUE(told.empty());
}

TEST_F(NotesRoomTest, MarkAndNoteSurviveARestart) {
  Open();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121-A")), "");
  EXPECT_FALSE(Label().contains(QStringLiteral("\u2605")));
  Key(Qt::Key_D, Qt::ControlModifier);
  EXPECT_TRUE(Label().startsWith(QStringLiteral("\u2605 "))) << Label().toStdString();

  QString asked;
  window->Notes().AskNote = [&asked](const QString& article) -> std::optional<QString> {
    asked = article;
    return QStringLiteral("ver Súmula 231 do STJ");
  };
  Key(Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(asked, QStringLiteral("Código Penal, Art. 121-A — Feminicídio"));
  EXPECT_TRUE(Label().contains(QStringLiteral("\u270E 1")));

  // Another article carries neither mark.
  ASSERT_EQ(window->GoToArticle(QStringLiteral("122")), "");
  EXPECT_FALSE(Label().contains(QStringLiteral("\u2605")));
  EXPECT_FALSE(Label().contains(QStringLiteral("\u270E")));

  Open();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121-A")), "");
  EXPECT_TRUE(Label().startsWith(QStringLiteral("\u2605 ")));
  EXPECT_TRUE(Label().contains(QStringLiteral("\u270E 1")));
  EXPECT_TRUE(window->labelTitulo->toolTip().contains(QStringLiteral("ver Súmula 231 do STJ")));

  // Ctrl+D again unmarks it, the note stays.
  Key(Qt::Key_D, Qt::ControlModifier);
  EXPECT_FALSE(Label().contains(QStringLiteral("\u2605")));
  EXPECT_TRUE(Label().contains(QStringLiteral("\u270E 1")));
}

// An article is its part and its label: a mark on the transitional act's Art. 2º is not on the
// law's own Art. 2º.
TEST_F(NotesRoomTest, TheTransitionalActsArticleIsNotTheBodysOfTheSameLabel) {
  Publish(
      "# LEI Nº 1, DE 2000\n\n## TÍTULO I\n\n**Art. 1º** Um.\n\n**Art. 2º** Dois.\n\n**Art. 3º** Três.\n\n"
      "# ATO DAS DISPOSIÇÕES CONSTITUCIONAIS TRANSITÓRIAS\n\n**Art. 1º** Ato um.\n\n**Art. 2º** Ato dois.\n");
  OpenPublished();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("ADCT 2")), "");
  ASSERT_TRUE(window->Texto->toPlainText().contains(QStringLiteral("Ato dois")));
  Key(Qt::Key_D, Qt::ControlModifier);
  EXPECT_TRUE(Label().startsWith(QStringLiteral("\u2605 "))) << Label().toStdString();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("2")), "");
  ASSERT_TRUE(window->Texto->toPlainText().contains(QStringLiteral("Dois.")));
  EXPECT_FALSE(Label().contains(QStringLiteral("\u2605"))) << Label().toStdString();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("ADCT 2")), "");
  EXPECT_TRUE(Label().startsWith(QStringLiteral("\u2605 "))) << Label().toStdString();
}

TEST_F(NotesRoomTest, ANoteLeftUnsavedIsNotKept) {
  Open();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  window->Notes().AskNote = [](const QString&) -> std::optional<QString> { return std::nullopt; };
  Key(Qt::Key_M, Qt::ControlModifier);
  EXPECT_FALSE(Label().contains(QStringLiteral("\u270E")));
  EXPECT_TRUE(window->Notes().Store().AllArticles().empty());
}

TEST(NoteEditorTest, CtrlEnterSavesAndEscapeLeaves) {
  {
    NoteEditor editor(nullptr, QStringLiteral("Código Penal, Art. 121"));
    editor.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QTest::keyClicks(editor.Field(), QStringLiteral("primeira linha"));
    QTest::keyClick(editor.Field(), Qt::Key_Return);  // a new line, not the end
    EXPECT_TRUE(editor.isVisible());
    QTest::keyClicks(editor.Field(), QStringLiteral("segunda"));
    QTest::keyClick(editor.Field(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(editor.Text(), QStringLiteral("primeira linha\nsegunda"));
  }
  {
    NoteEditor editor(nullptr, QStringLiteral("Código Penal, Art. 121"));
    editor.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QTest::keyClicks(editor.Field(), QStringLiteral("rascunho"));
    QTest::keyClick(editor.Field(), Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Rejected);
  }
}

TEST_F(NotesRoomTest, MarkedArticlesNewestFirstFilteredAndOpened) {
  Open();
  std::int64_t clock = 1'700'000'000'000;
  window->Notes().Store().SetClock([&clock] { return clock += 1000; });
  for (const char* article : {"121", "122"}) {
    ASSERT_EQ(window->GoToArticle(QString::fromUtf8(article)), "");
    Key(Qt::Key_D, Qt::ControlModifier);
  }
  test_data::Choose(window->comboCodigos, 1);
  ASSERT_EQ(window->GoToArticle(QStringLiteral("2")), "");
  Key(Qt::Key_D, Qt::ControlModifier);

  Key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  MarkedArticlesWindow* marked = window->Notes().MarkedWindow();
  ASSERT_NE(marked, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([marked] { return marked->isVisible(); }));
  EXPECT_EQ(marked->windowTitle(), "Artigos marcados");
  std::vector<QString> rows;
  for (int i = 0; i < marked->List()->count(); ++i) rows.push_back(marked->List()->item(i)->text());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].startsWith(QStringLiteral("Código Civil, Art. 2"))) << rows[0].toStdString();
  EXPECT_EQ(rows[1], QStringLiteral("Código Penal, Art. 122"));
  EXPECT_EQ(rows[2], QStringLiteral("Código Penal, Art. 121 — Homicídio"));

  QTest::keyClicks(marked->Filter(), QStringLiteral("homic"));
  ASSERT_EQ(marked->List()->count(), 1);
  const std::size_t steps = window->History().Size();
  QTest::keyClick(marked->Filter(), Qt::Key_Return);
  EXPECT_EQ(window->CurrentCode(), 0);
  EXPECT_EQ(window->CurrentKey(), "2-1");
  EXPECT_FALSE(marked->isVisible());
  EXPECT_EQ(window->History().Size(), steps + 1);
  // One step back is the article shown before.
  window->GoBack();
  EXPECT_EQ(window->CurrentCode(), 1);
  EXPECT_EQ(window->CurrentKey(), "2");
}

TEST_F(NotesRoomTest, ACorruptDatabaseIsMovedAsideAndTheReaderGoesOn) {
  std::mt19937 random(24);
  std::string bytes(8192, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  const std::filesystem::path database = DatabasePath();
  std::filesystem::create_directories(database.parent_path());
  {
    QFile file(QString::fromStdString(database.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  Open();
  EXPECT_EQ(window->Notes().OpenState(), notes::OpenState::kMovedAside);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !told.empty(); }));
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], window->Notes().OpenMessage());

  // The old bytes are kept beside it, whole.
  bool kept = false;
  for (const auto& entry : std::filesystem::directory_iterator(database.parent_path())) {
    if (entry.path() == database || !entry.is_regular_file()) continue;
    QFile file(QString::fromStdString(entry.path().string()));
    if (file.open(QIODevice::ReadOnly) && file.readAll().toStdString() == bytes) kept = true;
  }
  EXPECT_TRUE(kept);

  // The new store works.
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  Key(Qt::Key_D, Qt::ControlModifier);
  EXPECT_TRUE(Label().startsWith(QStringLiteral("\u2605 ")));
}

TEST_F(NotesRoomTest, ExportAndImportThroughTheRoom) {
  Open();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  Key(Qt::Key_D, Qt::ControlModifier);
  window->Notes().AskNote = [](const QString&) -> std::optional<QString> { return QStringLiteral("nota"); };
  Key(Qt::Key_M, Qt::ControlModifier);
  const QString json = QString::fromStdString(temp.Path() + "anotacoes.json");
  const QString markdown = QString::fromStdString(temp.Path() + "anotacoes.md");
  window->Notes().AskFile = [&json](bool) { return json; };
  window->Notes().ExportNotes();
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(window->Notes().ExportTo(markdown), "");
  QFile written(markdown);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(written.readAll()).contains(QStringLiteral("nota")));

  // A reader with an empty store takes them in; a second import adds nothing.
  window.reset();
  QApplication::processEvents();
  std::filesystem::remove(DatabasePath());
  Open();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  EXPECT_FALSE(Label().contains(QStringLiteral("\u2605")));
  window->Notes().AskFile = [&json](bool) { return json; };
  window->Notes().ImportNotes();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], QStringLiteral("Importados: 1 artigos marcados, 0 grifos, 1 notas."));
  EXPECT_TRUE(Label().startsWith(QStringLiteral("\u2605 ")));
  EXPECT_TRUE(Label().contains(QStringLiteral("\u270E 1")));
  EXPECT_EQ(window->Notes().ImportFrom(json), QStringLiteral("Importados: 0 artigos marcados, 0 grifos, 0 notas."));
  EXPECT_EQ(window->Notes().ImportFrom(markdown).isEmpty(), false);
}

// The export's file dialog as the person meets it: the filter chosen decides the format, and a
// name typed without extension gets the filter's, so that the JSON reads back.
TEST_F(NotesRoomTest, TheChosenFilterDecidesTheExportsFormat) {
  struct Case {
    const char* filter;
    const char* typed;
    const char* written;
    bool json;
  };
  const Case cases[] = {
      {"JSON (*.json)", "copia", "copia.json", true},
      {"JSON (*.json)", "copia.JSON", "copia.JSON", true},
      {"Markdown (*.md)", "leitura", "leitura.md", false},
      {"JSON (*.json)", "notas.md", "notas.md.json", true},
  };
  Open();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  Key(Qt::Key_D, Qt::ControlModifier);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const QString folder = QString::fromStdString(temp.Path());
    bool driven = false;
    // The dialog is modal: it is driven from the event loop it runs.
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }));
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      dialog->selectNameFilter(QString::fromLatin1(c.filter));
      dialog->selectFile(folder + QString::fromLatin1(c.typed));
      QMetaObject::invokeMethod(dialog, "accept");
      driven = true;
    });
    QAction* exportAction = window->Actions().exportar;
    ASSERT_NE(exportAction, nullptr);
    exportAction->trigger();
    ASSERT_TRUE(driven);
    EXPECT_TRUE(told.empty()) << told.front().toStdString();
    const QString path = folder + QString::fromLatin1(c.written);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(written.peek(1) == "{", c.json);
    if (c.json) {
      EXPECT_EQ(window->Notes().ImportFrom(path), QStringLiteral("Importados: 0 artigos marcados, 0 grifos, 0 notas."));
    }
    if (std::string(c.typed) != c.written) {
      EXPECT_FALSE(QFile::exists(folder + QString::fromLatin1(c.typed)));
    }
  }
}

// The process's time zone for one test: a fixed offset, which needs no zone database.
struct TimeZone {
  QByteArray saved = qgetenv("TZ");
  bool had = qEnvironmentVariableIsSet("TZ");
  explicit TimeZone(const char* zone) {
    qputenv("TZ", zone);
    tzset();
  }
  ~TimeZone() {
    if (had) {
      qputenv("TZ", saved);
    } else {
      qunsetenv("TZ");
    }
    tzset();
  }
};

// Shown and exported times are the person's clock; the Markdown quotes the article as it stands.
TEST_F(NotesRoomTest, TheMarkdownExportQuotesTheArticleAtTheLocalTime) {
  const TimeZone brasilia("<-03>3");
  Open();
  window->Notes().Store().SetClock([] { return std::int64_t{1'700'000'000'000}; });  // 22:13 UTC
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  Key(Qt::Key_D, Qt::ControlModifier);
  ASSERT_TRUE(Select(QStringLiteral("matar")));
  Key(Qt::Key_H, Qt::ControlModifier);
  window->Notes().AskNote = [](const QString&) -> std::optional<QString> { return QStringLiteral("nota"); };
  Key(Qt::Key_M, Qt::ControlModifier);
  EXPECT_TRUE(window->Notes().TitleTip(Label()).contains(QStringLiteral("14/11/2023 19:13"))) << Label().toStdString();

  const QString markdown = QString::fromStdString(temp.Path() + "anotacoes.md");
  ASSERT_EQ(window->Notes().ExportTo(markdown), "");
  QFile written(markdown);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(written.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("\n> T2-1 matar alguém\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Marcado em 14/11/2023.\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("- “matar”\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("- 14/11/2023 19:13 — nota\n"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("sem lugar"))) << text.toStdString();
}

// The law installed again under another base name is the same law: the export quotes the
// article from it. A code the library no longer has is said to be away, not its article gone.
TEST_F(NotesRoomTest, TheMarkdownExportFindsTheLawUnderAnotherBaseName) {
  Open();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  Key(Qt::Key_D, Qt::ControlModifier);
  test_data::Choose(window->comboCodigos, 1);
  ASSERT_EQ(window->GoToArticle(QStringLiteral("2")), "");
  Key(Qt::Key_D, Qt::ControlModifier);
  Code renamed = Codes()[0];
  renamed.baseName = "penal";
  test_data::WriteCodes(app, {renamed});
  Start(window, app.Path(), temp.Path(), test_data::CatalogueOf({renamed}), told);

  const QString markdown = QString::fromStdString(temp.Path() + "anotacoes.md");
  ASSERT_EQ(window->Notes().ExportTo(markdown), "");
  QFile written(markdown);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(written.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("### Art. 121 - Homicídio\n\n> T2-1 matar alguém\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("### Art. 2º\n\n*O código deste artigo não está na biblioteca.*\n")))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("não está mais na lei"))) << text.toStdString();
}

const QColor kYellow(255, 255, 0);
const QColor kNone(Qt::transparent);

TEST_F(NotesRoomTest, HighlightShownKeptAndRemoved) {
  Open();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  ASSERT_TRUE(Select(QStringLiteral("matar")));
  const std::size_t steps = window->History().Size();
  Key(Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(window->History().Size(), steps);  // shown again, no step of its own
  EXPECT_EQ(BackgroundOf(QStringLiteral("matar")), kYellow);
  EXPECT_EQ(BackgroundOf(QStringLiteral(" algu")), kNone);
  // In the engine too, which printing and PDF read.
  window->Texto->SetSelStart(static_cast<int>(window->Texto->Text().find("matar")));
  window->Texto->SetSelLength(1);
  ASSERT_TRUE(window->Texto->SelAttributes().background.has_value());

  Open();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  EXPECT_EQ(BackgroundOf(QStringLiteral("matar")), kYellow);
  // The same words elsewhere are no highlight: another article.
  ASSERT_EQ(window->GoToArticle(QStringLiteral("122")), "");
  EXPECT_EQ(BackgroundOf(QStringLiteral("T2-3")), kNone);

  // Ctrl+H on a highlighted selection removes it; so does "Remover grifo" on one.
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  ASSERT_TRUE(Select(QStringLiteral("tar alg")));
  Key(Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(BackgroundOf(QStringLiteral("matar")), kNone);
  ASSERT_TRUE(Select(QStringLiteral("alguém")));
  Key(Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(BackgroundOf(QStringLiteral("alguém")), kYellow);
  const int inside = static_cast<int>(window->Texto->document()->toPlainText().indexOf(QStringLiteral("alguém"))) + 2;
  const std::optional<std::int64_t> id = window->Notes().HighlightAt(inside);
  ASSERT_TRUE(id.has_value());
  EXPECT_FALSE(window->Notes().HighlightAt(0).has_value());
  EXPECT_TRUE(window->Notes().RemoveHighlight(*id));
  EXPECT_EQ(BackgroundOf(QStringLiteral("alguém")), kNone);
}

// A few articles of the penal code in Markdown, as `quorvela-dados monta` takes a law.
std::string PenalCode(const std::string& articles) { return "# Código Penal\n\n## Parte Especial\n\n" + articles; }
std::string Homicidio(const std::string& text = "Matar alguém:") {
  return "**Art. 121.** _Homicídio_\n\n" + text + "\n\nPena - reclusão, de seis a vinte anos.\n\n";
}
const std::string kFeminicidio =
    "**Art. 121-A.** _Feminicídio_\n\nMatar mulher por razões da condição do sexo feminino.\n\n";
const std::string kInduzimento = "**Art. 122.** _Induzimento ao suicídio_\n\nInduzir alguém a suicidar-se.\n\n";

// The code published again: the words moved by a paragraph put before them, then changed.
TEST_F(NotesRoomTest, AHighlightFollowsItsWordsOrIsListedWithoutAPlace) {
  Publish(PenalCode(Homicidio()));
  OpenPublished();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  ASSERT_TRUE(Select(QStringLiteral("Matar alguém")));
  Key(Qt::Key_H, Qt::ControlModifier);
  ASSERT_EQ(BackgroundOf(QStringLiteral("Matar alguém")), kYellow);
  window.reset();
  QApplication::processEvents();

  Publish(PenalCode(Homicidio("Parágrafo novo: matar.\n\nMatar alguém:")));
  OpenPublished();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  EXPECT_EQ(BackgroundOf(QStringLiteral("Parágrafo novo: matar.")), kNone);
  EXPECT_EQ(BackgroundOf(QStringLiteral("Matar alguém")), kYellow);
  EXPECT_TRUE(window->Notes().UnplacedHighlights().empty());
  window.reset();
  QApplication::processEvents();

  Publish(PenalCode(Homicidio("Matar outra pessoa:")));
  OpenPublished();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  EXPECT_EQ(BackgroundOf(QStringLiteral("Matar")), kNone);
  ASSERT_EQ(window->Notes().UnplacedHighlights().size(), 1u);
  EXPECT_TRUE(window->labelTitulo->toolTip().contains(QStringLiteral("grifo sem lugar: “Matar alguém”")))
      << window->labelTitulo->toolTip().toStdString();
  // The grown window lists it under the text too.
  ASSERT_TRUE(ResizeTo(QSize(1000, 700)));
  ASSERT_TRUE(window->Notes().Panel()->isVisible());
  EXPECT_EQ(window->Notes().Panel()->Text(), QStringLiteral("grifo sem lugar: “Matar alguém”"));
}

// An article with notes, and an article gone from the law with its notes, after the code is
// published again without it.
TEST_F(NotesRoomTest, AnArticleGoneFromTheLawKeepsItsNotesInTheMarkedList) {
  Publish(PenalCode(Homicidio() + kFeminicidio + kInduzimento));
  OpenPublished();
  std::int64_t clock = 1'700'000'000'000;
  window->Notes().Store().SetClock([&clock] { return clock += 60'000; });
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121-A")), "");
  Key(Qt::Key_D, Qt::ControlModifier);
  window->Notes().AskNote = [](const QString&) -> std::optional<QString> { return QStringLiteral("ver Súmula 231"); };
  Key(Qt::Key_M, Qt::ControlModifier);
  // Only a note on this one: no mark.
  ASSERT_EQ(window->GoToArticle(QStringLiteral("122")), "");
  window->Notes().AskNote = [](const QString&) -> std::optional<QString> { return QStringLiteral("só uma nota"); };
  Key(Qt::Key_M, Qt::ControlModifier);
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  Key(Qt::Key_D, Qt::ControlModifier);
  window.reset();
  QApplication::processEvents();

  Publish(PenalCode(Homicidio()));
  OpenPublished();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  const std::string shown = window->CurrentKey();
  // Ctrl+G to a gone article says where its notes are; to one never annotated, only that it is gone.
  EXPECT_EQ(window->GoToArticle(QStringLiteral("art. 121-a")),
            QStringLiteral("O artigo 121-a não existe neste código. O que você guardou nele continua em "
                           "\"Artigos marcados\" (Ctrl+Shift+D)."));
  EXPECT_EQ(window->GoToArticle(QStringLiteral("123")), QStringLiteral("O artigo 123 não existe neste código."));
  EXPECT_EQ(window->CurrentKey(), shown);
  Key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  MarkedArticlesWindow* marked = window->Notes().MarkedWindow();
  ASSERT_NE(marked, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([marked] { return marked->isVisible(); }));
  std::vector<QString> rows;
  for (int i = 0; i < marked->List()->count(); ++i) rows.push_back(marked->List()->item(i)->text());
  // Newest first: the mark on 121, the note on 122, the mark on 121-A.
  const std::vector<QString> expected{QStringLiteral("Código Penal, Art. 121"),
                                      QStringLiteral("Código Penal, Art. 122 (artigo não está mais na lei)"),
                                      QStringLiteral("Código Penal, Art. 121-A (artigo não está mais na lei)")};
  EXPECT_EQ(rows, expected);

  // Opened, it says where it went and what is kept of it; the view stays where it was.
  QTest::keyClicks(marked->Filter(), QStringLiteral("121-a"));
  ASSERT_EQ(marked->List()->count(), 1);
  QTest::keyClick(marked->Filter(), Qt::Key_Return);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].startsWith(QStringLiteral("Código Penal, Art. 121-A: o artigo não está mais na lei.")))
      << told[0].toStdString();
  EXPECT_TRUE(told[0].contains(QStringLiteral("ver Súmula 231"))) << told[0].toStdString();
  EXPECT_EQ(window->CurrentKey(), shown);
  EXPECT_TRUE(marked->isVisible());

  // The article the law has again finds its notes where they were.
  window.reset();
  QApplication::processEvents();
  Publish(PenalCode(Homicidio() + kFeminicidio));
  OpenPublished();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121-A")), "");
  EXPECT_TRUE(Label().startsWith(QStringLiteral("\u2605 ")));
  EXPECT_TRUE(Label().contains(QStringLiteral("\u270E 1")));
}

// A code taken out of the library: its marked articles are listed as such and say so.
TEST_F(NotesRoomTest, AMarkOfACodeNoLongerInTheLibrary) {
  Open();
  test_data::Choose(window->comboCodigos, 1);
  ASSERT_EQ(window->GoToArticle(QStringLiteral("2")), "");
  Key(Qt::Key_D, Qt::ControlModifier);
  Start(window, app.Path(), temp.Path(), test_data::CatalogueOf({Codes()[0]}), told);
  Key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  MarkedArticlesWindow* marked = window->Notes().MarkedWindow();
  ASSERT_NE(marked, nullptr);
  ASSERT_EQ(marked->List()->count(), 1);
  EXPECT_EQ(marked->List()->item(0)->text(), QStringLiteral("Código Civil, Art. 2º (código fora da biblioteca)"));
  QTest::keyClick(marked->Filter(), Qt::Key_Return);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].startsWith(QStringLiteral("Código Civil, Art. 2º: o código não está mais na biblioteca.")))
      << told[0].toStdString();
}

TEST_F(NotesRoomTest, TheNotesUnderTheTextTakeOnlyTheWindowsGrowth) {
  Open();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  NotesPanel* panel = window->Notes().Panel();
  ASSERT_NE(panel, nullptr);
  const QRect designed = window->Texto->geometry();
  ASSERT_TRUE(ResizeTo(QSize(1200, 900)));
  const QRect grown = window->Texto->geometry();
  EXPECT_FALSE(panel->isVisible());  // nothing noted yet

  const TimeZone brasilia("<-03>3");
  constexpr std::int64_t kWhen = 1'700'000'000'000;  // 22:13 UTC
  window->Notes().Store().SetClock([] { return kWhen; });
  window->Notes().AskNote = [](const QString&) -> std::optional<QString> { return QStringLiteral("ver Súmula 231"); };
  Key(Qt::Key_M, Qt::ControlModifier);
  ASSERT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->Text(), QStringLiteral("14/11/2023 19:13 — ver Súmula 231"));
  EXPECT_GE(panel->height(), NotesPanel::kLeastHeight);
  EXPECT_LE(panel->height(), NotesPanel::kMostHeight);
  // The view gives up just the panel's height, and the panel stands under it, as wide.
  EXPECT_EQ(window->Texto->geometry(), QRect(grown.topLeft(), QSize(grown.width(), grown.height() - panel->height())));
  EXPECT_EQ(panel->geometry(),
            QRect(grown.left(), window->Texto->geometry().bottom() + 1, grown.width(), panel->height()));
  // More notes take more of the growth, up to the panel's most.
  const int oneNote = panel->height();
  for (int i = 0; i < 12; ++i) Key(Qt::Key_M, Qt::ControlModifier);
  EXPECT_LT(oneNote, NotesPanel::kMostHeight);
  EXPECT_EQ(panel->height(), NotesPanel::kMostHeight);
  EXPECT_EQ(window->Texto->height(), grown.height() - NotesPanel::kMostHeight);

  // An article without notes has the whole room again; its own notes come back with it.
  ASSERT_EQ(window->GoToArticle(QStringLiteral("122")), "");
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(window->Texto->geometry(), grown);
  window->GoBack();
  EXPECT_TRUE(panel->isVisible());

  // A growth too small for a panel leaves the view whole.
  ASSERT_TRUE(ResizeTo(QSize(1200, TformLeis::kDesignClientHeight + NotesPanel::kLeastHeight - 1)));
  EXPECT_FALSE(panel->isVisible());
  ASSERT_TRUE(ResizeTo(QSize(1200, TformLeis::kDesignClientHeight + NotesPanel::kLeastHeight)));
  EXPECT_TRUE(panel->isVisible());

  // At the designed size the view is where it was designed; the notes are in the tooltip.
  ASSERT_TRUE(ResizeTo(QSize(TformLeis::kDesignClientWidth, TformLeis::kDesignClientHeight)));
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(window->Texto->geometry(), designed);
  EXPECT_TRUE(window->labelTitulo->toolTip().contains(QStringLiteral("ver Súmula 231")));
}

// A database cut short, or written by a newer Quorvela: moved aside whole, said once, and the
// reader goes on with an empty one.
struct Spoiling {
  const char* name;
  std::string (*spoil)(const std::string& path);
  const char* said;  // in the message
};

std::string ReadBytes(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

// A store with notes enough that its tables run over many pages, closed.
void FillStore(const std::string& path) {
  notes::OpenResult opened = notes::NotesStore::Open(path);
  std::vector<notes::ArticleRecord> records(1);
  records[0].article = notes::ArticleRef::FromLabel(notes::CodeRef{"cp", "Código Penal"}, "121");
  for (int i = 0; i < 300; ++i)
    records[0].notes.push_back({0, "nota " + std::string(200, 'x') + std::to_string(i), i, i});
  ASSERT_TRUE(opened.store->Merge(records));
}

std::string CutInTwo(const std::string& path) {
  FillStore(path);
  std::string bytes = ReadBytes(path);
  bytes.resize(bytes.size() / 2);
  WriteBytes(path, bytes);
  return bytes;
}

std::string OfANewerVersion(const std::string& path) {
  FillStore(path);
  std::string bytes = ReadBytes(path);
  // The schema's version is SQLite's user_version: four bytes, most significant first, at 60.
  const int version = notes::NotesStore::kSchemaVersion + 1;
  for (int i = 0; i < 4; ++i) bytes[60 + i] = static_cast<char>((version >> (8 * (3 - i))) & 0xFF);
  WriteBytes(path, bytes);
  return bytes;
}

class SpoiledDatabase : public NotesRoomTest, public ::testing::WithParamInterface<Spoiling> {};

TEST_P(SpoiledDatabase, IsMovedAsideWholeSaidOnceAndTheReaderGoesOn) {
  const std::filesystem::path database = DatabasePath();
  std::filesystem::create_directories(database.parent_path());
  const std::string bytes = GetParam().spoil(database.string());
  ASSERT_FALSE(bytes.empty());
  Open();
  EXPECT_EQ(window->Notes().OpenState(), notes::OpenState::kMovedAside);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !told.empty(); }));
  QApplication::processEvents();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].contains(QString::fromUtf8(GetParam().said))) << told[0].toStdString();

  // The old file is beside it under the name the message gives, byte for byte.
  std::vector<std::filesystem::path> aside;
  for (const auto& entry : std::filesystem::directory_iterator(database.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("anotacoes-") && name.ends_with(".sqlite")) aside.push_back(entry.path());
  }
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(told[0].contains(QString::fromStdString(aside[0].filename().string())));
  EXPECT_EQ(ReadBytes(aside[0].string()), bytes);

  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  Key(Qt::Key_D, Qt::ControlModifier);
  EXPECT_TRUE(Label().startsWith(QStringLiteral("\u2605 ")));
  // Said once: the next start opens the new database without a word.
  told.clear();
  Open();
  QApplication::processEvents();
  EXPECT_EQ(window->Notes().OpenState(), notes::OpenState::kOpened);
  EXPECT_TRUE(told.empty());
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  EXPECT_TRUE(Label().startsWith(QStringLiteral("\u2605 ")));
}

INSTANTIATE_TEST_SUITE_P(Cases, SpoiledDatabase,
                         ::testing::Values(Spoiling{"CutInTwo", CutInTwo, "danificado"},
                                           Spoiling{"OfANewerVersion", OfANewerVersion, "versão mais nova"}),
                         [](const ::testing::TestParamInfo<Spoiling>& info) { return info.param.name; });

// Two readers on one database: the one that came second reads, says so in its title line and
// keeps nothing of its own until the first has gone; then it writes, and the next one reads.
TEST_F(NotesRoomTest, TwoReadersOnOneDatabaseTakeTurnsAndLoseNoWrite) {
  Open();
  Start(second, app.Path(), secondTemp.Path(), test_data::CatalogueOf(Codes()), toldSecond);
  EXPECT_EQ(second->Notes().OpenState(), notes::OpenState::kReadOnly);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !toldSecond.empty(); }));
  EXPECT_EQ(toldSecond.size(), 1u);

  const QString readOnly = QStringLiteral(" — anotações somente para leitura");
  std::vector<QString>* toldWriter = &told;
  std::vector<QString>* toldReader = &toldSecond;
  std::unique_ptr<TformLeis>* writer = &window;
  std::unique_ptr<TformLeis>* reader = &second;
  test::TempDir* readerTemp = &secondTemp;
  test::TempDir* writerTemp = &temp;
  auto annotate = [](TformLeis& on, const QString& text) {
    on.Notes().AskNote = [text](const QString&) -> std::optional<QString> { return text; };
    KeyTo(on, Qt::Key_M, Qt::ControlModifier);
  };
  std::set<QString> written;
  for (int turn = 0; turn < 4; ++turn) {
    SCOPED_TRACE(turn);
    TformLeis& first = **writer;
    TformLeis& other = **reader;
    ASSERT_EQ(first.GoToArticle(QStringLiteral("121")), "");
    annotate(first, QStringLiteral("nota %1").arg(turn));
    written.insert(QStringLiteral("nota %1").arg(turn));
    if (turn == 0) KeyTo(first, Qt::Key_D, Qt::ControlModifier);

    // Wide enough that the title line is shown whole.
    other.resize(1200, other.height());
    ASSERT_TRUE(QTest::qWaitFor([&other] { return other.width() == 1200; }));
    ASSERT_EQ(other.GoToArticle(QStringLiteral("121")), "");
    const QString notes = QStringLiteral("  \u270E %1").arg(written.size());
    EXPECT_EQ(other.labelTitulo->text(), QStringLiteral("\u2605 ") + other.TitleLine() + notes + readOnly);
    const std::size_t saidBefore = toldReader->size();
    annotate(other, QStringLiteral("recusada %1").arg(turn));
    ASSERT_EQ(toldReader->size(), saidBefore + 1);  // told that nothing was kept
    EXPECT_EQ(other.labelTitulo->text(), QStringLiteral("\u2605 ") + other.TitleLine() + notes + readOnly);

    // The first one quits: a few seconds on, the other's next topic finds the notes free, and it
    // writes.
    writer->reset();
    QApplication::processEvents();
    clockMillis += 5000;
    ASSERT_EQ(other.GoToArticle(QStringLiteral("122")), "");
    EXPECT_EQ(other.labelTitulo->text(), other.TitleLine());
    other.GoBack();
    annotate(other, QStringLiteral("nota %1 depois").arg(turn));
    written.insert(QStringLiteral("nota %1 depois").arg(turn));
    EXPECT_EQ(other.labelTitulo->text(),
              QStringLiteral("\u2605 ") + other.TitleLine() + QStringLiteral("  \u270E %1").arg(written.size()));
    EXPECT_EQ(toldReader->size(), saidBefore + 1);

    // A new reader comes second now.
    toldWriter->clear();
    Start(*writer, app.Path(), writerTemp->Path(), test_data::CatalogueOf(Codes()), *toldWriter);
    EXPECT_EQ((*writer)->Notes().OpenState(), notes::OpenState::kReadOnly);
    std::swap(writer, reader);
    std::swap(toldWriter, toldReader);
    std::swap(writerTemp, readerTemp);
  }
  second.reset();
  window.reset();
  QApplication::processEvents();

  // Every note kept once, in a database that opens as sound.
  Open();
  EXPECT_EQ(window->Notes().OpenState(), notes::OpenState::kOpened);
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  std::set<QString> kept;
  for (const notes::Note& note : window->Notes().Store().NotesOf(window->Notes().CurrentArticle())) {
    EXPECT_TRUE(kept.insert(QString::fromStdString(note.text)).second) << note.text;
  }
  EXPECT_EQ(kept, written);
  EXPECT_TRUE(window->Notes().Store().IsMarked(window->Notes().CurrentArticle()));
}

// A read-only reader does not open the store again at every topic: every few seconds at most it
// tries the lock, and opens the store only once the lock is free.
TEST_F(NotesRoomTest, AReadOnlyReaderTriesTheLockEveryFewSecondsNotTheStoreAtEveryTopic) {
  Open();
  Start(second, app.Path(), secondTemp.Path(), test_data::CatalogueOf(Codes()), toldSecond);
  ASSERT_EQ(second->Notes().OpenState(), notes::OpenState::kReadOnly);
  second->resize(1200, second->height());
  ASSERT_TRUE(QTest::qWaitFor([this] { return second->width() == 1200; }));
  const QString readOnly = QStringLiteral(" — anotações somente para leitura");
  const int openings = second->Notes().Openings();

  // While the first holds the notes, topics and the seconds passing open nothing.
  for (const char* label : {"121", "122", "121"}) {
    ASSERT_EQ(second->GoToArticle(QString::fromLatin1(label)), "");
    EXPECT_TRUE(second->labelTitulo->text().endsWith(readOnly)) << label;
  }
  clockMillis += 5000;
  ASSERT_EQ(second->GoToArticle(QStringLiteral("122")), "");
  EXPECT_TRUE(second->labelTitulo->text().endsWith(readOnly));
  EXPECT_EQ(second->Notes().Openings(), openings);

  // The first quits. Topics shown in the same seconds do not look yet; the first topic after
  // them finds the notes free and opens the store as its writer.
  window.reset();
  QApplication::processEvents();
  clockMillis += 1000;
  ASSERT_EQ(second->GoToArticle(QStringLiteral("121")), "");
  EXPECT_TRUE(second->labelTitulo->text().endsWith(readOnly));
  EXPECT_EQ(second->Notes().Openings(), openings);
  clockMillis += 1000;
  ASSERT_EQ(second->GoToArticle(QStringLiteral("122")), "");
  EXPECT_EQ(second->labelTitulo->text(), second->TitleLine());
  EXPECT_EQ(second->Notes().Openings(), openings + 1);
  EXPECT_FALSE(second->Notes().Store().ReadOnly());
}

TEST_F(NotesRoomTest, TheCommandsAreInTheShortcutsList) {
  Open();
  std::vector<QString> commands;
  for (const Shortcut& shortcut : window->Shortcuts()) commands.push_back(shortcut.description);
  for (const char* command : {"Marcar artigo", "Artigos marcados", "Anotar artigo…", "Grifar"}) {
    EXPECT_NE(std::find(commands.begin(), commands.end(), QString::fromUtf8(command)), commands.end()) << command;
  }
}

}  // namespace
}  // namespace qv::reader
