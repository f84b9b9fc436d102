/*
 * With Qt's own Portuguese translations installed, these tests check that the main window shows
 * Qt-supplied words in Portuguese: the entries of the text view's context menu and the key names
 * in the shortcut list. SetUp installs the translations the way the program does, skips every test
 * when the file is absent, writes one small code and opens the window on it. It then waits until
 * the window is active and its levels are loaded.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "atalhos.h"
#include "main_probe.h"
#include "main_window.h"
#include "rich_edit.h"
#include "temp_dir.h"

namespace qv::reader {
namespace {

using test_data::Code;

// The main window with Qt's own translations in place, as the program starts it.
class QtWordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The translator stays installed for the whole test; TearDown removes and deletes it.
    translator = vcl::InstallQtTranslations();
    if (translator == nullptr) GTEST_SKIP() << "qtbase_pt_BR.qm is not installed (qt6-translations-l10n)";
    const std::vector<Code> codes = {
        {"Primeiro", "primeiro", "1=Art. 1\xBA\r\n", "[1\r\n\\pard Texto\\par\r\n", "[1\r\nTexto\r\n"}};
    test_data::WriteCodes(app, codes);
    window = std::make_unique<TformLeis>(app.Path(), temp.Path(), test_data::CatalogueOf(codes));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->LevelCount() > 0; }));
  }
  void TearDown() override {
    // The window goes first and pending events are flushed while the translations are still
    // installed.
    window.reset();
    QApplication::processEvents();
    if (translator != nullptr) {
      // Qt is told to forget the translator before it is deleted.
      QCoreApplication::removeTranslator(translator);
      delete translator;
    }
  }

  QTranslator* translator = nullptr;
  test::TempDir app;
  test::TempDir temp;
  std::unique_ptr<TformLeis> window;
};

// Qt's own entries of the view's context menu, as the person reads them.
TEST_F(QtWordsTest, TheContextMenuSpeaksPortuguese) {
  QStringList entries;
  // Queued before the request, this runs from the event loop once the menu is up: it waits for the
  // popup, reads its entries and closes it so the request can return.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    for (const QAction* action : menu->actions()) {
      // Drops the shortcut after the tab and the mnemonic marker, so "&Copiar\tCtrl+C" reads
      // "Copiar".
      entries.append(action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')));
    }
    menu->close();
  });
  emit window->Texto->customContextMenuRequested(QPoint(10, 10));
  EXPECT_TRUE(entries.contains(QStringLiteral("Copiar"))) << entries.join(", ").toStdString();
  EXPECT_TRUE(entries.contains(QStringLiteral("Selecionar tudo"))) << entries.join(", ").toStdString();
  EXPECT_FALSE(entries.contains(QStringLiteral("Copy")));
}

// The keys of the F1 list are named in Portuguese, as the translation names them.
TEST_F(QtWordsTest, TheShortcutListNamesKeysInPortuguese) {
  const QString left = translator->translate("QShortcut", "Left");
  // Proves the file really names the key, so the checks below cannot pass for want of a
  // translation.
  ASSERT_EQ(left, QStringLiteral("Esquerda"));
  window->ShowShortcuts();
  TformAtalhos* atalhos = window->AtalhosWindow();
  ASSERT_NE(atalhos, nullptr);
  QTableWidget* table = atalhos->Table();
  bool voltar = false;
  for (int row = 0; row < table->rowCount(); ++row) {
    const QString keys = table->item(row, 0)->text();
    EXPECT_FALSE(keys.contains(QStringLiteral("Left"))) << keys.toStdString();
    // Column 1 holds the action's name and column 0 its keys.
    if (table->item(row, 1)->text() == QStringLiteral("Voltar")) {
      voltar = true;
      EXPECT_TRUE(keys.contains(QStringLiteral("Alt+Esquerda"))) << keys.toStdString();
    }
  }
  // Guards against a list with no "Voltar" row, where the loop would check nothing.
  EXPECT_TRUE(voltar);
  atalhos->close();
}

}  // namespace
}  // namespace qv::reader
