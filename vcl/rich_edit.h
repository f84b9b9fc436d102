#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QTextEdit>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document.h"
#include "rich_text.h"

namespace qv::vcl {

// Which scroll bars a rich-text control has; those it has are always shown, and disabled
// while the text fits.
enum class ScrollStyle { None, Horizontal, Vertical, Both };

// The rich-text control: a rich-text engine holding the content, shown in a read-only text
// view. The program changes the content only through the operations below (never through
// QTextEdit's own setters); positions, lines and strings are the engine's (Windows-1252).
//
// The view is rebuilt from the engine after every change, except while the control is
// explicitly hidden (then once, when it is shown again) or inside BeginUpdate/EndUpdate,
// so that a hidden work control costs only the engine's work.
class TRichEdit : public QTextEdit {
  Q_OBJECT

 public:
  explicit TRichEdit(QWidget* parent = nullptr);

  // Lines.Count, Lines.Strings, Lines.Delete.
  int LinesCount() const;
  std::string LinesStrings(int index) const;
  void LinesDelete(int index);
  // Lines.LoadFromFile: the whole content is replaced by the RTF (or plain text) in the file;
  // false, with the content unchanged, when the file cannot be read.
  bool LinesLoadFromFile(const std::string& path);
  // Lines.SaveToFile: the whole content as RTF, replacing the file; false when it cannot be
  // written.
  bool LinesSaveToFile(const std::string& path) const;
  // Lines.BeginUpdate/EndUpdate: changes in between are shown once, at the last EndUpdate.
  void LinesBeginUpdate();
  void LinesEndUpdate();

  // The whole plain text, line breaks as CR LF, and its length.
  std::string Text() const;
  int TextLength() const;
  // Replaces the content by plain Windows-1252 text (CR LF, CR or LF end a line).
  void LoadPlainText(std::string_view text1252);
  // Upper-cases the whole content in place (Windows-1252 rules; lengths do not change).
  void UpperCase();

  // The program's selection (not the user's selection in the view).
  void SetSelStart(int position);
  int SelStart() const;
  void SetSelLength(int length);
  int SelLength() const;
  // SelAttributes.Style and SelAttributes.Color of the selected characters.
  void SelAttributesSetStyle(platform::FontStyles styles);
  void SelAttributesSetColor(std::optional<platform::Rgb> color);
  platform::CharFormat SelAttributes() const;

  // Empties the content.
  void Clear();

  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wordWrap);
  ScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(ScrollStyle scrollBars);
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool readOnly);

  // The engine itself. After changing it directly, call Changed so that the view follows.
  const platform::RichText& Engine() const { return engine_; }
  platform::RichText& Engine() { return engine_; }
  void Changed();

  // The view's character positions of engine positions given in ascending order: a line
  // break is two characters of Text (CR LF) and one of the view.
  std::vector<int> ViewPositions(const std::vector<int>& ascending) const;
  // The same over a Text() already at hand, which is not made again.
  static std::vector<int> ViewPositions(std::string_view text, const std::vector<int>& ascending);

  // The size of the text in the view, in percent of the document's own (50 to 300); the
  // engine's content does not change.
  static constexpr int kMinZoom = 50;
  static constexpr int kMaxZoom = 300;
  int Zoom() const { return zoom_; }
  void SetZoom(int percent);

  // The reading measure: lines no longer than about `characters` characters of the text's own
  // font (the font of its longest run, at the zoom), the column centred in a wider view; 0 lets
  // the lines run the view's width. Kept through every render, zoom and resize.
  int Measure() const { return measure_; }
  void SetMeasure(int characters);
  // The blank the measure leaves on each side of the column now, in pixels.
  int MeasureMargin() const { return measureMargin_; }

  // Rebuilds the view now when it lags behind the engine (shown or not).
  void Render();
  // True when the view shows the engine's present content.
  bool Rendered() const { return !stale_; }

  void setVisible(bool visible) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 signals:
  // The view was rebuilt from the engine (a new content, a zoom): what was laid over the
  // rendered document must be laid again.
  void DocumentRendered();

 private:
  bool ExplicitlyHidden() const;
  void RenderDocument();
  // Sets the document's side margins to what the measure leaves at the present width.
  void ApplyMeasure();

  platform::RichText engine_;
  bool stale_ = false;
  int updateCount_ = 0;
  int zoom_ = 100;
  int measure_ = 0;
  int measureMargin_ = 0;
  QFont textFont_;  // the font the measure counts in
  bool wordWrap_ = true;
  ScrollStyle scrollBars_ = ScrollStyle::None;
  QHash<QString, bool> installedFamilies_;  // font family -> the machine has it
};

}  // namespace qv::vcl
