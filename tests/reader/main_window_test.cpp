/*
 * Exercises the reader's main window over a fixed two-code catalogue: its designed size and flags,
 * where each control sits and how it is set, captions, tab order, the 31 hidden topic lists, how
 * the catalogue is loaded, the 640 by 440 outer-size floor, how docked controls follow a resize,
 * where the window returns after minimising, what destruction frees and how the credits button
 * behaves. Most tests build a fresh window in the fixture and drain queued events when it is
 * destroyed. Tests that depend on a real frame first show the window and wait until it reaches its
 * opening size.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "modal_helpers.h"
#include "temp_dir.h"
#include "combo_box.h"
#include "find_dialog.h"
#include "label.h"
#include "panel.h"
#include "rich_edit.h"
#include "creditos.h"
#include "main_window.h"

namespace qv::reader {
namespace {

using datasets::CodeEntry;

// The loader ignores the folder it is given and always returns the same entries, which the lambda
// holds by value so they outlive this call.
CatalogueLoader FixedCatalogue(std::vector<CodeEntry> entries) {
  return [entries](const std::string&) { return entries; };
}

// The main window over a catalogue of two codes, the second with a Windows-1252 name.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hex escapes are split into separate literals because 'd' is a hex digit: "\xF3digo"
    // would be read as a single, longer escape.
    window = std::make_unique<TformLeis>("/programa/", temp.Path(),
                                         FixedCatalogue({{"Primeiro", "primeiro"},
                                                         {"C\xF3"
                                                          "digo de Conviv\xEA"
                                                          "ncia",
                                                          "convivencia"}}));
  }
  void TearDown() override {
    window.reset();
    QApplication::processEvents();  // the queued request to end that a close leaves behind
  }

  // Shows the window and waits until it has its opening size (reached once it is on the
  // screen and its frame is known).
  bool ShowAtOpeningSize() {
    window->show();
    // Both waits return false on timeout, so callers can ASSERT on the result instead of measuring
    // a window that is only half shown.
    return QTest::qWaitForWindowActive(window.get()) && QTest::qWaitFor([this] {
             return window->OuterSize().width() >= 640 && window->OuterSize().height() >= 440;
           });
  }

  // Declared before the window, so destruction removes the window first and the folder it may
  // still use last.
  test::TempDir temp;
  std::unique_ptr<TformLeis> window;
};

TEST_F(MainWindowTest, WindowDesign) {
  EXPECT_EQ(window->windowTitle(), "Quorvela");
  // 633 by 413 is the client area; the outer floor that FormCanResize enforces is checked
  // separately as 640 by 440.
  EXPECT_EQ(window->size(), QSize(633, 413));
  // The design is the least size; the user may make it larger and maximise it.
  EXPECT_EQ(window->minimumSize(), QSize(633, 413));
  EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_EQ(window->font().pointSize(), 8);
}

// At the designed client size, before any frame is known, every control stands where the
// design puts it.
TEST_F(MainWindowTest, ControlsAtTheirDesignedPlaces) {
  struct Place {
    const char* name;
    QWidget* control;
    QWidget* parent;
    QRect geometry;
  };
  TformLeis& w = *window;
  // Geometries are relative to each parent. For example, panelBaseTexto is 633 - 4 = 629 wide
  // inside panelTexto, and its border of 3 leaves Texto 629 - 6 = 623 wide and 323 - 6 = 317 high.
  // panelTexto's height of 327 is 413 - 50 - 36.
  const Place places[] = {
      {"panelCombo", w.panelCombo, &w, {0, 0, 633, 50}},
      {"panelButtons", w.panelButtons, &w, {0, 377, 633, 36}},
      {"panelTexto", w.panelTexto, &w, {0, 50, 633, 327}},
      {"panelBaseTexto", w.panelBaseTexto, w.panelTexto, {2, 2, 629, 323}},
      {"Texto", w.Texto, w.panelBaseTexto, {3, 3, 623, 317}},
      {"imageLogo", w.imageLogo, w.panelCombo, {8, 4, 169, 43}},
      {"ImageLogo2", w.ImageLogo2, w.panelCombo, {575, 4, 50, 43}},
      {"LoadTxt", w.LoadTxt, w.panelCombo, {176, 2, 97, 46}},
      {"comboCodigos", w.comboCodigos, w.panelButtons, {6, 7, 203, 21}},
      {"buttonProcurar", w.buttonProcurar, w.panelButtons, {312, 7, 153, 21}},
      {"buttonCreditos", w.buttonCreditos, w.panelButtons, {471, 7, 75, 21}},
      {"buttonSair", w.buttonSair, w.panelButtons, {552, 7, 75, 21}},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    EXPECT_EQ(place.control->parentWidget(), place.parent);
    EXPECT_EQ(place.control->geometry(), place.geometry);
  }
  EXPECT_EQ(w.labelTitulo->parentWidget(), w.panelCombo);
  EXPECT_EQ(w.labelTitulo->pos(), QPoint(184, 7));
  // Only the position is fixed by the design; the label's size comes from its text, so a longer
  // text would move nothing.
  EXPECT_EQ(w.labelTitulo->size(), w.labelTitulo->sizeHint());  // sized to its text
  EXPECT_TRUE(w.labelTitulo->font().bold());
}

TEST_F(MainWindowTest, ControlSettings) {
  TformLeis& w = *window;
  EXPECT_EQ(w.Texto->toPlainText(), "Texto");
  EXPECT_TRUE(w.Texto->isReadOnly());
  EXPECT_EQ(w.Texto->lineWrapMode(), QTextEdit::WidgetWidth);
  EXPECT_EQ(w.Texto->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(w.Texto->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(w.LoadTxt->toPlainText(), "LoadTxt");
  EXPECT_TRUE(w.LoadTxt->isReadOnly());
  EXPECT_EQ(w.LoadTxt->lineWrapMode(), QTextEdit::NoWrap);
  EXPECT_TRUE(w.LoadTxt->isHidden());
  EXPECT_EQ(w.labelTitulo->text(), "labelTitulo");
  EXPECT_FALSE(w.comboCodigos->isEditable());
  EXPECT_EQ(w.imageLogo->pixmap().size(), QSize(169, 43));
  EXPECT_EQ(w.ImageLogo2->pixmap().size(), QSize(50, 43));
  EXPECT_EQ(w.imageLogo->alignment(), Qt::AlignCenter);
  EXPECT_EQ(w.ImageLogo2->alignment(), Qt::AlignCenter);
  for (vcl::Panel* panel : {w.panelCombo, w.panelButtons, w.panelTexto}) {
    EXPECT_EQ(panel->BevelOuter(), vcl::Bevel::Raised);
    EXPECT_EQ(panel->BevelInner(), vcl::Bevel::Lowered);
    EXPECT_EQ(panel->BevelWidth(), 1);
  }
  EXPECT_EQ(w.panelBaseTexto->BevelOuter(), vcl::Bevel::None);
  EXPECT_EQ(w.panelBaseTexto->BorderWidth(), 3);
  EXPECT_EQ(w.panelCombo->palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(w.panelBaseTexto->palette().color(QPalette::Window), QColor(Qt::white));
  ASSERT_NE(w.FindDialog, nullptr);
  EXPECT_TRUE(w.FindDialog->isHidden());
}

TEST_F(MainWindowTest, CaptionsAndAccessKeys) {
  struct Caption {
    QPushButton* button;
    const char* text;
    QKeySequence key;
  };
  const Caption captions[] = {
      {window->buttonProcurar, "&Procurar palavra", QKeySequence(Qt::ALT | Qt::Key_P)},
      {window->buttonCreditos, "&Créditos", QKeySequence(Qt::ALT | Qt::Key_C)},
      {window->buttonSair, "Sai&r", QKeySequence(Qt::ALT | Qt::Key_R)},
  };
  for (const Caption& caption : captions) {
    SCOPED_TRACE(caption.text);
    EXPECT_EQ(caption.button->text(), QString::fromUtf8(caption.text));
    EXPECT_EQ(caption.button->shortcut(), caption.key);
  }
}

TEST_F(MainWindowTest, TabOrderRunsThroughTheListsThenSairBeforeCreditos) {
  TformLeis& w = *window;
  std::vector<QWidget*> expected = {w.Texto, w.LoadTxt};
  for (vcl::ComboBox* combo : w.TopicCombos()) expected.push_back(combo);
  expected.insert(expected.end(), {w.comboCodigos, w.buttonProcurar, w.buttonSair, w.buttonCreditos});

  std::vector<QWidget*> order;
  QWidget* current = w.Texto;
  // Widgets outside the expected set are skipped, so only their relative order counts. The
  // 200-step cap ends the walk if the chain cycles without reaching every expected widget.
  for (size_t i = 0; i < 200 && order.size() < expected.size(); ++i) {
    if (std::find(expected.begin(), expected.end(), current) != expected.end()) order.push_back(current);
    current = current->nextInFocusChain();
  }
  EXPECT_EQ(order, expected);
}

TEST_F(MainWindowTest, FormCreateMakesTheTopicListsHiddenAndEmpty) {
  const auto& combos = window->TopicCombos();
  ASSERT_EQ(combos.size(), 31u);
  for (int n = 1; n <= 31; ++n) {
    SCOPED_TRACE(n);
    vcl::ComboBox* combo = combos[n - 1];
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->parentWidget(), window->panelCombo);
    EXPECT_EQ(combo->Tag(), n);
    // The y position grows by 22 per list. List 31 sits at 25 + 22 * 30 = 685, far below the
    // 50-pixel panel, so the panel must grow to show the lists that are in use.
    EXPECT_EQ(combo->geometry(), QRect(184, 25 + 22 * (n - 1), 387, 21));
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 0);
    EXPECT_TRUE(combo->isHidden());
    // Every list has a change handler from creation, even while it is hidden and empty.
    EXPECT_TRUE(static_cast<bool>(combo->OnChange));
  }
  EXPECT_EQ(combos[30]->y(), 685);
}

TEST_F(MainWindowTest, FormCreateLoadsTheCatalogueAndSelectsTheFirstCode) {
  ASSERT_EQ(window->comboCodigos->count(), 2);
  EXPECT_EQ(window->comboCodigos->itemText(0), "Primeiro");
  EXPECT_EQ(window->comboCodigos->itemText(1), QString::fromUtf8("Código de Convivência"));
  EXPECT_EQ(window->comboCodigos->currentIndex(), 0);
  EXPECT_EQ(window->CodeFiles()[0], "primeiro");
  EXPECT_EQ(window->CodeFiles()[1], "convivencia");
  // Slots beyond the loaded codes hold empty strings, so index 2 is empty with two codes.
  EXPECT_EQ(window->CodeFiles()[2], "");
  EXPECT_EQ(window->AppDir(), "/programa/");
  EXPECT_FALSE(window->SearchMode());
  EXPECT_EQ(window->CurrentCode(), 0);
  EXPECT_EQ(window->LevelCount(), 0);
}

TEST(MainWindowCatalogue, KeepsAtMostThirtyCodes) {
  std::vector<CodeEntry> entries;
  for (int i = 1; i <= 31; ++i) entries.push_back({"Nome " + std::to_string(i), "base" + std::to_string(i)});
  // Thirty-one entries are offered; only the first thirty are kept, so the last slot in use is
  // index 29 with "base30", and index 30 stays empty.
  TformLeis window("/programa/", {}, FixedCatalogue(entries));
  EXPECT_EQ(window.comboCodigos->count(), 30);
  EXPECT_EQ(window.CodeFiles()[29], "base30");
  EXPECT_EQ(window.CodeFiles()[30], "");
}

TEST_F(MainWindowTest, FormCanResizeJudgesTheOuterSizeAgainstTheFloor) {
  struct Case {
    int width, height;
    bool accepted;
  };
  // Both dimensions must reach the floor: 639 or 439 fails even when the other dimension is
  // generous, and 0 by 0 fails.
  const Case cases[] = {{640, 440, true},  {639, 440, false}, {640, 439, false}, {639, 600, false},
                        {800, 439, false}, {800, 600, true},  {0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    int width = c.width;
    int height = c.height;
    // The flag starts true, so a false result shows the handler cleared it rather than never
    // setting it.
    bool resize = true;
    window->FormCanResize(window.get(), width, height, resize);
    EXPECT_EQ(resize, c.accepted);
    EXPECT_EQ(width, c.width);  // never altered
    EXPECT_EQ(height, c.height);
  }
}

TEST_F(MainWindowTest, ARefusedSizeLeavesSizeAndPlaceAlone) {
  ASSERT_TRUE(ShowAtOpeningSize());
  const QRect before = window->frameGeometry();
  // The refused sizes are followed by event processing before the comparison, so a late,
  // asynchronous move or resize would still be caught.
  EXPECT_FALSE(window->SetOuterSize(639, 600));
  EXPECT_FALSE(window->SetOuterSize(800, 439));
  QApplication::processEvents();
  EXPECT_EQ(window->frameGeometry(), before);

  EXPECT_TRUE(window->SetOuterSize(700, 500));
  QApplication::processEvents();
  EXPECT_EQ(window->OuterSize(), QSize(700, 500));
  // An accepted size keeps the top-left corner: the window grows from there and is not centred
  // again.
  EXPECT_EQ(window->frameGeometry().topLeft(), before.topLeft());
}

// The designed client area with a frame that adds less than 7 by 27 pixels lies below the
// floor; the window opens at the floor instead, whatever the frame.
TEST_F(MainWindowTest, OpensNoSmallerThanTheFloor) {
  ASSERT_TRUE(ShowAtOpeningSize());
  const QSize frame = window->FrameExtra();
  // The outer size includes the frame. With a frame that adds 2 by 20, the width is max(633, 638)
  // = 638; with one that adds 10 by 30, it is max(633, 630) = 633.
  EXPECT_EQ(window->width(), std::max(633, 640 - frame.width()));
  EXPECT_EQ(window->height(), std::max(413, 440 - frame.height()));
}

TEST_F(MainWindowTest, DockedPanelsAndButtonsFollowTheWindowSize) {
  ASSERT_TRUE(ShowAtOpeningSize());
  ASSERT_TRUE(window->SetOuterSize(800, 600));
  QApplication::processEvents();
  const int width = window->width();
  const int height = window->height();
  EXPECT_EQ(window->panelCombo->geometry(), QRect(0, 0, width, 50));
  EXPECT_EQ(window->panelButtons->geometry(), QRect(0, height - 36, width, 36));
  // 86 is the 50-pixel top panel plus the 36-pixel bottom panel. Texto then loses 2 + 3 more on
  // each side: width - 10 and height - 86 - 10 = height - 96.
  EXPECT_EQ(window->panelTexto->geometry(), QRect(0, 50, width, height - 86));
  EXPECT_EQ(window->Texto->geometry(), QRect(3, 3, width - 10, height - 96));
  // The buttons keep their distance to the right edge; the list of codes stays at the left.
  EXPECT_EQ(window->buttonSair->geometry(), QRect(width - 81, 7, 75, 21));
  EXPECT_EQ(window->buttonCreditos->geometry(), QRect(width - 162, 7, 75, 21));
  EXPECT_EQ(window->buttonProcurar->geometry(), QRect(width - 321, 7, 153, 21));
  EXPECT_EQ(window->comboCodigos->geometry(), QRect(6, 7, 203, 21));

  // The top panel grows with the levels in use and pushes the text area down.
  window->panelCombo->resize(window->panelCombo->width(), 94);
  QApplication::processEvents();
  // The text area's top follows the top panel's new height, and the area loses the same 44 pixels
  // of height.
  EXPECT_EQ(window->panelTexto->geometry(), QRect(0, 94, width, height - 130));
}

// Centred when shown, not again: a window that the user has moved comes back from the task
// bar where it was.
TEST_F(MainWindowTest, RestoredFromMinimisedItStaysWhereTheUserMovedIt) {
  ASSERT_TRUE(ShowAtOpeningSize());
  const QPoint moved = window->pos() + QPoint(-37, -23);
  window->move(moved);
  QApplication::processEvents();
  // This checks that the window manager honoured the move before minimising, so the final check
  // compares against a position that really took effect.
  ASSERT_EQ(window->pos(), moved);
  window->setWindowState(Qt::WindowMinimized);
  QApplication::processEvents();
  window->setWindowState(Qt::WindowNoState);
  QApplication::processEvents();
  EXPECT_EQ(window->pos(), moved);
}

// The temporary files stay where they are: the search results are removed when a code is next
// opened, and the private temporary folder goes with everything in it when the program ends.
TEST_F(MainWindowTest, FormDestroyFreesTheCreditsWindowAndLeavesTheTemporaryFiles) {
  formCreditos = new TformCreditos();
  QPointer<TformCreditos> credits = formCreditos;
  temp.Write("~temp.ini", "[indice]\r\n1=1\r\n");
  temp.Write("~temp.rtf", "{\\rtf1}");
  temp.Write("~temp.qvl", "x");
  window.reset();
  EXPECT_TRUE(credits.isNull());
  EXPECT_EQ(formCreditos, nullptr);
  EXPECT_TRUE(temp.Exists("~temp.ini"));
  EXPECT_TRUE(temp.Exists("~temp.rtf"));
  EXPECT_TRUE(temp.Exists("~temp.qvl"));
}

TEST_F(MainWindowTest, CreditsButtonOpensTheCreditsDialogModally) {
  formCreditos = new TformCreditos();
  // The OK button is made visible so the timer callback can click it to close the dialog.
  formCreditos->buttonOK->show();
  formCreditos->labelCarrega->hide();
  bool wasModal = false;
  bool returned = false;
  // The click on the credits button does not return until the dialog closes. This zero-delay timer
  // runs inside the dialog's own event loop, checks that the dialog is the active modal widget,
  // then clicks OK to end it.
  QTimer::singleShot(0, [&] {
    wasModal =
        QTest::qWaitFor([] { return formCreditos->isVisible(); }) && QApplication::activeModalWidget() == formCreditos;
    formCreditos->buttonOK->click();
  });
  window->buttonCreditos->click();
  // This runs only after the modal loop has ended, so it records that the click returned once OK
  // was pressed.
  returned = true;
  EXPECT_TRUE(wasModal);
  EXPECT_TRUE(returned);
  EXPECT_FALSE(formCreditos->isVisible());
  // OK accepts the dialog, so the result is Accepted rather than Rejected.
  EXPECT_EQ(formCreditos->result(), QDialog::Accepted);
}

}  // namespace
}  // namespace qv::reader
