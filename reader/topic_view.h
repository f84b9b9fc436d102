#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rich_text.h"
#include "reading_session.h"

class QWidget;

namespace qv::vcl {
class TRichEdit;
}  // namespace qv::vcl

namespace qv::reader {

// The view of the current topic. Every topic takes one road to it: extracted from the code's
// text, written to the staging file "~temp.rtf", loaded into the hidden control, prepared there
// (leading blank lines removed, a search's hits marked green, the decorations applied), saved
// to the staging file again and loaded from it into the view. A step that fails ends the
// program with an error box. The view also keeps the zoom and the hits of a search.
class TopicView {
 public:
  // Changes the topic in the hidden control before it reaches the view; `key` is the topic's.
  using Decoration = std::function<void(platform::RichText& topic, const std::string& key)>;
  // Told of each topic once it is in the view, and before an error box when it could not be
  // shown.
  using ShownCall = std::function<void(const std::string& key)>;

  // The view goes into `viewParent`; the hidden control onto `stagingParent`. Error boxes belong
  // to `owner`.
  TopicView(ReadingSession& session, QWidget* owner, QWidget* viewParent, QWidget* stagingParent);

  vcl::TRichEdit* View() const { return view_; }
  vcl::TRichEdit* Staging() const { return staging_; }

  void AddDecoration(Decoration decoration) { decorations_.push_back(std::move(decoration)); }
  ShownCall OnShown;

  // Shows topic `key` of the open code; in a search, `markWord` (Windows-1252) is marked and the
  // view opens at its first hit.
  void Show(const std::string& key, const std::optional<std::string>& markWord);
  void Clear();
  // The topic the view holds or is rendering; empty when it holds none.
  const std::string& Key() const { return key_; }

  // In search mode, the view's positions of the shown topic's hits, and the one last scrolled to.
  const std::vector<int>& HitPositions() const { return hitPositions_; }
  int CurrentHit() const { return currentHit_; }
  // Scrolls the view to hit `index` (clamped), a few lines below the top.
  void ShowHit(int index);

  int Zoom() const;
  void SetZoom(int percent);
  void ZoomBy(int direction);

  // The reading measure (reading_settings.h): the characters a line holds at most, and whether
  // the lines are held to it.
  int Measure() const { return measure_; }
  bool LimitsLines() const { return limitLines_; }
  void SetMeasure(int characters, bool limitLines);

 private:
  // The staging road; false when a step failed.
  bool Stage(const std::string& document, const std::string& staging, const std::string& key,
             const std::optional<std::string>& markWord);

  ReadingSession& session_;
  QWidget* owner_;
  vcl::TRichEdit* view_;
  vcl::TRichEdit* staging_;
  std::vector<Decoration> decorations_;
  std::vector<int> hitPositions_;
  int currentHit_ = -1;
  std::string key_;
  int measure_ = 0;
  bool limitLines_ = false;
};

}  // namespace qv::reader
