#pragma once

#include <QString>
#include <functional>
#include <string>

#include "reading_session.h"

namespace qv::reader {

class SearchExtras;
class TformLeis;
class TopicSelector;

// The search button's two captions, and the end of the title line in the tree state.
inline const QString kCaptionProcurar = QStringLiteral("&Procurar palavra");
inline const QString kCaptionExibir = QStringLiteral("&Exibir todos os tópicos");
inline const QString kTitleTree = QStringLiteral(" - Procura por tópicos");

// The word search of the open code: the find dialog, the progress window in front of the
// disabled main window while the code's text is scanned, and the found topics in list 1.
class SearchFlow {
 public:
  SearchFlow(TformLeis& window, ReadingSession& session, TopicSelector& selector);

  // The search button: opens the find dialog, or in search mode goes back to the tree.
  void ButtonClick();
  // The find dialog's "Find": searches the open code for the dialog's word.
  void Find();
  // The find dialog closed without a search.
  void Cancelled();
  // The find dialog's word in Windows-1252; empty when the code page cannot hold it.
  std::string Word() const;
  // Search mode off, and the captions of the tree state.
  void LeaveCaptions();

  // Hits from outside the code, listed after its topics; none when null.
  SearchExtras* Extras = nullptr;
  // Opens the code on screen again, at the same topic: its files were replaced by an update
  // since it was opened, and its new search text is never read against the old index.
  std::function<void()> ReopenCode;

 private:
  struct Scan;
  // Scans the code for `word`, the found topics written to the results and into list 1.
  Scan Run(const std::string& word);
  // A search that could not read its text or keep its results: nothing of it stays behind.
  void EndFailed(const QString& message);

  TformLeis& window_;
  ReadingSession& session_;
  TopicSelector& selector_;
};

}  // namespace qv::reader
