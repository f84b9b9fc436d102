#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "combo_box.h"
#include "label.h"
#include "main_probe.h"
#include "main_window.h"
#include "panel.h"
#include "reading_settings.h"
#include "rich_edit.h"
#include "shortcut_list.h"
#include "temp_dir.h"
#include "topic_view.h"

namespace qv::reader {
namespace {

using test_data::Choose;
using test_data::Code;

std::string Body(const std::string& key) { return "[" + key + "\r\n\\pard T" + key + "\\par\r\n"; }

// A code three levels deep (three topic lists in sight) and one of a single level.
std::vector<Code> Codes(const std::string& firstName = "Tr\xEAs n\xEDveis") {
  Code deep{firstName, "fundo", "1=Parte\r\n1-1=T\xEDtulo\r\n1-1-1=Art. 1\xBA\r\n1-1-2=Art. 2\xBA\r\n",
            Body("1") + Body("1-1") + Body("1-1-1") + Body("1-1-2"), "[1-1-1\r\nT\r\n[1-1-2\r\nT\r\n"};
  Code flat{"Um n\xEDvel", "raso", "1=Art. 1\xBA\r\n2=Art. 2\xBA\r\n", Body("1") + Body("2"), "[1\r\nT\r\n[2\r\nT\r\n"};
  return {deep, flat};
}

class WindowLayoutTest : public ::testing::Test {
 protected:
  void TearDown() override { Close(); }

  void Open(const std::vector<Code>& codes = Codes(), bool remember = false) {
    test_data::WriteCodes(app, codes);
    window = std::make_unique<TformLeis>(app.Path(), temp.Path(), test_data::CatalogueOf(codes));
    if (remember) {
      const QString file = SettingsFile();
      window->OpenSettings = [file] { return std::make_unique<QSettings>(file, QSettings::IniFormat); };
    }
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->LevelCount() > 0; }));
    QApplication::processEvents();  // the opening's own sizing is done
  }
  void Close() {
    window.reset();
    QApplication::processEvents();
  }
  bool ResizeTo(QSize size) {
    window->resize(size);
    return QTest::qWaitFor([&] { return window->size() == size; });
  }
  QString SettingsFile() const { return QString::fromStdString(temp.Path() + "leitura.ini"); }
  std::vector<vcl::ComboBox*> VisibleLists() const {
    std::vector<vcl::ComboBox*> lists;
    for (vcl::ComboBox* list : window->TopicCombos()) {
      if (list->isVisible()) lists.push_back(list);
    }
    return lists;
  }

  test::TempDir app;
  test::TempDir temp;
  std::unique_ptr<TformLeis> window;
};

TEST_F(WindowLayoutTest, TheTextViewTakesTheGrowth) {
  Open();
  ASSERT_EQ(VisibleLists().size(), 3u);
  const QSize before = window->size();
  const QSize text = window->Texto->size();
  const int listWidth = VisibleLists().front()->width();
  ASSERT_TRUE(ResizeTo(QSize(1200, 900)));
  const QSize growth = QSize(1200, 900) - before;

  EXPECT_EQ(window->Texto->size(), text + growth);
  for (vcl::ComboBox* list : VisibleLists()) {
    EXPECT_EQ(list->x(), 184);
    EXPECT_EQ(list->width(), listWidth + growth.width());
  }
  // The left logo and the title line stay at the left; the right logo and the buttons keep
  // their distance to the right edge; the list of codes stays at the left.
  EXPECT_EQ(window->imageLogo->pos(), QPoint(8, 4));
  EXPECT_EQ(window->labelTitulo->pos(), QPoint(184, 7));
  EXPECT_EQ(window->ImageLogo2->pos(), QPoint(1200 - 58, 4));
  EXPECT_EQ(window->buttonSair->geometry(), QRect(1200 - 81, 7, 75, 21));
  EXPECT_EQ(window->buttonCreditos->geometry(), QRect(1200 - 162, 7, 75, 21));
  EXPECT_EQ(window->buttonProcurar->geometry(), QRect(1200 - 321, 7, 153, 21));
  EXPECT_EQ(window->panelButtons->geometry(), QRect(0, 900 - 36, 1200, 36));
  EXPECT_EQ(window->comboCodigos->pos(), QPoint(6, 7));
  // The three lists stand in the top panel, the text area under it.
  EXPECT_EQ(window->panelCombo->geometry(), QRect(0, 0, 1200, 94));
  EXPECT_EQ(window->panelTexto->geometry(), QRect(0, 94, 1200, 900 - 94 - 36));
}

// The top panel's height follows the lists in sight at any width.
TEST_F(WindowLayoutTest, TheCascadeAtAnyWidth) {
  Open();
  ASSERT_TRUE(ResizeTo(QSize(1100, 700)));
  const int wide = 1100 - 62 - 184;
  Choose(window->comboCodigos, 1);
  ASSERT_EQ(VisibleLists().size(), 1u);
  EXPECT_EQ(window->panelCombo->height(), 50);
  EXPECT_EQ(window->ImageLogo2->geometry(), QRect(1100 - 58, 4, 50, 43));
  EXPECT_EQ(window->Texto->height(), 700 - 50 - 36 - 10);
  Choose(window->comboCodigos, 0);
  ASSERT_EQ(VisibleLists().size(), 3u);
  EXPECT_EQ(window->panelCombo->height(), 94);
  EXPECT_EQ(window->ImageLogo2->geometry(), QRect(1100 - 58, 4, 50, 87));
  EXPECT_EQ(window->Texto->height(), 700 - 94 - 36 - 10);
  for (vcl::ComboBox* list : window->TopicCombos()) EXPECT_EQ(list->width(), wide);
}

// The design is the least size: asked for less, the window stays there, every control at its
// designed place.
TEST_F(WindowLayoutTest, AtTheLeastSizeTheDesignHolds) {
  Open();
  ASSERT_TRUE(ResizeTo(QSize(1000, 800)));
  window->resize(300, 200);
  ASSERT_TRUE(QTest::qWaitFor([this] { return window->size() == QSize(633, 413); }));
  Choose(window->comboCodigos, 1);
  EXPECT_EQ(window->Texto->geometry(), QRect(3, 3, 623, 317));
  EXPECT_EQ(window->ImageLogo2->geometry(), QRect(575, 4, 50, 43));
  EXPECT_EQ(window->buttonSair->geometry(), QRect(552, 7, 75, 21));
  EXPECT_EQ(window->buttonProcurar->geometry(), QRect(312, 7, 153, 21));
  EXPECT_EQ(window->comboCodigos->geometry(), QRect(6, 7, 203, 21));
  for (vcl::ComboBox* list : window->TopicCombos()) EXPECT_EQ(list->geometry().width(), 387);
  EXPECT_LE(window->labelTitulo->geometry().right(), window->ImageLogo2->x());
}

// A long name of a code gets the room the window's growth gives, never reaching the buttons; a
// long title line is cut before the right logo wherever it stands.
TEST_F(WindowLayoutTest, LongNamesUseTheRoom) {
  const std::string longName =
      "C\xF3"
      "digo de Defesa do Consumidor e de todas as leis que o alteraram desde 1990";
  Open(Codes(longName));
  ASSERT_TRUE(ResizeTo(QSize(633, 600)));
  EXPECT_EQ(window->comboCodigos->width(), 203);
  EXPECT_TRUE(window->labelTitulo->text().endsWith(QStringLiteral("…")));

  ASSERT_TRUE(ResizeTo(QSize(1400, 600)));
  EXPECT_GT(window->comboCodigos->width(), 203);
  EXPECT_LE(window->comboCodigos->geometry().right(), window->buttonProcurar->x() - 6);
  EXPECT_EQ(window->labelTitulo->text(), window->TitleLine());  // now whole
  EXPECT_LE(window->labelTitulo->geometry().right(), window->ImageLogo2->x());

  ASSERT_TRUE(ResizeTo(QSize(633, 600)));
  EXPECT_EQ(window->comboCodigos->width(), 203);
  EXPECT_TRUE(window->labelTitulo->text().endsWith(QStringLiteral("…")));
  EXPECT_LE(window->labelTitulo->geometry().right(), window->ImageLogo2->x());
}

TEST_F(WindowLayoutTest, TheSizeComesBackAtTheNextStart) {
  Open(Codes(), true);
  const QRect area = window->screen()->availableGeometry();
  const QSize size = area.size() - window->FrameExtra() - QSize(40, 30);
  ASSERT_TRUE(ResizeTo(size));
  window->move(area.topLeft() + QPoint(20, 10));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry().topLeft() == area.topLeft() + QPoint(20, 10); }));
  Close();

  Open(Codes(), true);
  EXPECT_EQ(window->size(), size);
  EXPECT_EQ(window->frameGeometry().topLeft(), area.topLeft() + QPoint(20, 10));
  EXPECT_FALSE(window->isMaximized());
}

// A size remembered from a larger screen comes back within today's, on it.
TEST_F(WindowLayoutTest, ARememberedSizeLargerThanTheScreen) {
  {
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    settings.setValue("janela/posicao", QStringList{"300", "200"});
    settings.setValue("janela/tamanho", QStringList{"5000", "4000"});
  }
  Open(Codes(), true);
  const QRect area = window->screen()->availableGeometry();
  EXPECT_EQ(window->size(), area.size() - window->FrameExtra());
  EXPECT_TRUE(area.contains(window->frameGeometry()));
}

TEST_F(WindowLayoutTest, TheMaximisedStateComesBack) {
  Open(Codes(), true);
  const QSize normal(700, 480);
  ASSERT_TRUE(ResizeTo(normal));
  window->showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window->isMaximized(); }));
  Close();
  {
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    EXPECT_TRUE(settings.value("janela/maximizada").toBool());
    EXPECT_EQ(settings.value("janela/tamanho").toStringList(), (QStringList{"700", "480"}));
  }

  Open(Codes(), true);
  EXPECT_TRUE(QTest::qWaitFor([this] { return window->isMaximized(); }));
  // The text view fills the maximised window.
  EXPECT_EQ(window->Texto->width(), window->width() - 10);
  window->showNormal();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->size() == normal; }));
  Close();
  QSettings settings(SettingsFile(), QSettings::IniFormat);
  EXPECT_FALSE(settings.value("janela/maximizada").toBool());
}

// A code whose one topic is a long paragraph of running text.
std::vector<Code> ProseCode() {
  std::string prose;
  while (prose.size() < 2400) {
    prose +=
        "Todos s\xE3o iguais perante a lei, sem distin\xE7\xE3o de qualquer natureza, garantindo-se aos "
        "brasileiros e aos estrangeiros residentes no Pa\xEDs a inviolabilidade do direito \xE0 vida, \xE0 "
        "liberdade, \xE0 igualdade, \xE0 seguran\xE7"
        "a e \xE0 propriedade. ";
  }
  return {Code{"Lei", "lei", "1=Art. 5\xBA\r\n", "[1\r\n\\pard " + prose + "\\par\r\n", "[1\r\nT\r\n"}};
}

// How the view lays the paragraph out: its lines' lengths in characters and the blank left of
// and right of its column.
struct Column {
  std::vector<int> lines;
  int longest = 0;
  double left = 0;
  double right = 0;
};

Column LaidOut(vcl::TRichEdit& view) {
  view.Render();
  QTextDocument* document = view.document();
  QTextBlock block = document->begin();
  while (block.isValid() && block.length() < 1000) block = block.next();
  Column column;
  if (!block.isValid()) return column;
  const QRectF rect = document->documentLayout()->blockBoundingRect(block);
  for (int i = 0; i < block.layout()->lineCount(); ++i) {
    column.lines.push_back(block.layout()->lineAt(i).textLength());
    column.longest = std::max(column.longest, column.lines.back());
  }
  column.left = rect.left();
  column.right = view.viewport()->width() - rect.right();
  return column;
}

// In a grown window the lines hold about the measure's characters, the column in the middle,
// at any zoom; at the designed size the text is laid out as without a measure.
TEST_F(WindowLayoutTest, TheTextKeepsItsMeasureInAGrownWindow) {
  Open(ProseCode());
  ASSERT_TRUE(window->View().LimitsLines());
  ASSERT_EQ(window->View().Measure(), kDefaultMeasure);
  const Column designed = LaidOut(*window->Texto);
  ASSERT_GT(designed.lines.size(), 5u);
  EXPECT_EQ(window->Texto->MeasureMargin(), 0);
  window->SetLinesLimited(false);
  EXPECT_EQ(LaidOut(*window->Texto).lines, designed.lines);
  window->SetLinesLimited(true);

  ASSERT_TRUE(ResizeTo(QSize(1300, 700)));
  for (const int zoom : {100, 150, 67}) {
    SCOPED_TRACE(zoom);
    window->View().SetZoom(zoom);
    const Column grown = LaidOut(*window->Texto);
    ASSERT_GT(grown.lines.size(), 5u);
    EXPECT_GT(window->Texto->MeasureMargin(), 0);
    EXPECT_LE(grown.longest, kDefaultMeasure + kDefaultMeasure / 10);
    EXPECT_GE(grown.longest, kDefaultMeasure - kDefaultMeasure / 5);
    EXPECT_NEAR(grown.left, grown.right, 2.0);
  }
  window->View().SetZoom(100);

  // Without the measure the lines run the width again.
  window->Actions().largura->trigger();
  EXPECT_FALSE(window->View().LimitsLines());
  EXPECT_EQ(window->Texto->MeasureMargin(), 0);
  EXPECT_GT(LaidOut(*window->Texto).longest, 3 * kDefaultMeasure / 2);
}

// Turned off from the text's menu, it stays off at the next start.
TEST_F(WindowLayoutTest, TheMeasureIsRemembered) {
  Open(ProseCode(), true);
  ASSERT_TRUE(window->Actions().largura->isChecked());
  window->Actions().largura->trigger();
  Close();
  {
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    EXPECT_FALSE(settings.value("leitura/limitarLinhas").toBool());
    settings.setValue("leitura/medida", 70);
  }
  Open(ProseCode(), true);
  EXPECT_FALSE(window->View().LimitsLines());
  EXPECT_FALSE(window->Actions().largura->isChecked());
  EXPECT_EQ(window->View().Measure(), 70);
  ASSERT_TRUE(ResizeTo(QSize(1300, 700)));
  EXPECT_EQ(window->Texto->MeasureMargin(), 0);
  window->Actions().largura->trigger();
  EXPECT_LE(LaidOut(*window->Texto).longest, 77);
}

}  // namespace
}  // namespace qv::reader
