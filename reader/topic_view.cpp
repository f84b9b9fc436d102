#include "topic_view.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "topic_display.h"
#include "topic_text.h"
#include "files.h"
#include "reading_settings.h"
#include "application.h"
#include "message_box.h"
#include "panel.h"
#include "rich_edit.h"

namespace qv::reader {

TopicView::TopicView(ReadingSession& session, QWidget* owner, QWidget* viewParent, QWidget* stagingParent)
    : session_(session), owner_(owner) {
  view_ = new vcl::TRichEdit(viewParent);
  view_->SetReadOnly(true);
  view_->SetWordWrap(true);
  view_->SetScrollBars(vcl::ScrollStyle::Vertical);
  view_->LoadPlainText("Texto");
  vcl::SetAlign(view_, vcl::Align::Client);
  SetMeasure(kDefaultMeasure, true);

  staging_ = new vcl::TRichEdit(stagingParent);
  staging_->SetReadOnly(true);
  staging_->SetWordWrap(false);
  staging_->SetScrollBars(vcl::ScrollStyle::None);
  staging_->LoadPlainText("LoadTxt");
  staging_->setGeometry(176, 2, 97, 46);
  staging_->hide();
}

void TopicView::Show(const std::string& key, const std::optional<std::string>& markWord) {
  const datasets::DataSet& data = session_.Data();
  const std::string document = datasets::ExtractTopic(data.dataText, data.headerText, key);
  key_ = key;
  // Nothing runs between emptying the view and loading it again: it is drawn once, with what
  // it holds at the end (the empty view when a step fails).
  view_->LinesBeginUpdate();
  view_->Clear();
  // The document goes to the staging file as it is, whatever its length.
  const std::string staging = session_.TempFilePath("~temp.rtf");
  const bool shown = Stage(document, staging, key, markWord);
  view_->LinesEndUpdate();
  hitPositions_.clear();
  currentHit_ = -1;
  if (OnShown) OnShown(key);
  if (!shown) {
    vcl::ErrorBox(owner_, QStringLiteral("Erro na exibição do tópico."));
    vcl::Terminate();
    return;
  }
  platform::DeleteFile(staging);

  // A topic opens at its first hit: the view does not leave the person before a screen
  // without any.
  if (markWord) {
    std::vector<int> starts;
    const std::string text = view_->Text();
    for (const datasets::Range& range : datasets::HighlightRanges(text, *markWord)) starts.push_back(range.start);
    hitPositions_ = vcl::TRichEdit::ViewPositions(text, starts);
    if (!hitPositions_.empty()) ShowHit(0);
  }
}

bool TopicView::Stage(const std::string& document, const std::string& staging, const std::string& key,
                      const std::optional<std::string>& markWord) {
  if (staging.empty() || !platform::WriteFileAtomically(staging, document) || !staging_->LinesLoadFromFile(staging)) {
    return false;
  }
  datasets::RemoveLeadingBlankLines(staging_->Engine());
  if (markWord) datasets::MarkWord(staging_->Engine(), *markWord);
  for (const Decoration& decoration : decorations_) decoration(staging_->Engine(), key);
  staging_->Changed();
  return staging_->LinesSaveToFile(staging) && view_->LinesLoadFromFile(staging);
}

void TopicView::Clear() {
  key_.clear();
  view_->Clear();
}

void TopicView::ShowHit(int index) {
  if (hitPositions_.empty()) return;
  currentHit_ = std::clamp(index, 0, static_cast<int>(hitPositions_.size()) - 1);
  view_->Render();
  QTextCursor cursor(view_->document());
  cursor.setPosition(std::min(hitPositions_[currentHit_], view_->document()->characterCount() - 1));
  view_->setTextCursor(cursor);
  // Two lines of what comes before stay in sight above the hit.
  const QRect place = view_->cursorRect(cursor);
  QScrollBar* bar = view_->verticalScrollBar();
  bar->setValue(bar->value() + place.top() - 2 * place.height());
}

int TopicView::Zoom() const { return view_->Zoom(); }
void TopicView::SetZoom(int percent) { view_->SetZoom(ClampZoom(percent)); }
void TopicView::ZoomBy(int direction) { SetZoom(ZoomStep(Zoom(), direction)); }

void TopicView::SetMeasure(int characters, bool limitLines) {
  measure_ = ClampMeasure(characters);
  limitLines_ = limitLines;
  view_->SetMeasure(limitLines ? measure_ : 0);
}

}  // namespace qv::reader
