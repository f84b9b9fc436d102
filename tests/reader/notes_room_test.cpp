#include "notes_room.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "combo_box.h"
#include "label.h"
#include "main_probe.h"
#include "main_window.h"
#include "rich_edit.h"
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
    window.reset();
    QApplication::processEvents();
    delete formStatus;
    formStatus = nullptr;
    qputenv("HOME", savedHome);
  }

  // A new window, as at start-up; what it says is collected in `told`.
  void Open() {
    window.reset();
    QApplication::processEvents();
    window = std::make_unique<TformLeis>(app.Path(), temp.Path(), test_data::CatalogueOf(Codes()));
    window->Notes().Tell = [this](const QString& message) { told.push_back(message); };
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->LevelCount() > 0; }));
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (!window->isActiveWindow()) {
      window->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QTest::keyClick(window->Texto, key, modifiers);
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
  std::unique_ptr<TformLeis> window;
  std::vector<QString> told;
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

// The code published again: the words moved by a paragraph put before them, then changed.
TEST_F(NotesRoomTest, AHighlightFollowsItsWordsOrIsListedWithoutAPlace) {
  Open();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  ASSERT_TRUE(Select(QStringLiteral("matar alguém")));
  Key(Qt::Key_H, Qt::ControlModifier);
  window.reset();
  QApplication::processEvents();

  auto publish = [this](const std::string& body) {
    std::vector<Code> codes = Codes();
    const std::string old = Body("2-1", " matar algu\xE9m");
    codes[0].data.replace(codes[0].data.find(old), old.size(), body);
    test_data::WriteCodes(app, codes);
  };
  publish("[2-1\r\n\\pard Par\xE1grafo novo: matar\\par\\pard T2-1 matar algu\xE9m\\par\r\n");
  Open();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  EXPECT_EQ(BackgroundOf(QStringLiteral("Parágrafo novo: matar")), kNone);
  EXPECT_EQ(BackgroundOf(QStringLiteral("T2-1 ")), kNone);
  EXPECT_EQ(BackgroundOf(QStringLiteral("matar alguém")), kYellow);
  EXPECT_TRUE(window->Notes().UnplacedHighlights().empty());
  window.reset();
  QApplication::processEvents();

  publish("[2-1\r\n\\pard T2-1 matar outra pessoa\\par\r\n");
  Open();
  ASSERT_EQ(window->GoToArticle(QStringLiteral("121")), "");
  EXPECT_EQ(BackgroundOf(QStringLiteral("matar")), kNone);
  ASSERT_EQ(window->Notes().UnplacedHighlights().size(), 1u);
  EXPECT_TRUE(window->labelTitulo->toolTip().contains(QStringLiteral("grifo sem lugar: “matar alguém”")))
      << window->labelTitulo->toolTip().toStdString();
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
