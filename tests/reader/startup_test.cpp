#include "startup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <optional>
#include <string>

#include "combo_box.h"
#include "creditos.h"
#include "data_folder.h"
#include "label.h"
#include "modal_helpers.h"
#include "status.h"
#include "temp_dir.h"

namespace qv::reader {
namespace {

// A data folder with one complete code (and a second whose search text is missing).
void WriteDataFolder(const test::TempDir& app) {
  app.Write("dados/Codigos.ini",
            "[codigos]\r\nnome1=C\xF3"
            "digo Um\r\narquivo1=um\r\nnome2=Incompleto\r\narquivo2=dois\r\n");
  for (const char* file : {"um.idx", "um.hdr", "um.dat", "um.prc", "dois.idx", "dois.hdr", "dois.dat"}) {
    app.Write(std::string("dados/") + file, "[indice]\r\n1=T\xEDtulo\r\n");
  }
}

struct SplashAtCatalogue {
  bool seen = false;
  bool mainWindowYet = true;
  bool visible = false;
  bool onTop = false;
  bool loadingShown = false;
  bool okShown = true;
  QString title;
};

// Runs the program's start-up; `whileRunning` runs once the main window has been shown and the
// event loop turns, and must end the program. A program that does not end within seconds is
// ended here with status -1.
int RunProgram(StartUpOptions options, std::function<void()> whileRunning, SplashAtCatalogue* atCatalogue = nullptr) {
  const CatalogueLoader load = options.loadCatalogue;
  options.loadCatalogue = [=](const std::string& dataDir) {
    if (atCatalogue != nullptr) {
      atCatalogue->seen = true;
      atCatalogue->mainWindowYet = formLeis != nullptr;
      atCatalogue->visible = formCreditos != nullptr && formCreditos->isVisible();
      atCatalogue->onTop = formCreditos != nullptr && formCreditos->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      atCatalogue->loadingShown = formCreditos != nullptr && formCreditos->labelCarrega->isVisible();
      atCatalogue->okShown = formCreditos != nullptr && formCreditos->buttonOK->isVisible();
      atCatalogue->title = QGuiApplication::applicationDisplayName();
    }
    if (whileRunning) QTimer::singleShot(0, whileRunning);
    return load(dataDir);
  };
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
  watchdog.start(15000);
  return RunQuorvela(options);
}

bool HandedOver() {
  return formCreditos != nullptr && formCreditos->isHidden() && formCreditos->labelCarrega->isHidden();
}

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteDataFolder(app);
    options.appDir = app.Path();
    options.tempDir = temp.Path();
  }

  test::TempDir app;
  test::TempDir temp;
  StartUpOptions options;
};

TEST_F(StartUpTest, SplashIsUpAndOnTopWhileTheCatalogueLoadsThenBecomesTheCreditsDialog) {
  SplashAtCatalogue splash;
  bool handedOver = false;
  bool creditsNormal = false;
  bool okShown = false;
  bool statusHidden = false;
  bool firstCodeSelected = false;
  const int status = RunProgram(
      options,
      [&] {
        handedOver = QTest::qWaitFor(HandedOver);
        if (handedOver) {
          creditsNormal = !formCreditos->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
          okShown = !formCreditos->buttonOK->isHidden();
          statusHidden = formStatus != nullptr && formStatus->isHidden();
          firstCodeSelected = formLeis->comboCodigos->count() == 1 && formLeis->comboCodigos->currentIndex() == 0 &&
                              formLeis->comboCodigos->currentText() == QString::fromUtf8("Código Um");
        }
        formLeis->buttonSair->click();
      },
      &splash);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(splash.seen);
  EXPECT_FALSE(splash.mainWindowYet);
  EXPECT_TRUE(splash.visible);
  EXPECT_TRUE(splash.onTop);
  EXPECT_TRUE(splash.loadingShown);
  EXPECT_FALSE(splash.okShown);
  EXPECT_EQ(splash.title, "Quorvela");
  EXPECT_TRUE(handedOver);
  EXPECT_TRUE(creditsNormal);
  EXPECT_TRUE(okShown);
  EXPECT_TRUE(statusHidden);
  EXPECT_TRUE(firstCodeSelected);
  EXPECT_EQ(formLeis, nullptr);
  EXPECT_EQ(formCreditos, nullptr);
  EXPECT_EQ(formStatus, nullptr);
}

// After the hand-off, activating the main window again runs nothing: the credits window is
// left exactly as it is found.
TEST_F(StartUpTest, LaterActivationsDoNotHandOverAgain) {
  bool handedOver = false;
  bool untouched = false;
  const int status = RunProgram(options, [&] {
    handedOver = QTest::qWaitFor(HandedOver);
    if (handedOver) {
      formCreditos->labelCarrega->show();
      formCreditos->show();
      formCreditos->activateWindow();
      const bool creditsActive = QTest::qWaitFor([] { return formCreditos->isActiveWindow(); });
      formLeis->activateWindow();
      const bool mainActive = QTest::qWaitFor([] { return formLeis->isActiveWindow(); });
      untouched = creditsActive && mainActive && formCreditos->isVisible() && formCreditos->labelCarrega->isVisible();
    }
    formLeis->buttonSair->click();
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(handedOver);
  EXPECT_TRUE(untouched);
}

TEST_F(StartUpTest, WithoutAUsableCodeTheErrorBoxShowsOverTheSplashAndTheProgramEnds) {
  test::TempDir empty;
  empty.Write("dados/Codigos.ini", "[codigos]\r\nnome1=Sem arquivos\r\narquivo1=nada\r\n");
  options.appDir = empty.Path();

  bool splashUp = false;
  bool noEntries = false;
  test::MessageBoxCatcher catcher([&](QMessageBox* box) {
    splashUp = formCreditos != nullptr && formCreditos->isVisible() && formCreditos->labelCarrega->isVisible();
    auto* owner = qobject_cast<TformLeis*>(box->parentWidget());
    noEntries = owner != nullptr && owner->comboCodigos->count() == 0;
  });
  // Nothing to do while running: the request to end is already queued.
  const int status = RunProgram(options, nullptr);

  EXPECT_EQ(status, 0);
  ASSERT_EQ(catcher.Seen().size(), 1u);
  const test::SeenMessageBox& box = catcher.Seen()[0];
  EXPECT_EQ(box.text, QString::fromUtf8("Arquivos de dados não localizados. Reinstale o programa."));
  EXPECT_EQ(box.title, "Quorvela");
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(box.modality, Qt::ApplicationModal);
  EXPECT_TRUE(box.staysOnTop);  // not hidden behind the splash
  EXPECT_TRUE(splashUp);
  EXPECT_TRUE(noEntries);
  // The ordinary shutdown ran.
  EXPECT_EQ(formLeis, nullptr);
  EXPECT_EQ(formCreditos, nullptr);
  EXPECT_EQ(formStatus, nullptr);
}

// A data folder named with --dados is read instead of the one beside the program.
TEST_F(StartUpTest, ADataFolderGivenOnTheCommandLineIsTheOneRead) {
  test::TempDir own;
  own.Write("codigos/Codigos.ini",
            "[codigos]\r\nnome1=Meu c\xF3"
            "digo\r\narquivo1=meu\r\n");
  for (const char* file : {"meu.idx", "meu.hdr", "meu.dat", "meu.prc"}) {
    own.Write(std::string("codigos/") + file, "[indice]\r\n1=T\xEDtulo\r\n");
  }
  options.dataDir = ChooseDataFolder(options.appDir, own.Path() + "codigos", std::nullopt);

  QString shownCode;
  const int status = RunProgram(options, [&] {
    if (QTest::qWaitFor(HandedOver)) shownCode = formLeis->comboCodigos->currentText();
    formLeis->buttonSair->click();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(shownCode, QString::fromUtf8("Meu código"));
}

// A --dados folder that does not exist takes the path of a data folder without codes.
TEST_F(StartUpTest, ADataFolderGivenOnTheCommandLineThatDoesNotExistEndsWithTheNoDataMessage) {
  options.dataDir = ChooseDataFolder(options.appDir, app.Path() + "nao-existe", std::nullopt);

  test::MessageBoxCatcher catcher;
  const int status = RunProgram(options, nullptr);

  EXPECT_EQ(status, 0);
  ASSERT_EQ(catcher.Seen().size(), 1u);
  EXPECT_EQ(catcher.Seen()[0].text, QString::fromUtf8("Arquivos de dados não localizados. Reinstale o programa."));
  EXPECT_EQ(catcher.Seen()[0].icon, QMessageBox::Critical);
  EXPECT_EQ(formLeis, nullptr);
  EXPECT_EQ(formCreditos, nullptr);
}

// The first topic cannot be shown (no temporary folder): one message, then the program ends,
// without the hand-off starting over when the closed box gives the main window back its focus.
TEST_F(StartUpTest, AFirstTopicThatCannotBeShownIsReportedOnceAndTheProgramEnds) {
  options.tempDir.clear();
  test::MessageBoxCatcher catcher;
  const int status = RunProgram(options, nullptr);

  EXPECT_EQ(status, 0);
  ASSERT_EQ(catcher.Seen().size(), 1u);
  EXPECT_EQ(catcher.Seen()[0].text, QString::fromUtf8("Erro na exibição do tópico."));
  EXPECT_EQ(formLeis, nullptr);
  EXPECT_EQ(formCreditos, nullptr);
}

enum class CloseBy { ButtonSair, AccessKeyAltR, WindowSystemClose };

class CloseTest : public StartUpTest, public ::testing::WithParamInterface<CloseBy> {};

// "Sair", its access key, and the close request of the window system (the close box and the
// system menu's close both arrive as one) all end the program through FormDestroy.
TEST_P(CloseTest, EndsTheProgramThroughFormDestroy) {
  QPointer<TformCreditos> credits;
  bool ready = false;
  const int status = RunProgram(options, [&] {
    ready = QTest::qWaitFor(HandedOver) && QTest::qWaitFor([] { return formLeis->isActiveWindow(); });
    // Results of a search, written after the first code has opened (which deletes them).
    temp.Write("~temp.ini", "[indice]\r\n1=1\r\n");
    credits = formCreditos;
    switch (GetParam()) {
      case CloseBy::ButtonSair:
        formLeis->buttonSair->click();
        break;
      case CloseBy::AccessKeyAltR:
        QTest::keyClick(formLeis->windowHandle(), Qt::Key_R, Qt::AltModifier);
        break;
      case CloseBy::WindowSystemClose:
        formLeis->windowHandle()->close();
        break;
    }
    // The access key presses the button the way a click by the user does, a moment later.
    if (!QTest::qWaitFor([] { return !formLeis->isVisible(); }, 2000)) QCoreApplication::exit(7);
  });
  EXPECT_TRUE(ready);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(credits.isNull());
  EXPECT_EQ(formCreditos, nullptr);
  EXPECT_TRUE(temp.Exists("~temp.ini"));
}

INSTANTIATE_TEST_SUITE_P(ThreeWays, CloseTest,
                         ::testing::Values(CloseBy::ButtonSair, CloseBy::AccessKeyAltR, CloseBy::WindowSystemClose),
                         [](const ::testing::TestParamInfo<CloseBy>& info) -> std::string {
                           switch (info.param) {
                             case CloseBy::ButtonSair:
                               return "ButtonSair";
                             case CloseBy::AccessKeyAltR:
                               return "AccessKeyAltR";
                             case CloseBy::WindowSystemClose:
                               return "WindowSystemClose";
                           }
                           return "Unknown";
                         });

}  // namespace
}  // namespace qv::reader
