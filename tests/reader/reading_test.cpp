/*
 * Tests of the reading window TformLeis, run over a small catalogue of codes that each test writes
 * to a temporary folder. The ReadingTest fixture writes the codes, builds the window, and waits
 * until the window is active and its topic lists are filled. Each test then drives the window
 * through keys, clicks, its public calls, and the hooks OpenSettings, AskPdfPath and AskPrinter,
 * which replace the window's own dialogs and settings file. The tests check the key of the topic
 * shown, the index of each topic list and the first line of the view. They cover going to an
 * article, the history, zoom, the remembered place, the title, copying, PDF output, printing and
 * shortcuts.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ansi.h"
#include "ir_para.h"
#include "main_window.h"
#include "status.h"
#include "main_probe.h"
#include "modal_helpers.h"
#include "run_program.h"
#include "temp_dir.h"
#include "combo_box.h"
#include "find_dialog.h"
#include "label.h"
#include "panel.h"
#include "rich_edit.h"

// Failures show the text, not its bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace qv::reader {
namespace {

using test_data::Choose;
using test_data::Code;

// Each topic's body names its key, so the view tells which topic it shows.
std::string Body(const std::string& key, const std::string& text = {}) {
  // Gives "[key", a line break, then an RTF paragraph whose text is "T", the key and `text`. For
  // example, Body("1-2", " pena") makes the view show "T1-2 pena". The tests read the first
  // characters of the view against "T" plus the key.
  return "[" + key + "\r\n\\pard T" + key + text + "\\par\r\n";
}

// A small penal code, and a civil code in two volumes. "pena" stands in 1-2 and 2-1-1.
std::vector<Code> Codes(const std::string& penalName =
                            "C\xF3"
                            "digo Penal (Decreto-Lei n\xBA 2.848, de 1940)") {
  // The topic index has one "key=title" line per topic, and each dash in a key adds a level. For
  // example, "2-1-1" sits under "2-1", which sits under "2". The last string repeats every body as
  // plain lines under its key.
  Code penal{penalName, "cp",
             "1=Parte Geral\r\n1-1=Art. 1\xBA\r\n1-2=Art. 1\xBA-A\r\n2=Parte Especial\r\n2-1=T\xEDtulo I\r\n"
             "2-1-1=Art. 121 - Homic\xED"
             "dio\r\n2-1-2=Art. 121-A\r\n2-2=Art. 122\r\n",
             Body("1-1") + Body("1-2", " pena") + Body("2-1-1", " pena") + Body("2-1-2") + Body("2-2"),
             "[1-1\r\nT1-1\r\n[1-2\r\nT1-2 pena\r\n[2-1-1\r\nT2-1-1 pena\r\n[2-1-2\r\nT2-1-2\r\n[2-2\r\nT2-2\r\n"};
  // Articles 1.367 and 1.368 are in this volume, while 1.368-C is only in the next one, so a
  // lookup has to cross volumes to reach it.
  Code civil1{
      "C\xF3"
      "digo Civil \x97 Parte 1",
      "cc-1", "1=Art. 1.367\r\n2=Art. 1.368\r\n", Body("1") + Body("2"), "[1\r\nT1\r\n[2\r\nT2\r\n"};
  Code civil2{
      "C\xF3"
      "digo Civil \x97 Parte 2",
      "cc-2", "1=Art. 1.368-C\r\n2=Art. 2.046\r\n", Body("1") + Body("2"), "[1\r\nT1\r\n[2\r\nT2\r\n"};
  // The order sets the indices that the tests choose in comboCodigos: 0 is the penal code, and 1
  // and 2 are the two civil volumes.
  return {penal, civil1, civil2};
}

class ReadingTest : public ::testing::Test {
 protected:
  // Destroys the window before deleting formStatus. The pointer is then cleared so that the next
  // Open creates a new one.
  void TearDown() override {
    Close();
    delete formStatus;
    formStatus = nullptr;
  }

  // Shows the window over `codes`; its first activation opens the first code (or the place
  // remembered in `settingsFile`, when given).
  void Open(const std::vector<Code>& codes = Codes(), const QString& settingsFile = {}) {
    // The codes are written before the window is built, so that the window finds their files under
    // app.Path().
    test_data::WriteCodes(app, codes);
    // formStatus is created only when it is missing, so that several Opens within one test share a
    // single instance until TearDown.
    if (formStatus == nullptr) formStatus = new TformStatus();
    window = std::make_unique<TformLeis>(app.Path(), temp.Path(), test_data::CatalogueOf(codes));
    // Without a file the window keeps its own OpenSettings. With a file, every call opens a new
    // QSettings on that INI path, because the lambda holds a copy of the path.
    if (!settingsFile.isEmpty()) {
      window->OpenSettings = [settingsFile] { return std::make_unique<QSettings>(settingsFile, QSettings::IniFormat); };
    }
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // LevelCount above zero shows that the first activation has opened a code and built its topic
    // lists.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->LevelCount() > 0; }));
  }
  void Close() {
    window.reset();
    // Handles the events left behind by the destruction before the next Open or TearDown.
    QApplication::processEvents();
  }

  // Levels are numbered from 1, while TopicCombos is indexed from 0.
  vcl::ComboBox* List(int level) const { return window->TopicCombos()[level - 1]; }
  std::string Shown() const { return window->Texto->LinesStrings(0); }
  // One index per level shown. For example, at topic 2-2 the result is {1, 1}: "2" is entry 1 of
  // level 1, "2-2" is entry 1 under it, and there is no third level.
  std::vector<int> ListPositions() const {
    std::vector<int> positions;
    for (int n = 1; n <= window->LevelCount(); ++n) positions.push_back(List(n)->currentIndex());
    return positions;
  }
  // A key pressed in the view, once the person is back in the window (a search leaves the find
  // dialog the active window).
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // A search can leave the find dialog active, and a key sent then would not reach the view.
    if (!window->isActiveWindow()) {
      window->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QTest::keyClick(window->Texto, key, modifiers);
  }
  // The point size of the view's first character.
  double ShownPointSize() const {
    // Render brings the document up to the current zoom. The cursor steps one character because
    // charFormat gives the format of the character before the cursor.
    window->Texto->Render();
    QTextCursor cursor(window->Texto->document());
    cursor.movePosition(QTextCursor::NextCharacter);
    return cursor.charFormat().fontPointSize();
  }
  // Kept in the temporary folder, so that every test starts without a remembered place.
  QString SettingsFile() const { return QString::fromStdString(temp.Path() + "leitura.ini"); }

  test::TempDir app;
  test::TempDir temp;
  std::unique_ptr<TformLeis> window;
};

// The name is cut before " (" or before a dash. A name that begins with a parenthesis has nothing
// before it, so it stays whole.
TEST(ShortCodeNameTest, NameUpToTheFirstParenthesisOrDash) {
  EXPECT_EQ(ShortCodeName(QStringLiteral("Código Penal (Decreto-Lei nº 2.848)")), "Código Penal");
  EXPECT_EQ(ShortCodeName(QStringLiteral("Código Civil — Parte 1 (Lei 10.406)")), "Código Civil");
  EXPECT_EQ(ShortCodeName(QStringLiteral("Constituição Federal")), "Constituição Federal");
  EXPECT_EQ(ShortCodeName(QStringLiteral("(sem nome)")), "(sem nome)");
}

// Each label reaches its article the way a choice in the lists would: the lists stand at its
// place and the view shows it.
TEST_F(ReadingTest, GoToAnArticle) {
  Open();
  struct Case {
    const char* typed;
    std::string key;
    std::vector<int> lists;
  };
  // Each expected list position is traced from the keys. For "121", topic 2-1-1 is entry 1 ("2")
  // of level 1, entry 0 ("2-1") of level 2 and entry 0 of level 3, which gives {1, 0, 0}. "121 a"
  // and "1º-A" show that spaces, "art." and the ordinal sign are all accepted.
  const std::vector<Case> cases = {
      {"121", "2-1-1", {1, 0, 0}},    {"121-A", "2-1-2", {1, 0, 1}}, {"art. 121 a", "2-1-2", {1, 0, 1}},
      {"Artigo 1º-A", "1-2", {0, 1}}, {"122", "2-2", {1, 1}},        {"1\xC2\xBA", "1-1", {0, 0}},
  };
  for (const Case& c : cases) {
    // An empty result means the article was found. Any other result is the message shown to the
    // person.
    EXPECT_EQ(window->GoToArticle(QString::fromUtf8(c.typed)), "") << c.typed;
    EXPECT_EQ(window->CurrentKey(), c.key) << c.typed;
    EXPECT_EQ(Shown().substr(0, c.key.size() + 1), "T" + c.key) << c.typed;
    EXPECT_EQ(ListPositions(), c.lists) << c.typed;
  }
  // Choosing in a list afterwards goes on from there, as after a choice by hand.
  Choose(List(1), 0);
  EXPECT_EQ(window->CurrentKey(), "1-1");
}

TEST_F(ReadingTest, AnArticleTheCodeLacksChangesNothing) {
  Open();
  window->GoToArticle(QStringLiteral("121"));
  // The history size is kept so the test can show that failed lookups add no step.
  const std::size_t steps = window->History().Size();
  EXPECT_EQ(window->GoToArticle(QStringLiteral("999")), "O artigo 999 não existe neste código.");
  EXPECT_EQ(window->GoToArticle(QStringLiteral("art. 1.368-C")), "O artigo 1.368-C não existe neste código.");
  // "Parte Geral" is the title of a level-1 topic, not an article, so it is refused like an
  // unknown number.
  EXPECT_EQ(window->GoToArticle(QStringLiteral("Parte Geral")), "O artigo Parte Geral não existe neste código.");
  // Blank input gets its own message instead of the "does not exist" message.
  EXPECT_EQ(window->GoToArticle(QStringLiteral("   ")), "Digite o número do artigo.");
  EXPECT_EQ(window->CurrentKey(), "2-1-1");
  EXPECT_EQ(window->CurrentCode(), 0);
  EXPECT_EQ(ListPositions(), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(window->History().Size(), steps);
}

// The volumes of one law are searched together; an article of another volume switches code.
TEST_F(ReadingTest, GoToAnArticleOfAnotherVolume) {
  Open();
  // This starts in volume 1. "1368c", written without a dot or dash, still matches 1.368-C, which
  // is in volume 2, so the code list and the title follow to index 2.
  Choose(window->comboCodigos, 1);
  EXPECT_EQ(window->GoToArticle(QStringLiteral("1368c")), "");
  EXPECT_EQ(window->CurrentCode(), 2);
  EXPECT_EQ(window->comboCodigos->currentIndex(), 2);
  EXPECT_EQ(window->CurrentKey(), "1");
  EXPECT_EQ(window->TitleLine(), QStringLiteral("Código Civil — Parte 2 - Procura por tópicos"));
  EXPECT_EQ(window->GoToArticle(QStringLiteral("1.368")), "");
  EXPECT_EQ(window->CurrentCode(), 1);
  EXPECT_EQ(window->CurrentKey(), "2");
  // The penal code is no volume of the civil code.
  EXPECT_EQ(window->GoToArticle(QStringLiteral("121")), "O artigo 121 não existe neste código.");
  EXPECT_EQ(window->CurrentCode(), 1);
}

// Leaving the results of a search for an article returns to the tree.
TEST_F(ReadingTest, GoToAnArticleFromSearchResults) {
  // Searching "pena" puts the window in search mode, where level 1 lists the hits instead of the
  // tree.
  Open();
  window->buttonProcurar->click();
  window->FindDialog->SetFindText(QStringLiteral("pena"));
  window->FindDialog->FindButton()->click();
  ASSERT_TRUE(window->SearchMode());
  EXPECT_EQ(window->GoToArticle(QStringLiteral("122")), "");
  EXPECT_FALSE(window->SearchMode());
  EXPECT_EQ(window->buttonProcurar->text(), "&Procurar palavra");
  EXPECT_EQ(window->CurrentKey(), "2-2");
  EXPECT_EQ(ListPositions(), (std::vector<int>{1, 1}));
}

// Ctrl+G opens the "go to article" dialog. A failed Return keeps the dialog open with the message,
// and a successful one hides it.
TEST_F(ReadingTest, TheDialogOfCtrlG) {
  Open();
  Key(Qt::Key_G, Qt::ControlModifier);
  TformIrPara* dialog = window->IrPara();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->isVisible(); }));
  EXPECT_EQ(dialog->windowTitle(), "Ir para o artigo");

  QTest::keyClick(dialog->Field(), Qt::Key_Return);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->Message()->text(), "Digite o número do artigo.");

  QTest::keyClicks(dialog->Field(), QStringLiteral("999"));
  QTest::keyClick(dialog->Field(), Qt::Key_Return);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->Message()->text(), "O artigo 999 não existe neste código.");
  // The failed lookup did not move the view away from the first topic.
  EXPECT_EQ(window->CurrentKey(), "1-1");

  dialog->Field()->setText(QStringLiteral("art. 121-A"));
  QTest::keyClick(dialog->Field(), Qt::Key_Return);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(window->CurrentKey(), "2-1-2");

  // Opened again, the field is empty and no message stays.
  Key(Qt::Key_G, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->isVisible(); }));
  EXPECT_EQ(dialog->Field()->text(), "");
  EXPECT_TRUE(dialog->Message()->isHidden());
  // The dialog is closed so that it does not outlive the window at TearDown.
  dialog->reject();
}

// Back and forward through topics chosen in the lists, a search with its results, and a code
// change; each place comes back as it was shown.
TEST_F(ReadingTest, HistoryAcrossASearchAndACodeChange) {
  // The places are recorded in order: 1-1, then 2-1-1 in the tree, then search hits 1-2 (entry 0)
  // and 2-1-1 (entry 1), then the civil code's first topic. Alt+Left walks back through them in
  // reverse.
  Open();
  Choose(List(1), 1);  // 2-1-1
  window->buttonProcurar->click();
  window->FindDialog->SetFindText(QStringLiteral("pena"));
  window->FindDialog->FindButton()->click();  // entry 1: 1-2
  ASSERT_TRUE(window->SearchMode());
  Choose(List(1), 1);               // entry 2: 2-1-1
  Choose(window->comboCodigos, 1);  // the civil code, its first topic
  ASSERT_EQ(window->CurrentCode(), 1);

  struct Step {
    int code;
    std::string key;
    bool search;
    int entry;
  };
  const std::vector<Step> back = {
      {0, "2-1-1", true, 1}, {0, "1-2", true, 0}, {0, "2-1-1", false, -1}, {0, "1-1", false, -1}};
  for (const Step& step : back) {
    Key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(window->CurrentCode(), step.code);
    EXPECT_EQ(window->comboCodigos->currentIndex(), step.code);
    EXPECT_EQ(window->CurrentKey(), step.key);
    // Only topic 1-1 lacks " pena" among the topics that come back.
    EXPECT_EQ(Shown(), "T" + step.key + (step.key == "1-1" ? "" : " pena"));
    EXPECT_EQ(window->SearchMode(), step.search);
    if (step.search) {
      EXPECT_EQ(List(1)->currentIndex(), step.entry);
      EXPECT_EQ(List(1)->count(), 2);
      EXPECT_EQ(window->buttonProcurar->text(), "&Exibir todos os tópicos");
      // The hits are marked again on the way back, not only the topic text.
      EXPECT_FALSE(window->HitPositions().empty());  // marked as the search showed it
    } else {
      EXPECT_EQ(window->buttonProcurar->text(), "&Procurar palavra");
    }
  }
  EXPECT_FALSE(window->History().CanGoBack());
  // At the oldest step, going back leaves the place unchanged.
  Key(Qt::Key_Left, Qt::AltModifier);  // no step left: nothing changes
  EXPECT_EQ(window->CurrentKey(), "1-1");

  // Four steps forward undo the four steps back and end at the civil code's first topic.
  for (int i = 0; i < 4; ++i) Key(Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(window->CurrentCode(), 1);
  EXPECT_EQ(window->CurrentKey(), "1");
  EXPECT_FALSE(window->SearchMode());
  EXPECT_FALSE(window->History().CanGoForward());

  // A new place drops the steps ahead.
  Key(Qt::Key_Left, Qt::AltModifier);
  window->GoToArticle(QStringLiteral("122"));
  EXPECT_FALSE(window->History().CanGoForward());
  Key(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(window->CurrentKey(), "2-1-1");
  EXPECT_TRUE(window->SearchMode());
}

TEST_F(ReadingTest, TheMouseButtonsMoveThroughTheHistory) {
  Open();
  Choose(List(1), 1);
  // The mouse's back and forward buttons move through the history, the same as Alt+Left and
  // Alt+Right.
  QTest::mouseClick(window->Texto->viewport(), Qt::BackButton);
  EXPECT_EQ(window->CurrentKey(), "1-1");
  QTest::mouseClick(window->Texto->viewport(), Qt::ForwardButton);
  EXPECT_EQ(window->CurrentKey(), "2-1-1");
  QTest::mouseClick(window->panelCombo, Qt::BackButton, {}, QPoint(2, 2));  // anywhere in the window
  EXPECT_EQ(window->CurrentKey(), "1-1");
  // Over a list, the button is no click on the list.
  QTest::mouseClick(List(1), Qt::ForwardButton);
  EXPECT_EQ(window->CurrentKey(), "2-1-1");
  QTest::mouseClick(window->comboCodigos, Qt::BackButton);
  EXPECT_EQ(window->CurrentKey(), "1-1");
  // Pressing the back button over the code list must not open its popup.
  EXPECT_FALSE(window->comboCodigos->view()->isVisible());
}

// Only the text in the view is scaled. The steps seen here are 100 to 110 to 125 upward, and 100
// to 90 downward. Ctrl+0 resets to 100, and the range is held between 50 and 300.
TEST_F(ReadingTest, ZoomEnlargesTheTextOnly) {
  Open();
  const double normal = ShownPointSize();
  const QFont controls = window->comboCodigos->font();
  Key(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(window->ZoomPercent(), 110);
  EXPECT_DOUBLE_EQ(ShownPointSize(), normal * 1.1);
  Key(Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(window->ZoomPercent(), 125);
  // The controls keep their own font, and the window stays at 8 points.
  EXPECT_EQ(window->comboCodigos->font(), controls);
  EXPECT_EQ(window->font().pointSize(), 8);

  // Kept across topics and codes.
  Choose(List(1), 1);
  EXPECT_DOUBLE_EQ(ShownPointSize(), normal * 1.25);
  Choose(window->comboCodigos, 1);
  EXPECT_DOUBLE_EQ(ShownPointSize(), normal * 1.25);

  Key(Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(window->ZoomPercent(), 100);
  EXPECT_DOUBLE_EQ(ShownPointSize(), normal);
  Key(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(window->ZoomPercent(), 90);

  // Twenty steps down would pass the floor, so the value stops at 50. Thirty steps up stop at 300.
  for (int i = 0; i < 20; ++i) Key(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(window->ZoomPercent(), 50);
  for (int i = 0; i < 30; ++i) Key(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(window->ZoomPercent(), 300);
  EXPECT_DOUBLE_EQ(ShownPointSize(), normal * 3);
}

TEST_F(ReadingTest, CtrlWheelZooms) {
  Open();
  QWidget* viewport = window->Texto->viewport();
  auto wheel = [viewport](int delta, Qt::KeyboardModifiers modifiers) {
    // A delta of 120 is one notch of the wheel, and each notch gives one zoom step.
    QWheelEvent event(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
  };
  wheel(120, Qt::ControlModifier);
  EXPECT_EQ(window->ZoomPercent(), 110);
  // Two notches down from 110 pass through 100 to reach 90.
  wheel(-120, Qt::ControlModifier);
  wheel(-120, Qt::ControlModifier);
  EXPECT_EQ(window->ZoomPercent(), 90);
  wheel(120, Qt::NoModifier);  // a plain wheel scrolls
  EXPECT_EQ(window->ZoomPercent(), 90);
}

// The code, topic, zoom and window position are saved when the window closes and restored when it
// opens on the same settings file.
TEST_F(ReadingTest, TheReadingPlaceIsRemembered) {
  Open(Codes(), SettingsFile());
  // Article 1.368-C exists only in volume 2 (index 2), so this switches the code. The next choice
  // then moves to that volume's topic "2".
  window->GoToArticle(QStringLiteral("1.368-C"));  // not in the penal code
  Choose(window->comboCodigos, 2);
  Choose(List(1), 1);
  // Two zoom steps take the zoom from 100 to 125.
  window->ZoomIn();
  window->ZoomIn();
  // The events are handled first so that the opening's own placing of the window does not override
  // the move that follows.
  QApplication::processEvents();  // the opening's own placing is done
  window->move(40, 30);
  ASSERT_TRUE(QTest::qWaitFor([this] { return window->frameGeometry().topLeft() == QPoint(40, 30); }));
  Close();

  Open(Codes(), SettingsFile());
  EXPECT_EQ(window->CurrentCode(), 2);
  EXPECT_EQ(window->comboCodigos->currentIndex(), 2);
  EXPECT_EQ(window->CurrentKey(), "2");
  EXPECT_EQ(Shown(), "T2");
  EXPECT_EQ(window->ZoomPercent(), 125);
  EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(40, 30));
  // The history begins at the place restored.
  EXPECT_FALSE(window->History().CanGoBack());
}

// What no longer fits falls back to the first code's first topic and the centre of the screen,
// silently.
TEST_F(ReadingTest, ARememberedPlaceThatIsGone) {
  // In each case, every part that no longer fits is dropped back to its default without a message
  // box.
  struct Case {
    const char* name;
    QString code;
    QString key;
    QPoint position;
  };
  const std::vector<Case> cases = {
      {"code gone", QStringLiteral("revogado"), QStringLiteral("1"), QPoint(-5000, -5000)},
      {"topic gone", QStringLiteral("cc-2"), QStringLiteral("9"), QPoint(100000, 20)},
      {"no key", QStringLiteral("cc-2"), QStringLiteral("1--1"), QPoint(20, 100000)},
  };
  for (const Case& c : cases) {
    {
      QSettings settings(SettingsFile(), QSettings::IniFormat);
      settings.setValue("leitura/codigo", c.code);
      settings.setValue("leitura/topico", c.key);
      // A zoom far out of range is clamped to 300 rather than reset to 100.
      settings.setValue("leitura/zoom", 9999);
      settings.setValue("janela/posicao",
                        QStringList{QString::number(c.position.x()), QString::number(c.position.y())});
    }
    test::MessageBoxCatcher boxes;
    Open(Codes(), SettingsFile());
    EXPECT_EQ(window->CurrentCode(), 0) << c.name;
    EXPECT_EQ(window->CurrentKey(), "1-1") << c.name;
    EXPECT_EQ(window->ZoomPercent(), 300) << c.name;  // brought within range
    const QRect screen = window->screen()->availableGeometry();
    // Positions far off any screen are replaced, so the window stays at least partly within the
    // available area.
    EXPECT_TRUE(screen.intersects(window->frameGeometry())) << c.name;
    EXPECT_TRUE(boxes.Seen().empty()) << c.name;
    Close();
  }
}

TEST_F(ReadingTest, AnUnreadableSettingsFileGivesTheDefaults) {
  // The explicit length of 9 keeps the embedded zero byte, which would otherwise end the literal.
  // The second content is INI with an unclosed quote, a stray backslash and a zoom that is not a
  // number.
  const std::vector<std::string> contents = {std::string("\x00\xFF\xFE[[[=\r\n\x01", 9),
                                             "[leitura]\r\ncodigo=\"cc-2\r\ntopico=\\\r\nzoom=abc\r\n"};
  for (const std::string& content : contents) {
    temp.Write("leitura.ini", content);
    test::MessageBoxCatcher boxes;
    Open(Codes(), SettingsFile());
    EXPECT_EQ(window->ZoomPercent(), 100);
    EXPECT_TRUE(boxes.Seen().empty());
    Close();
  }
  // A folder where the file should be.
  std::filesystem::remove(temp.Path() + "leitura.ini");
  // A folder at the path of the settings file must not stop the window from opening with the
  // defaults.
  std::filesystem::create_directory(temp.Path() + "leitura.ini");
  Open(Codes(), SettingsFile());
  EXPECT_EQ(window->CurrentCode(), 0);
  EXPECT_EQ(window->CurrentKey(), "1-1");
  EXPECT_EQ(window->ZoomPercent(), 100);
  Close();
}

TEST_F(ReadingTest, ALongTitleIsCutBeforeTheLogo) {
  const std::string longName =
      "C\xF3"
      "digo de Defesa do Consumidor e de todas as leis que o alteraram desde 1990 "
      "com suas regulamenta\xE7\xF5"
      "es";
  Open(Codes(longName));
  // The code names are in single-byte form, so the expected title is built through the same
  // conversion that the window's topic titles go through.
  const QString whole = QString::fromStdString(platform::Utf8From1252(longName)) + " - Procura por tópicos";
  EXPECT_EQ(window->TitleLine(), whole);
  EXPECT_EQ(window->labelTitulo->toolTip(), whole);
  // When the title is too long, the label shows an ellipsis and keeps the full text in its
  // tooltip, and the label must end before the logo.
  EXPECT_TRUE(window->labelTitulo->text().endsWith(QStringLiteral("…")));
  EXPECT_LE(window->labelTitulo->geometry().right(), window->ImageLogo2->x());

  Choose(window->comboCodigos, 1);  // a short name is shown whole
  EXPECT_EQ(window->labelTitulo->text(), QStringLiteral("Código Civil — Parte 1 - Procura por tópicos"));
  EXPECT_EQ(window->labelTitulo->toolTip(), window->labelTitulo->text());
}

TEST_F(ReadingTest, CopyWithTheReference) {
  Open();
  window->GoToArticle(QStringLiteral("121-A"));
  QTextCursor cursor(window->Texto->document());
  // In "T2-1-2", positions 1 to 4 select "2-1". Ctrl+Shift+C adds the short code name and the
  // title of the topic.
  cursor.setPosition(1);
  cursor.setPosition(4, QTextCursor::KeepAnchor);
  window->Texto->setTextCursor(cursor);
  Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("2-1\n(Código Penal, Art. 121-A)"));

  // Without a selection, the whole topic.
  window->GoToArticle(QStringLiteral("121"));
  Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  // Without a selection, the whole topic text is copied before the reference.
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("T2-1-1 pena\n(Código Penal, Art. 121 - Homicídio)"));
}

// The text of a PDF, when poppler's pdftotext is installed to read it.
std::optional<std::string> PdfText(const std::string& path) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (tool.isEmpty()) return std::nullopt;
  // The "-" argument makes pdftotext write the text to its standard output, which is the output
  // returned here.
  const test::ProgramRun run = test::RunProgram(tool.toStdString(), {path, "-"});
  return run.out;
}

TEST_F(ReadingTest, SaveAsPdf) {
  Open();
  window->buttonProcurar->click();
  window->FindDialog->SetFindText(QStringLiteral("pena"));
  window->FindDialog->FindButton()->click();
  const std::string path = temp.Path() + "artigo.pdf";
  QString suggested;
  // The hook receives the suggested file name and returns the path to write. The suggestion is
  // built from the short code name and the title of the topic shown, which after the search "pena"
  // is 1-2.
  window->AskPdfPath = [&](const QString& offered) {
    suggested = offered;
    return QString::fromStdString(path);
  };
  window->ActionPdf()->trigger();
  EXPECT_TRUE(suggested.endsWith(QStringLiteral("Código Penal - Art. 1º-A.pdf"))) << suggested.toStdString();
  const std::string pdf = temp.Read("artigo.pdf");
  ASSERT_GE(pdf.size(), 5u);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  // The printed heading uses the full code name, not the short name.
  EXPECT_EQ(window->PrintHeading(), QStringLiteral("Código Penal (Decreto-Lei nº 2.848, de 1940)\nArt. 1º-A"));
  if (const auto text = PdfText(path)) {
    EXPECT_NE(text->find("Art. 1º-A"), std::string::npos);
    EXPECT_NE(text->find("T1-2 pena"), std::string::npos);
  } else {
    GTEST_SKIP() << "pdftotext is not installed: the PDF's text is not read";
  }
}

TEST_F(ReadingTest, APdfFolderThatCannotBeWritten) {
  Open();
  // One path lies under folders that do not exist, and the other is an existing folder, so neither
  // can be written as a file.
  const std::vector<std::string> paths = {temp.Path() + "nao/existe/artigo.pdf", temp.Path() + "pasta"};
  std::filesystem::create_directory(temp.Path() + "pasta");
  for (const std::string& path : paths) {
    // The lambda holds a reference to the loop variable, which is used only within the same pass
    // through the loop.
    window->AskPdfPath = [&](const QString&) { return QString::fromStdString(path); };
    test::MessageBoxCatcher boxes;
    window->ActionPdf()->trigger();
    ASSERT_EQ(boxes.Seen().size(), 1u) << path;
    EXPECT_EQ(boxes.Seen()[0].title, "Quorvela");
    EXPECT_TRUE(boxes.Seen()[0].text.startsWith(QStringLiteral("Não foi possível gravar o arquivo PDF")))
        << boxes.Seen()[0].text.toStdString();
    EXPECT_EQ(boxes.Seen()[0].icon, QMessageBox::Critical);
  }
  // Nothing half-written was left behind.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) {
    left.push_back(entry.path().filename().string());
  }
  // The window was opened without a settings file, so "pasta" is the only thing expected in the
  // folder.
  EXPECT_EQ(left, (std::vector<std::string>{"pasta"})) << left.size();
  EXPECT_TRUE(std::filesystem::is_empty(temp.Path() + "pasta"));

  // Cancelling the dialog writes nothing and says nothing.
  window->AskPdfPath = [](const QString&) { return QString(); };
  test::MessageBoxCatcher boxes;
  window->ActionPdf()->trigger();
  EXPECT_TRUE(boxes.Seen().empty());
}

TEST_F(ReadingTest, PrintGoesToThePrinterChosen) {
  Open();
  window->GoToArticle(QStringLiteral("122"));
  const std::string path = temp.Path() + "impresso.pdf";
  int asked = 0;
  // Each hook reports whether the person accepted. Here the printer is pointed at a PDF file so
  // the output can be checked.
  window->AskPrinter = [&](QPrinter& printer) {
    ++asked;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    return true;
  };
  Key(Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(temp.Exists("impresso.pdf"));
  EXPECT_EQ(temp.Read("impresso.pdf").substr(0, 5), "%PDF-");

  // Cancelled: nothing printed.
  std::filesystem::remove(path);
  // The file name is set even though the hook refuses, so that the missing file shows the refusal
  // was followed.
  window->AskPrinter = [&](QPrinter& printer) {
    printer.setOutputFileName(QString::fromStdString(path));
    return false;
  };
  Key(Qt::Key_P, Qt::ControlModifier);
  EXPECT_FALSE(temp.Exists("impresso.pdf"));
}

// No key reaches two commands, the search's F3 and the lists' keys included; the "Atalhos"
// window lists them all.
TEST_F(ReadingTest, EveryKeyOnce) {
  Open();
  const std::vector<Shortcut> shortcuts = window->Shortcuts();
  std::set<QString> seen;
  for (const Shortcut& shortcut : shortcuts) {
    EXPECT_FALSE(shortcut.keys.isEmpty()) << shortcut.description.toStdString();
    for (const QKeySequence& key : shortcut.keys) {
      EXPECT_FALSE(key.isEmpty()) << shortcut.description.toStdString();
      // set::insert returns false for a key already seen, so the check fails on any key sequence
      // listed by two shortcuts.
      EXPECT_TRUE(seen.insert(key.toString()).second) << key.toString().toStdString() << " twice";
    }
  }
  // Every key the window answers is in the list.
  for (const QAction* action : window->actions()) {
    for (const QKeySequence& key : action->shortcuts()) {
      EXPECT_TRUE(seen.count(key.toString())) << key.toString().toStdString();
    }
  }
  for (const char* key : {"F3", "Shift+F3", "Alt+P", "Alt+E", "Ctrl+G", "Alt+Left", "Ctrl+P"}) {
    EXPECT_TRUE(seen.count(QString::fromLatin1(key))) << key;
  }

  Key(Qt::Key_F1);
  TformAtalhos* atalhos = window->AtalhosWindow();
  ASSERT_NE(atalhos, nullptr);
  EXPECT_TRUE(atalhos->isVisible());
  EXPECT_EQ(atalhos->windowTitle(), "Atalhos");
  ASSERT_EQ(atalhos->Table()->rowCount(), static_cast<int>(shortcuts.size()));
  for (int row = 0; row < atalhos->Table()->rowCount(); ++row) {
    // The table shows one row per shortcut, in the same order as Shortcuts(). Column 1 holds the
    // description, and column 0 shows the first key in the platform's form.
    EXPECT_EQ(atalhos->Table()->item(row, 1)->text(), shortcuts[row].description);
    EXPECT_TRUE(atalhos->Table()->item(row, 0)->text().contains(
        shortcuts[row].keys.front().toString(QKeySequence::NativeText)));
  }
  atalhos->close();
}

// F3 still walks the hits with the new keys in place.
TEST_F(ReadingTest, F3StillMovesThroughTheHits) {
  Open();
  window->buttonProcurar->click();
  window->FindDialog->SetFindText(QStringLiteral("pena"));
  window->FindDialog->FindButton()->click();
  ASSERT_EQ(window->CurrentHit(), 0);
  window->Texto->setFocus();
  Key(Qt::Key_F3);
  EXPECT_EQ(window->CurrentHit(), 0);  // one hit only: it stays there
  EXPECT_EQ(window->CurrentKey(), "1-2");
}

}  // namespace
}  // namespace qv::reader
