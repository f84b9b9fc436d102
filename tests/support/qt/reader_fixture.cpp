/*
 * Sets up and tears down the status window and the reader window around each widget test, loads
 * the bundled catalogue into `codes`, and drives the window the way a user would: choosing a code
 * in the list, going to an article, and pressing keys in the view.
 */
#include "reader_fixture.h"

#include <QApplication>
#include <QTest>

#include "rich_edit.h"
#include "status.h"

namespace qv::test {

std::string BuiltProgramFolder() { return std::string(QV_BIN_DIR) + "/"; }

std::string BundledLibraryFolder() { return BuiltProgramFolder() + "dados/"; }

void ReaderFixture::SetUp() { reader::formStatus = new reader::TformStatus(); }

void ReaderFixture::TearDown() {
  // Teardown runs in the reverse order of SetUp, so the main window never outlives the status
  // window it expects.
  window.reset();
  delete reader::formStatus;
  // The global is cleared so that nothing later reaches a deleted window.
  reader::formStatus = nullptr;
  // Pending events are handled here so they do not spill into the next test.
  QApplication::processEvents();
}

const std::vector<datasets::CodeEntry>& ReaderFixture::LoadBundledCodes() {
  codes = datasets::LoadCatalogueFromFolder(BundledLibraryFolder());
  return codes;
}

std::unique_ptr<reader::TformLeis> ReaderFixture::BundledReader() const {
  return std::make_unique<reader::TformLeis>(BuiltProgramFolder(), temp.Path());
}

void ReaderFixture::ShowReader(std::unique_ptr<reader::TformLeis> made) {
  window = std::move(made);
  window->show();
  // ASSERT_* in a void helper returns only from the helper, so the calling test must check
  // HasFatalFailure() before going on.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  ASSERT_TRUE(QTest::qWaitFor([this] { return window->LevelCount() > 0; }));
}

int ReaderFixture::CodeOf(const std::string& base) const {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // A linear search in which the first entry with that base wins.
    if (codes[i].baseName == base) return static_cast<int>(i);
  }
  return -1;
}

void ReaderFixture::OpenArticle(const std::string& base, const QString& article) {
  const int code = CodeOf(base);
  // Streaming `base` names the missing code in the failure message.
  ASSERT_GE(code, 0) << base;
  Choose(window->comboCodigos, code);
  // Any non-empty text returned fails the test and is shown in the failure message.
  ASSERT_EQ(window->GoToArticle(article), QString());
  window->Texto->Render();
}

void ReaderFixture::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  if (!window->isActiveWindow()) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  QTest::keyClick(window->Texto, key, modifiers);
}

}  // namespace qv::test
