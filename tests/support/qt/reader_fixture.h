#pragma once

// The main window as the window tests drive it: beside the status window the reader keeps, shown,
// active and at its first topic, over the bundled library (bin/dados as the build makes it) or a
// data folder of the test's own.

#include <gtest/gtest.h>

#include <QString>
#include <Qt>
#include <memory>
#include <string>
#include <vector>

#include "catalogue.h"
#include "combo_box.h"
#include "main_window.h"
#include "temp_dir.h"

namespace qv::test {

// The build's program folder, bin/ (ending in '/'), and its library, bin/dados/.
std::string BuiltProgramFolder();
std::string BundledLibraryFolder();

// What the user does when choosing item `index` of a list.
inline void Choose(vcl::ComboBox* combo, int index) {
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

class ReaderFixture : public ::testing::Test {
 protected:
  // The status window first: the main window expects it.
  void SetUp() override;
  // The main window, then the status window.
  void TearDown() override;

  // The bundled library's catalogue, kept in `codes`; empty when the library is not built.
  const std::vector<datasets::CodeEntry>& LoadBundledCodes();
  // A main window over the bundled library, its own files in `temp`.
  std::unique_ptr<reader::TformLeis> BundledReader() const;
  // Shows `made` as `window` and waits until it is active with its lists; a fatal failure when
  // it is not.
  void ShowReader(std::unique_ptr<reader::TformLeis> made);

  // The index of code `base` in `codes`; -1 when there is none.
  int CodeOf(const std::string& base) const;
  // Opens an article of code `base` as Ctrl+G does, the view rendered.
  void OpenArticle(const std::string& base, const QString& article);
  // A key pressed in the view, once the window is the active one again (a search leaves the find
  // dialog the active window).
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

  std::vector<datasets::CodeEntry> codes;
  TempDir temp;
  std::unique_ptr<reader::TformLeis> window;
};

}  // namespace qv::test
