#pragma once

// Shared by the tests of the topic view, the topic selector and the search flow: a data folder
// written on the spot, and a probe into the main window's state.

#include <QApplication>
#include <QTextDocument>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogue.h"
#include "profile.h"
#include "temp_dir.h"
#include "combo_box.h"
#include "main_window.h"
#include "reader_fixture.h"
#include "topic_export.h"

namespace qv::reader {

// Reaches the state that only the search flow sets, so that the selector and the view can be
// tested on their own.
struct TformLeisProbe {
  static void ShowTopic(TformLeis& window, const std::string& key) { window.ShowTopic(key); }
  static void SetSearchMode(TformLeis& window, bool on) { window.session_.SetSearchMode(on); }
  static void HoldResults(TformLeis& window, const std::string& path) { window.session_.HoldResults(path); }
  static bool HoldsResults(const TformLeis& window) { return window.session_.HoldsResults(); }
  static ReferenceLinks& Links(TformLeis& window) { return *window.links_; }
  static std::unique_ptr<QTextDocument> PrintableTopic(const TformLeis& window) {
    return window.export_->PrintableTopic();
  }
};

namespace test_data {

// A plain RTF header: Arial 10 points, black and green in the colour table.
inline const std::string kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
    "{\\colortbl ;\\red0\\green0\\blue0;}\r\n\\pard\\f0\\fs20\r\n";

struct Code {
  std::string displayName;  // Windows-1252
  std::string baseName;
  std::string index;  // the lines of section "indice", CR LF each
  std::string data;
  std::string search;
};

// Writes the codes' four files under app.Path() + "dados/".
inline void WriteCodes(const test::TempDir& app, const std::vector<Code>& codes) {
  for (const Code& code : codes) {
    app.Write("dados/" + code.baseName + ".idx", "[indice]\r\n" + code.index);
    app.Write("dados/" + code.baseName + ".hdr", kHeader);
    app.Write("dados/" + code.baseName + ".dat", code.data);
    app.Write("dados/" + code.baseName + ".prc", code.search);
  }
}

inline CatalogueLoader CatalogueOf(const std::vector<Code>& codes) {
  std::vector<datasets::CodeEntry> entries;
  for (const Code& code : codes) entries.push_back({code.displayName, code.baseName});
  return [entries](const std::string&) { return entries; };
}

// What the user does when choosing item `index` of a list.
using test::Choose;

}  // namespace test_data
}  // namespace qv::reader
