/*
 * Checks the reading settings helpers: stepping the zoom, deciding whether a saved window can
 * still be grabbed on the current screens, and saving a reading place to an INI file and loading
 * it back. Loading is checked for values that are good, broken or missing: broken ones fall back
 * to defaults or are left unset, and the measure is kept within its bounds.
 */
#include "reading_settings.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QStringList>
#include <vector>

#include "temp_dir.h"

namespace qv::reader {
namespace {

TEST(ReadingSettingsTest, ZoomSteps) {
  struct Case {
    int from, direction, to;
  };
  // Ends stay put (300 up, 50 down). A value between steps moves to the neighbouring step in the
  // direction asked, so 105 goes to 110 or 100. Values off the range land inside it: 999 down
  // gives 250 and -3 up gives 67.
  const std::vector<Case> cases = {
      {100, 1, 110}, {100, -1, 90}, {110, -1, 100}, {300, 1, 300},  {50, -1, 50}, {250, 1, 300},
      {67, -1, 50},  {105, 1, 110}, {105, -1, 100}, {999, -1, 250}, {-3, 1, 67},
  };
  for (const Case& c : cases) EXPECT_EQ(ZoomStep(c.from, c.direction), c.to) << c.from << " " << c.direction;
}

TEST(ReadingSettingsTest, AWindowIsReachableByItsTitleBar) {
  const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 200, 1280, 1024)};
  struct Case {
    QPoint corner;
    bool reachable;
  };
  // The window is 640 by 440. At x -570 seventy pixels stay on the first screen, at -640 none. At
  // 1900 only twenty pixels remain there, and the second screen starts lower, at y 200.
  const std::vector<Case> cases = {
      {{100, 100}, true},   {{1850, 100}, true},     {{-570, 100}, true}, {{-640, 100}, false},
      {{1900, 100}, false}, {{1950, 150}, false},    {{1950, 190}, true}, {{100, 1075}, false},
      {{3200, 300}, false}, {{-5000, -5000}, false}, {{100, -15}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReachableOnScreens(QRect(c.corner, QSize(640, 440)), screens), c.reachable)
        << c.corner.x() << "," << c.corner.y();
  }
  // With no screens there is nowhere to reach.
  EXPECT_FALSE(ReachableOnScreens(QRect(0, 0, 640, 440), {}));
}

TEST(ReadingSettingsTest, SavedAndLoadedBack) {
  test::TempDir temp;
  const QString path = QString::fromStdString(temp.Path() + "q.ini");
  ReadingPlace place;
  place.code = QStringLiteral("cc-2");
  place.key = QStringLiteral("3-1-12");
  place.zoom = 175;
  place.measure = 72;
  place.limitLines = false;
  place.position = QPoint(-20, 35);
  place.size = QSize(700, 500);
  {
    QSettings settings(path, QSettings::IniFormat);
    SaveReadingPlace(settings, place);
  }
  QSettings settings(path, QSettings::IniFormat);
  const ReadingPlace loaded = LoadReadingPlace(settings);
  EXPECT_EQ(loaded.code, place.code);
  EXPECT_EQ(loaded.key, place.key);
  EXPECT_EQ(loaded.zoom, 175);
  EXPECT_EQ(loaded.measure, 72);
  EXPECT_FALSE(loaded.limitLines);
  EXPECT_EQ(loaded.position, place.position);
  EXPECT_EQ(loaded.size, place.size);
}

TEST(ReadingSettingsTest, ValuesThatMakeNoSenseAreLeftOut) {
  test::TempDir temp;
  const QString path = QString::fromStdString(
      temp.Write("q.ini", "[leitura]\nzoom=grande\n[janela]\nposicao=1, dois\ntamanho=0, 400\n"));
  QSettings settings(path, QSettings::IniFormat);
  const ReadingPlace loaded = LoadReadingPlace(settings);
  EXPECT_EQ(loaded.zoom, 100);
  EXPECT_FALSE(loaded.position);
  EXPECT_FALSE(loaded.size);
  EXPECT_TRUE(loaded.code.isEmpty());
}

// The measure comes back within its bounds; none written is the default, on.
TEST(ReadingSettingsTest, TheMeasureIsBroughtWithinItsBounds) {
  struct Case {
    const char* written;
    int measure;
  };
  // Below the minimum, zero and above the maximum are clamped. A missing or unreadable value gives
  // the default.
  const std::vector<Case> cases = {
      {"", kDefaultMeasure},          {"medida=90\n", 90},
      {"medida=5\n", kMinMeasure},    {"medida=0\n", kMinMeasure},
      {"medida=9999\n", kMaxMeasure}, {"medida=larga\n", kDefaultMeasure},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so no case reads another's file.
    test::TempDir temp;
    QSettings settings(QString::fromStdString(temp.Write("q.ini", std::string("[leitura]\n") + c.written)),
                       QSettings::IniFormat);
    const ReadingPlace loaded = LoadReadingPlace(settings);
    EXPECT_EQ(loaded.measure, c.measure) << c.written;
    EXPECT_TRUE(loaded.limitLines) << c.written;
  }
}

}  // namespace
}  // namespace qv::reader
