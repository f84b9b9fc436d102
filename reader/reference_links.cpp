/*
 * Finds legal references in the shown topic's text, underlines those that can be followed, and
 * follows them on a click or on Ctrl+Tab then Enter. After each render Rendered picks the topic's
 * links, cached by code, key and notes setting, and Mark underlines them; Find resolves each
 * reference through the resolver SetLibrary made and turns text offsets into view positions. An
 * event filter on the view and its viewport handles the pointer, tooltips, clicks and keys;
 * following goes through ReadingCommands::OpenTreeTopic, whose new text renders and replaces the
 * links.
 */
#include "reference_links.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>
#include <utility>

#include "ansi.h"
#include "reading_commands.h"
#include "references.h"
#include "rich_edit.h"

namespace qv::reader {

namespace {

// The resolver and the view's text give Windows-1252; Qt needs UTF-16.
QString FromAnsi(std::string_view text1252) { return QString::fromStdString(platform::Utf8From1252(text1252)); }

// Topics whose links are kept; past it the store starts again (a reading rarely comes near).
constexpr std::size_t kMaxTopicsKept = 512;

}  // namespace

ReferenceLinks::ReferenceLinks(ReadingSession& session, ReadingCommands& commands, vcl::TRichEdit* view)
    : session_(session), commands_(commands), view_(view) {
  // Each document the view renders gets its links laid.
  connect(view_, &vcl::TRichEdit::DocumentRendered, this, [this] { Rendered(); });
  // Without tracking the viewport gets no moves while no button is pressed, and the hand pointer
  // could not follow.
  view_->viewport()->setMouseTracking(true);
  view_->viewport()->installEventFilter(this);
  // The mouse events reach the viewport, the keys the view itself.
  view_->installEventFilter(this);  // the keys
}

ReferenceLinks::~ReferenceLinks() = default;

void ReferenceLinks::SetLibrary(const std::string& dataFolder, const std::vector<datasets::CodeEntry>& codes) {
  folder_ = dataFolder;
  // A new library makes every cached link and the shown topic stale, so the next render finds them
  // anew.
  resolver_ = std::make_unique<datasets::ReferenceResolver>(dataFolder, codes);
  found_.clear();
  shown_ = {};
}

void ReferenceLinks::Rendered() {
  // The notes setting is part of the identity: the same key with notes hidden renders another text
  // with other offsets.
  TopicId topic{session_.CurrentCode(), ShownTopic ? ShownTopic() : std::string(), session_.HideNotes()};
  // The same topic rendered again (a zoom, a search's hits) only lays its links again.
  if (topic.key.empty() || topic != shown_) {
    hovered_ = -1;
    SetHand(false);
    if (topic.key.empty()) {
      links_ = Find(view_->Text());
    } else {
      auto known = found_.find(topic);
      if (known == found_.end()) {
        // At the limit the whole cache is emptied rather than one entry.
        if (found_.size() >= kMaxTopicsKept) found_.clear();
        known = found_.emplace(topic, Find(view_->Text())).first;
      }
      links_ = known->second;
    }
    shown_ = std::move(topic);
  }
  // Runs on every render, reused links included, so each render gets its underlines.
  Mark();
}

std::vector<ReferenceLinks::Link> ReferenceLinks::Find(const std::string& text) {
  std::vector<Link> links;
  if (!resolver_ || text.empty()) return links;
  ++searches_;
  // The open code as the resolver numbers it, found by its base name.
  const int current = resolver_->CodeIndex(session_.CodeFiles()[static_cast<std::size_t>(session_.CurrentCode())]);
  const std::vector<datasets::Reference> references = datasets::FindReferences(text);
  std::vector<int> offsets;
  offsets.reserve(2 * references.size());
  for (const datasets::Reference& reference : references) {
    datasets::ReferenceTarget target = resolver_->Resolve(reference, current, session_.CurrentKey());
    // References the resolver would not show are left out; every other one becomes a link,
    // followable or not.
    if (!resolver_->Shown(reference, target, current)) continue;
    Link link;
    link.written = FromAnsi(std::string_view(text).substr(reference.begin, reference.end - reference.begin));
    // A found target is followable only when the session holds the same base name at the
    // resolver's index, so a link never opens another code.
    if (target.status == datasets::ReferenceTarget::Status::kFound && target.code < session_.CodeCount() &&
        session_.CodeFiles()[static_cast<std::size_t>(target.code)] == target.base) {
      link.code = target.code;
      // A whole law opens at its first topic, as a choice in the list of codes would.
      link.key = target.key.empty() ? std::string("1") : target.key;
    }
    link.target = std::move(target);
    links.push_back(std::move(link));
    offsets.push_back(static_cast<int>(reference.begin));
    offsets.push_back(static_cast<int>(reference.end));
  }
  // The offsets are positions in the Windows-1252 text; all are converted at once in begin/end
  // pairs, so link i reads entries 2i and 2i+1.
  const std::vector<int> positions = vcl::TRichEdit::ViewPositions(text, offsets);
  for (std::size_t i = 0; i < links.size(); ++i) {
    links[i].begin = positions[2 * i];
    links[i].end = positions[2 * i + 1];
  }
  return links;
}

void ReferenceLinks::Mark() {
  QTextDocument* document = view_->document();
  // characterCount includes the closing paragraph separator; a link ending past the last position
  // is not marked.
  const int last = document->characterCount() - 1;
  QTextCharFormat underline;
  underline.setFontUnderline(true);
  QTextCursor cursor(document);
  // The format changes form one edit block.
  cursor.beginEditBlock();
  for (const Link& link : links_) {
    // Links that cannot be followed get no underline, though they still show a tooltip.
    if (!link.Followed() || link.end > last) continue;
    cursor.setPosition(link.begin);
    cursor.setPosition(link.end, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(underline);
  }
  cursor.endEditBlock();
}

const ReferenceLinks::Link* ReferenceLinks::LinkAt(const QPoint& viewportPoint) const {
  if (links_.empty()) return nullptr;
  // Adding the scroll offsets turns a viewport point into document coordinates.
  const QPointF inDocument(viewportPoint.x() + view_->horizontalScrollBar()->value(),
                           viewportPoint.y() + view_->verticalScrollBar()->value());
  // ExactHit gives -1 off the text, so the space around it holds no link.
  const int at = view_->document()->documentLayout()->hitTest(inDocument, Qt::ExactHit);
  if (at < 0) return nullptr;
  // Needs links_ in ascending order of begin. Example: links [10, 20) and [30, 40); position 15
  // finds the first, position 25 finds the first but lies past its end, so nothing.
  const auto after = std::upper_bound(links_.begin(), links_.end(), at,
                                      [](int position, const Link& link) { return position < link.begin; });
  if (after == links_.begin()) return nullptr;
  const Link& link = *std::prev(after);
  return at < link.end ? &link : nullptr;
}

QString ReferenceLinks::ToolTip(const Link& link) const {
  // Resolved on first request and kept in the link's cached field.
  if (!link.toolTip) link.toolTip = resolver_ ? FromAnsi(resolver_->Tooltip(link.target)) : QString();
  return *link.toolTip;
}

bool ReferenceLinks::Follow(const Link& link) {
  if (!link.Followed()) return false;
  // Copied: opening the target renders another text, and the links with it.
  const int code = link.code;
  const std::string key = link.key;
  return commands_.OpenTreeTopic(code, key);
}

const ReferenceLinks::Link* ReferenceLinks::ChosenLink() const {
  const QTextCursor cursor = view_->textCursor();
  if (!cursor.hasSelection()) return nullptr;
  // A link counts as chosen only when the selection spans exactly a followable link.
  const auto at = std::lower_bound(links_.begin(), links_.end(), cursor.selectionStart(),
                                   [](const Link& link, int position) { return link.begin < position; });
  if (at == links_.end() || at->begin != cursor.selectionStart() || at->end != cursor.selectionEnd() ||
      !at->Followed()) {
    return nullptr;
  }
  return &*at;
}

// Forward takes the first followable link after the chosen one, or at or after the cursor without
// one; backward the last before. Past either end it wraps to the first or last. Example: links at
// 10, 30 and 50, with 50 chosen, forward goes to 10.
bool ReferenceLinks::ChooseNext(bool forward) {
  const QTextCursor cursor = view_->textCursor();
  const Link* chosen = ChosenLink();
  // From the chosen link, else from where the cursor stands.
  const int from = chosen != nullptr ? chosen->begin : cursor.position();
  const Link* next = nullptr;
  const Link* round = nullptr;  // where the walk starts again past either end
  for (const Link& link : links_) {
    if (!link.Followed()) continue;
    if (forward) {
      if (round == nullptr) round = &link;
      const bool after = chosen != nullptr ? link.begin > from : link.begin >= from;
      if (after && next == nullptr) next = &link;
    } else {
      round = &link;
      if (link.begin < from) next = &link;
    }
  }
  if (next == nullptr) next = round;
  if (next == nullptr) return false;
  QTextCursor selection(view_->document());
  selection.setPosition(next->begin);
  selection.setPosition(next->end, QTextCursor::KeepAnchor);
  view_->setTextCursor(selection);
  // Scrolls so the chosen link is in sight.
  view_->ensureCursorVisible();
  return true;
}

bool ReferenceLinks::KeyPressed(const QKeyEvent& key) {
  // The keypad flag is ignored, so the keypad's Enter counts as unmodified.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  if ((key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) && modifiers.testFlag(Qt::ControlModifier) &&
      !modifiers.testFlag(Qt::AltModifier)) {
    // Ctrl+Tab goes forward; Ctrl+Shift+Tab goes back. The key is taken even when there is no
    // link.
    ChooseNext(key.key() == Qt::Key_Tab && !modifiers.testFlag(Qt::ShiftModifier));
    return true;
  }
  if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
    const Link* chosen = ChosenLink();
    // Enter without a chosen link is left to the view.
    if (chosen == nullptr) return false;
    Follow(*chosen);
    return true;
  }
  return false;
}

void ReferenceLinks::SetHand(bool hand) {
  // The viewport's own cursor is remembered once, on the change to the hand, and put back on the
  // change away.
  if (hand == hand_) return;
  QWidget* viewport = view_->viewport();
  if (hand) {
    normalCursor_ = viewport->cursor();
    viewport->setCursor(Qt::PointingHandCursor);
  } else {
    viewport->setCursor(normalCursor_);
  }
  hand_ = hand;
}

bool ReferenceLinks::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::KeyPress) return KeyPressed(*static_cast<QKeyEvent*>(event));
  // Events of any other watched object are not handled.
  if (watched != view_->viewport()) return false;
  switch (event->type()) {
    case QEvent::MouseMove: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const Link* link = LinkAt(mouse->position().toPoint());
      // The link's index comes from its place in links_; moving to another link or off one hides a
      // tooltip already shown.
      const int index = link != nullptr ? static_cast<int>(link - links_.data()) : -1;
      if (index != hovered_ && QToolTip::isVisible()) QToolTip::hideText();
      hovered_ = index;
      // While a selection is drawn the pointer stays what selecting shows.
      SetHand(link != nullptr && link->Followed() && mouse->buttons() == Qt::NoButton);
      break;
    }
    case QEvent::Leave:
      hovered_ = -1;
      SetHand(false);
      break;
    case QEvent::ToolTip: {
      const auto* help = static_cast<QHelpEvent*>(event);
      if (const Link* link = LinkAt(help->pos())) {
        QToolTip::showText(help->globalPos(), ToolTip(*link), view_->viewport());
        // Taken only over a link; elsewhere the usual tooltip handling runs.
        return true;
      }
      break;
    }
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      pressedAt_.reset();
      // Only a plain left press can start a click; any other press forgets the earlier one.
      if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier) {
        pressedAt_ = mouse->position().toPoint();
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || !pressedAt_) break;
      const QPoint pressedAt = *pressedAt_;
      const QPoint releasedAt = mouse->position().toPoint();
      pressedAt_.reset();
      const Link* pressed = LinkAt(pressedAt);
      // A press and release on the same link, without a drag, is a click; a drag selects.
      if (pressed == nullptr || pressed != LinkAt(releasedAt) || !pressed->Followed() ||
          (releasedAt - pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        break;
      }
      // Followed once the view is done with the release: the target replaces its text.
      QMetaObject::invokeMethod(
          this, [this, code = pressed->code, key = pressed->key] { commands_.OpenTreeTopic(code, key); },
          Qt::QueuedConnection);
      break;
    }
    default:
      break;
  }
  // Mouse events always go on to the view, so selecting still works over links.
  return false;
}

}  // namespace qv::reader
