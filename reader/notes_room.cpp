/*
 * Links the reader window to a store of marks, notes and highlights kept per article. NotesRoom
 * opens the store when it is built and registers a decoration that paints the stored highlights on
 * every topic the view draws. After each change it keeps the title line and the NotesPanel in step
 * through RefreshTitle. Each write passes first through Writable, which tries to take over a store
 * that another reader holds read-only. An article is identified by the open code's file and shown
 * name plus the topic's title and part, so a law installed under another base name still resolves;
 * NoteEditor and MarkedArticlesWindow collect a note's text and list marked or vanished articles.
 */
#include "notes_room.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <unordered_set>

#include "ansi.h"
#include "article_lookup.h"
#include "combo_box.h"
#include "dataset.h"
#include "main_window.h"
#include "notes_export.h"
#include "notes_panel.h"
#include "profile.h"
#include "reading_commands.h"
#include "reading_session.h"
#include "reference_resolver.h"
#include "rich_edit.h"
#include "topic_text.h"
#include "topic_view.h"

namespace qv::reader {

namespace {

// An article as Ctrl+G reads it: its label, after its part's name when it is not the body's
// ("ATO DAS DISPOSIÇÕES CONSTITUCIONAIS TRANSITÓRIAS 54"). Windows-1252.
std::optional<std::string> TypedArticle(const notes::ArticleRef& article) {
  // Passes on the converter's nullopt when the label cannot become Windows-1252, and the callers
  // then give up on opening or extracting that article.
  return platform::Utf8To1252(article.part.empty() ? article.label : article.part + " " + article.label);
}

// The usual marker's yellow: black text stays readable on it, and so does a search's green.
constexpr platform::Rgb kMarkerColour{255, 255, 0};

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// A stored time as the person's own clock shows it (the store keeps UTC).
QString LocalTime(std::int64_t millis, bool withHour = true) {
  // Stored milliseconds are read as epoch time and turned into local time; withHour false drops
  // the time of day, as for the date a mark was made.
  return QDateTime::fromMSecsSinceEpoch(millis).toLocalTime().toString(withHour ? QStringLiteral("dd/MM/yyyy HH:mm")
                                                                                : QStringLiteral("dd/MM/yyyy"));
}

// "Código Penal, Art. 121-A — Feminicídio": the law, the label, and what the title adds to it.
QString ArticleLine(const notes::ArticleRef& article) {
  QString line = ShortCodeName(FromUtf8(article.code.law)) + QStringLiteral(", ") + FromUtf8(article.ShownLabel());
  QString title = FromUtf8(article.title);
  // Only text after a " - " that is not at the very start is added. For the title "Art. 121-A -
  // Feminicídio" the dash is at 10, so mid(13) adds "Feminicídio" after an em dash; a title
  // without the separator adds nothing.
  const qsizetype dash = title.indexOf(QStringLiteral(" - "));
  if (dash > 0) line += QStringLiteral(" \u2014 ") + title.mid(dash + 3).trimmed();
  return line;
}

// The view's text, one character a position, as the engine has it (no-break spaces kept).
QString ViewText(const vcl::TRichEdit& view) {
  // Raw text keeps one QChar per cursor position, so cursor offsets index it directly; the block
  // and line separators become newlines and stay one character each.
  QString text = view.document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

}  // namespace

// Joins Qt's writable AppDataLocation with the store's file name, converted from UTF-8.
QString NotesDatabasePath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') +
         QString::fromUtf8(notes::kDatabaseFileName.data(), static_cast<qsizetype>(notes::kDatabaseFileName.size()));
}

// The label's mnemonic focuses the field, Tab leaves the field instead of typing a tab, and either
// OK or Ctrl+Enter accepts the dialog.
NoteEditor::NoteEditor(QWidget* owner, const QString& article) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Anotar artigo"));
  auto* layout = new QVBoxLayout(this);
  auto* prompt = new QLabel(QStringLiteral("&Nota sobre %1:").arg(article), this);
  field_ = new QPlainTextEdit(this);
  field_->setTabChangesFocus(true);
  prompt->setBuddy(field_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
  layout->addWidget(prompt);
  layout->addWidget(field_);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Enter belongs to the text; Ctrl+Enter saves.
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
    // Return and the keypad's Enter are bound separately because Qt reports them as different
    // keys.
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, this, &QDialog::accept);
  }
  resize(360, 200);
}

// Trimmed, so a note made only of spaces or newlines reads as empty and AskNote treats it as
// cancelled.
QString NoteEditor::Text() const { return field_->toPlainText().trimmed(); }

// The window keeps no rows of its own: the list callback supplies them on each Refresh, and open
// receives the article of an activated row.
MarkedArticlesWindow::MarkedArticlesWindow(QWidget* owner, ListCall list, OpenCall open)
    : QDialog(owner), rows_(std::move(list)), open_(std::move(open)) {
  setWindowTitle(QStringLiteral("Artigos marcados"));
  auto* layout = new QVBoxLayout(this);
  auto* prompt = new QLabel(QStringLiteral("&Filtrar:"), this);
  filter_ = new QLineEdit(this);
  prompt->setBuddy(filter_);
  list_ = new QListWidget(this);
  layout->addWidget(prompt);
  layout->addWidget(filter_);
  layout->addWidget(list_);
  // Every change to the filter text asks the list callback again.
  connect(filter_, &QLineEdit::textChanged, this, [this] { Refresh(); });
  connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { OpenRow(list_->row(item)); });
  resize(420, 300);
}

void MarkedArticlesWindow::Refresh() {
  // entries_ keeps the same order as the widget, so a row index from the widget picks its article
  // in OpenRow; the first row is made current so that Enter works at once.
  entries_ = rows_ ? rows_(filter_->text()) : std::vector<Row>();
  list_->clear();
  for (const Row& entry : entries_) list_->addItem(entry.line);
  if (list_->count() > 0) list_->setCurrentRow(0);
}

void MarkedArticlesWindow::keyPressEvent(QKeyEvent* event) {
  // Enter in the filter opens the chosen article, as in the list.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OpenRow(list_->currentRow());
    return;
  }
  if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
    const int step = event->key() == Qt::Key_Down ? 1 : -1;
    // Up and Down move the list's current row while focus stays in the filter, clamped to the
    // first and last rows. With an empty list the range is only 0, and OpenRow rejects any row
    // outside entries_.
    list_->setCurrentRow(std::clamp(list_->currentRow() + step, 0, std::max(0, list_->count() - 1)));
    return;
  }
  QDialog::keyPressEvent(event);
}

void MarkedArticlesWindow::OpenRow(int row) {
  if (row < 0 || row >= static_cast<int>(entries_.size())) return;
  // Copied out of entries_, so the argument given to open_ stays valid even if the callback leads
  // to a Refresh that rebuilds entries_.
  const notes::ArticleRef article = entries_[row].article;
  if (open_) open_(article);
}

// Opens the store at databasePath and keeps its state and message; the store may come back
// read-only. AskNote, AskFile, Tell and Clock are filled here with defaults built on Qt dialogs
// and the steady clock.
NotesRoom::NotesRoom(TformLeis& window, ReadingSession& session, ReadingCommands& commands,
                     const std::string& databasePath)
    : window_(window), session_(session), commands_(commands) {
  notes::OpenResult opened = notes::NotesStore::Open(databasePath);
  store_ = std::move(opened.store);
  openState_ = opened.state;
  openMessage_ = FromUtf8(opened.message);
  AskNote = [this](const QString& article) -> std::optional<QString> {
    NoteEditor editor(&window_, article);
    // A cancelled dialog and an empty note both give nullopt.
    if (editor.exec() != QDialog::Accepted || editor.Text().isEmpty()) return std::nullopt;
    return editor.Text();
  };
  AskFile = [this](bool exporting) {
    if (!exporting) {
      return QFileDialog::getOpenFileName(&window_, QStringLiteral("Importar anotações"), QDir::homePath(),
                                          QStringLiteral("JSON (*.json)"));
    }
    QFileDialog dialog(&window_, QStringLiteral("Exportar anotações"), QDir::homePath(),
                       QStringLiteral("Markdown (*.md);;JSON (*.json)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(QStringLiteral("anotacoes.md"));
    // Gives an empty path on cancel. Otherwise the chosen name gets the filter's extension through
    // ExportPath, and ExportTo picks JSON or Markdown from that extension.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return ExportPath(dialog.selectedFiles().front(), dialog.selectedNameFilter());
  };
  Tell = [this](const QString& message) { QMessageBox::information(&window_, QStringLiteral("Quorvela"), message); };
  Clock = [] {
    // Steady-clock milliseconds serve only to measure intervals in TakeOverWhenFree; they are not
    // wall time.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  // Paints this store's highlights each time the view draws a topic, so the redraws after a change
  // pick them up.
  window_.View().AddDecoration([this](platform::RichText& topic, const std::string& key) { Decorate(topic, key); });
  panel_ = new NotesPanel(window_);
  // Said once the window is up, not in the middle of building it.
  if (!openMessage_.isEmpty()) {
    // A zero-delay timer runs once control is back in the event loop; Tell is tested there because
    // it may have been replaced by then.
    QTimer::singleShot(0, &window_, [this] {
      if (Tell) Tell(openMessage_);
    });
  }
}

NotesRoom::~NotesRoom() = default;

// Takes a label typed in Windows-1252 and returns a line saying that what was stored on it is
// still under the marked articles. It returns empty when no code is open, the label makes no valid
// article, or the store holds no mark, note or highlight for it.
QString NotesRoom::AboutGoneArticle(const std::string& typed1252) const {
  std::optional<notes::CodeRef> code = OpenCode();
  if (!code) return {};
  const notes::ArticleRef article = notes::ArticleRef::FromLabel(std::move(*code), platform::Utf8From1252(typed1252));
  if (!article.Valid()) return {};
  const notes::ArticleState state = store_->StateOf(article);
  if (!state.marked && state.notes == 0 && state.highlights == 0) return {};
  return QStringLiteral("O que você guardou nele continua em \"Artigos marcados\" (Ctrl+Shift+D).");
}

notes::ArticleRef NotesRoom::CurrentArticle() const { return ArticleOf(session_.CurrentKey()); }

// Builds the article from the topic's title and part, converted from Windows-1252, inside the open
// code. An empty key or no open code gives a default ArticleRef, which callers test with Valid.
notes::ArticleRef NotesRoom::ArticleOf(const std::string& key) const {
  std::optional<notes::CodeRef> code = OpenCode();
  if (key.empty() || !code) return {};
  return notes::ArticleRef::FromTitle(std::move(*code), platform::Utf8From1252(session_.TopicTitle(key)),
                                      platform::Utf8From1252(session_.ArticlePart(key)));
}

std::optional<notes::CodeRef> NotesRoom::OpenCode() const {
  const int code = session_.CurrentCode();
  // A current code outside the session's range gives nullopt; otherwise the same index reads the
  // file base from the session and the shown name from the codes combo.
  if (code < 0 || code >= session_.CodeCount()) return std::nullopt;
  return notes::CodeRef{session_.CodeFiles()[code], window_.comboCodigos->itemText(code).toStdString()};
}

void NotesRoom::Decorate(platform::RichText& topic, const std::string& key) {
  const notes::ArticleRef article = ArticleOf(key);
  if (!article.Valid()) return;
  const std::vector<notes::Highlight> highlights = store_->HighlightsOf(article);
  if (highlights.empty()) return;
  // The engine's text is Windows-1252, one position a byte; placement reads UTF-8.
  const std::string text1252 = topic.Text();
  std::string text;
  std::vector<int> positionOf;  // engine position of each UTF-8 byte, and of the end
  // The reserve allows an eighth more for multi-byte characters; it only sizes the buffers.
  text.reserve(text1252.size() + text1252.size() / 8);
  positionOf.reserve(text1252.size() + text1252.size() / 8 + 1);
  // Each 1252 byte becomes one to three UTF-8 bytes, and each of those records the byte's index,
  // so a placement in UTF-8 maps back to an engine position. For example, "é" at byte 5 becomes
  // two UTF-8 bytes, both mapped to 5.
  for (std::size_t i = 0; i < text1252.size(); ++i) {
    const std::size_t before = text.size();
    platform::AppendUtf8(text, platform::CodePointFrom1252(static_cast<unsigned char>(text1252[i])));
    positionOf.insert(positionOf.end(), text.size() - before, static_cast<int>(i));
  }
  // The final entry lets a placement that ends at the text's end map to its length.
  positionOf.push_back(static_cast<int>(text1252.size()));
  std::vector<platform::TextRange> ranges;
  for (const notes::Placement& placed : notes::PlaceHighlights(text, highlights)) {
    if (!placed.Placed()) continue;
    // The length is counted in engine positions, so a highlight over "ação" (six UTF-8 bytes)
    // covers four positions.
    const int from = positionOf[placed.begin];
    ranges.push_back({from, positionOf[placed.end] - from});
  }
  topic.SetRangesBackground(ranges, kMarkerColour);
}

std::vector<notes::Placement> NotesRoom::PlacedInView(const notes::ArticleRef& article) const {
  // Places the highlights against the view's own document text after calling Render, then converts
  // the placed byte offsets with Utf16Offset into the units that QTextCursor positions use.
  window_.Texto->Render();
  const QString shown = ViewText(*window_.Texto);
  const std::string text = shown.toStdString();
  std::vector<notes::Placement> placed = notes::PlaceHighlights(text, store_->HighlightsOf(article));
  for (notes::Placement& placement : placed) {
    if (!placement.Placed()) continue;
    placement.begin = notes::Utf16Offset(text, placement.begin);
    placement.end = notes::Utf16Offset(text, placement.end);
  }
  return placed;
}

// A selection that overlaps placed highlights removes every one it overlaps; otherwise the
// selection becomes a new highlight anchored through AnchorFor. Returns false with no valid
// article, with no selection, when the store cannot be written, or when nothing was added.
bool NotesRoom::ToggleHighlight() {
  const notes::ArticleRef article = CurrentArticle();
  const QTextCursor cursor = window_.Texto->textCursor();
  if (!article.Valid() || !cursor.hasSelection() || !Writable()) return false;
  const std::size_t from = static_cast<std::size_t>(cursor.selectionStart());
  const std::size_t to = static_cast<std::size_t>(cursor.selectionEnd());
  // A selection over a highlight takes it away.
  bool removed = false;
  for (const notes::Placement& placed : PlacedInView(article)) {
    // The ranges are half-open: a selection that ends exactly where a highlight begins does not
    // overlap it.
    if (placed.Placed() && placed.begin < to && from < placed.end) removed |= store_->RemoveHighlight(placed.id);
  }
  if (!removed) {
    const QString shown = ViewText(*window_.Texto);
    const std::string text = shown.toStdString();
    // Cursor positions count UTF-16 units, and the UTF-8 length of the prefix up to each one gives
    // the byte offset AnchorFor reads. For example, with "ação" before it, position 4 becomes byte
    // 6.
    const std::size_t begin = static_cast<std::size_t>(shown.left(static_cast<qsizetype>(from)).toUtf8().size());
    const std::size_t end = static_cast<std::size_t>(shown.left(static_cast<qsizetype>(to)).toUtf8().size());
    const notes::HighlightAnchor anchor = notes::AnchorFor(text, begin, end);
    // An anchor with an empty quote is turned away before it reaches the store.
    if (anchor.quote.empty() || !store_->AddHighlight(article, anchor)) return false;
  }
  Redraw();
  return true;
}

// The position is in view units; the first placed highlight whose half-open range holds it is
// returned.
std::optional<std::int64_t> NotesRoom::HighlightAt(int position) const {
  const notes::ArticleRef article = CurrentArticle();
  if (!article.Valid() || position < 0) return std::nullopt;
  const auto at = static_cast<std::size_t>(position);
  for (const notes::Placement& placed : PlacedInView(article)) {
    if (placed.Placed() && placed.begin <= at && at < placed.end) return placed.id;
  }
  return std::nullopt;
}

bool NotesRoom::RemoveHighlight(std::int64_t id) {
  if (!Writable() || !store_->RemoveHighlight(id)) return false;
  Redraw();
  return true;
}

std::vector<notes::Highlight> NotesRoom::UnplacedHighlights() const {
  const notes::ArticleRef article = CurrentArticle();
  if (!article.Valid()) return {};
  const std::vector<notes::Highlight> highlights = store_->HighlightsOf(article);
  const std::vector<notes::Placement> placed = PlacedInView(article);
  std::vector<notes::Highlight> unplaced;
  // Pairs each placement with the highlight at the same index, stopping at the shorter list, and
  // keeps the highlights that could not be placed in the text shown.
  for (std::size_t i = 0; i < placed.size() && i < highlights.size(); ++i) {
    if (!placed[i].Placed()) unplaced.push_back(highlights[i]);
  }
  return unplaced;
}

void NotesRoom::Redraw() {
  // The scroll bar's value is read before RedrawTopic and set again after it, so the reader stays
  // at the same spot. The pause covers only the redraw, so the history sees no new step.
  const int scroll = window_.Texto->verticalScrollBar()->value();
  {
    // The same topic again is no step of the history.
    const ReadingSession::RecordingPause pause(session_);
    window_.RedrawTopic();
  }
  window_.Texto->verticalScrollBar()->setValue(scroll);
  RefreshTitle();
}

// Adds a leading mark when the article is marked and the note count when it has notes. A read-only
// store adds its notice whether or not an article is shown.
QString NotesRoom::DecorateTitle(const QString& line) const {
  QString shown = line;
  const notes::ArticleRef article = CurrentArticle();
  if (article.Valid()) {
    const notes::ArticleState state = store_->StateOf(article);
    if (state.marked) shown = QStringLiteral("\u2605 ") + shown;
    if (state.notes > 0) shown += QStringLiteral("  \u270E %1").arg(state.notes);
  }
  if (store_->ReadOnly()) shown += QStringLiteral(" \u2014 ") + FromUtf8(std::string(notes::kReadOnlyTitle));
  return shown;
}

// The tooltip lists the unplaced highlights first, then each note with its local time, each after
// a blank line.
QString NotesRoom::TitleTip(const QString& line) const {
  QString tip = line;
  const notes::ArticleRef article = CurrentArticle();
  if (!article.Valid()) return tip;
  for (const notes::Highlight& highlight : UnplacedHighlights()) {
    tip += QStringLiteral("\n\ngrifo sem lugar: \u201C") + FromUtf8(highlight.anchor.quote) + QStringLiteral("\u201D");
  }
  for (const notes::Note& note : store_->NotesOf(article)) {
    tip += QStringLiteral("\n\n") + LocalTime(note.updated) + QStringLiteral(": ") + FromUtf8(note.text);
  }
  return tip;
}

// Sets the window's title line to its present value again and rebuilds the panel; the changes made
// through this class end here.
void NotesRoom::RefreshTitle() {
  window_.SetTitleLine(window_.TitleLine());
  RefreshPanel();
}

// Notes come before unplaced highlights. With no valid article the list is empty, and SetEntries
// then hides the panel.
void NotesRoom::RefreshPanel() {
  QStringList entries;
  const notes::ArticleRef article = CurrentArticle();
  if (article.Valid()) {
    for (const notes::Note& note : store_->NotesOf(article)) {
      entries.push_back(LocalTime(note.updated) + QStringLiteral(" \u2014 ") + FromUtf8(note.text));
    }
    for (const notes::Highlight& highlight : UnplacedHighlights()) {
      entries.push_back(QStringLiteral("grifo sem lugar: \u201C") + FromUtf8(highlight.anchor.quote) +
                        QStringLiteral("\u201D"));
    }
  }
  panel_->SetEntries(entries);
}

// Opens the store file again. A new store that is still read-only is dropped, the old one stays,
// and why gets its message. openings_ counts every attempt, whether it succeeds or not.
bool NotesRoom::TakeOver(QString* why) {
  notes::OpenResult opened = notes::NotesStore::Open(store_->Path());
  ++openings_;
  if (opened.store->ReadOnly()) {
    if (why != nullptr) *why = FromUtf8(opened.message);
    return false;
  }
  store_ = std::move(opened.store);
  openState_ = opened.state;
  // A file the other reader left damaged was moved aside: said as at start-up.
  if (!opened.message.empty() && Tell) Tell(FromUtf8(opened.message));
  return true;
}

// A writable store passes at once; otherwise one takeover is tried. A refusal goes into why when
// it is given, or to Tell when it is not, and a successful takeover refreshes the title so the
// read-only notice goes.
bool NotesRoom::Writable(QString* why) {
  if (!store_->ReadOnly()) return true;
  QString refused;
  if (!TakeOver(&refused)) {
    if (why != nullptr)
      *why = refused;
    else if (Tell)
      Tell(refused);
    return false;
  }
  RefreshTitle();
  return true;
}

void NotesRoom::TakeOverWhenFree() {
  // Opening the store costs the window thread a folder, a lock, a file and its checks; a lock
  // tried every few seconds costs nothing a person sees.
  constexpr std::int64_t kLockCheckMillis = 2000;
  const std::int64_t now = Clock ? Clock() : 0;
  // Skips when the last check was less than 2000 ms ago; a clock behind the stored check counts as
  // due. A check at 10000 ms holds off until 12000 ms.
  if (lockCheckedAt_ && now >= *lockCheckedAt_ && now - *lockCheckedAt_ < kLockCheckMillis) return;
  lockCheckedAt_ = now;
  // HeldByAnother only probes the lock; the full reopen runs only when the lock is free.
  if (!notes::NotesStore::HeldByAnother(store_->Path())) TakeOver(nullptr);
}

void NotesRoom::TopicShown() {
  // The reader that held the notes may have quit since: then the title line stops saying
  // read-only within seconds, not at the next write.
  if (store_->ReadOnly()) TakeOverWhenFree();
  RefreshTitle();
}

void NotesRoom::ToggleMark() {
  const notes::ArticleRef article = CurrentArticle();
  if (!article.Valid() || !Writable()) return;
  store_->ToggleMark(article);
  RefreshTitle();
  // The marked articles window, when shown, is refreshed too so its list follows the new mark.
  if (marked_ != nullptr && marked_->isVisible()) marked_->Refresh();
}

void NotesRoom::ShowMarkedArticles() {
  // The window is made once and kept. Each showing first works out again which articles are no
  // longer found, because MarkedRows reads away_.
  if (marked_ == nullptr) {
    marked_ = new MarkedArticlesWindow(
        &window_, [this](const QString& filter) { return MarkedRows(filter); },
        [this](const notes::ArticleRef& article) {
          // Hidden only when the article opened; otherwise OpenOrTell has said why and the list
          // stays open.
          if (OpenOrTell(article)) marked_->hide();
        });
  }
  FindArticlesAway();
  marked_->Refresh();
  marked_->show();
  marked_->raise();
  marked_->activateWindow();
  marked_->Filter()->setFocus();
}

// Lists the installed codes where an article may be: a code with the same file base goes to the
// front, then come the codes whose shown name gives the same LawKey as the stored law. So a mark
// stored under one base still finds its law installed under another base with the same name.
std::vector<int> NotesRoom::CodesOf(const notes::ArticleRef& article) const {
  std::vector<int> codes;
  const std::string law = notes::LawKey(article.code.law);
  for (int i = 0; i < session_.CodeCount(); ++i) {
    if (session_.CodeFiles()[i] == article.code.base)
      codes.insert(codes.begin(), i);
    else if (notes::LawKey(window_.comboCodigos->itemText(i).toStdString()) == law)
      codes.push_back(i);
  }
  return codes;
}

// Tries each code from CodesOf in turn, looking up the label as Ctrl+G would; the first code where
// the key exists and the topic opens ends the search.
bool NotesRoom::OpenArticle(const notes::ArticleRef& article) {
  const std::optional<std::string> label = TypedArticle(article);
  if (!label) return false;
  for (const int code : CodesOf(article)) {
    const std::string key = session_.ArticleKey(code, *label);
    // An empty key means the label is not in that code, so the loop moves on.
    if (!key.empty() && commands_.OpenTreeTopic(code, key)) return true;
  }
  return false;
}

// Rebuilds away_ with every stored article whose label is in none of the codes CodesOf gives;
// lawAbsent marks those for which no code matched at all. Each code's index file is read at most
// once per call, through labelsOf.
void NotesRoom::FindArticlesAway() {
  away_.clear();
  std::map<int, std::unordered_set<std::string>> labelsOf;  // by code, read once
  auto labels = [&](int code) -> const std::unordered_set<std::string>& {
    auto found = labelsOf.find(code);
    if (found == labelsOf.end()) {
      const platform::IniFile index(
          datasets::CodeFilePathInFolder(session_.DataDir(), session_.CodeFiles()[code], ".idx"));
      // LabelsOfIndex turns the code's index file into the set of labels that each article's
      // Identity is checked against.
      found = labelsOf.emplace(code, notes::LabelsOfIndex(index)).first;
    }
    return found->second;
  };
  for (notes::ArticleRecord& record : store_->AllArticles()) {
    // Where OpenArticle would look.
    const std::vector<int> codes = CodesOf(record.article);
    const bool lawFound = !codes.empty();
    const bool articleFound = std::any_of(codes.begin(), codes.end(),
                                          [&](int code) { return labels(code).contains(record.article.Identity()); });
    if (articleFound) continue;
    Away away{std::move(record), !lawFound, 0};
    // latest is the newest of the mark time, the note update times and the highlight creation
    // times, or 0 when there are none; MarkedRows orders unmarked away articles by it.
    away.latest = away.record.markedAt.value_or(0);
    for (const notes::Note& note : away.record.notes) away.latest = std::max(away.latest, note.updated);
    for (const notes::Highlight& highlight : away.record.highlights)
      away.latest = std::max(away.latest, highlight.created);
    away_.push_back(std::move(away));
  }
}

namespace {

// Matches on code base, law, label and part; the title is not compared.
bool SameArticle(const notes::ArticleRef& a, const notes::ArticleRef& b) {
  return a.code.base == b.code.base && a.code.law == b.code.law && a.label == b.label && a.part == b.part;
}

}  // namespace

// Marked articles come from the store's filtered list, each tagged when it is away. Unmarked away
// articles join when their law, label and title, folded for search, contain the folded filter.
std::vector<MarkedArticlesWindow::Row> NotesRoom::MarkedRows(const QString& filter) const {
  auto awayLine = [](const Away& away) {
    return ArticleLine(away.record.article) + (away.lawAbsent ? QStringLiteral(" (código fora da biblioteca)")
                                                              : QStringLiteral(" (artigo não está mais na lei)"));
  };
  std::vector<std::pair<std::int64_t, MarkedArticlesWindow::Row>> rows;
  // The filter reaches the store as UTF-8, and these rows carry their mark time for sorting.
  for (const notes::MarkEntry& entry : store_->ListMarks(filter.toStdString())) {
    const auto away = std::find_if(away_.begin(), away_.end(),
                                   [&entry](const Away& a) { return SameArticle(a.record.article, entry.article); });
    rows.push_back(
        {entry.markedAt, {entry.article, away != away_.end() ? awayLine(*away) : ArticleLine(entry.article)}});
  }
  // The unmarked articles gone from the library are reached from here only; filtered alike.
  const std::string folded = notes::FoldForSearch(filter.trimmed().toStdString());
  for (const Away& away : away_) {
    if (away.record.markedAt) continue;
    const notes::ArticleRef& article = away.record.article;
    const std::string shown = article.code.law + " " + article.ShownLabel() + " " + article.title;
    // An empty filter after trimming keeps every unmarked away article.
    if (!folded.empty() && notes::FoldForSearch(shown).find(folded) == std::string::npos) continue;
    rows.push_back({away.latest, {article, awayLine(away)}});
  }
  // Newest first. The stable sort keeps marked rows ahead of unmarked ones that have the same
  // time, since they were added first.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<MarkedArticlesWindow::Row> sorted;
  sorted.reserve(rows.size());
  for (auto& row : rows) sorted.push_back(std::move(row.second));
  return sorted;
}

// When opening fails, an away article gets a message saying whether its code or its article is
// gone, followed by its mark date, notes and highlights. Any other failure gets a plain
// cannot-open message, and false is returned after telling.
bool NotesRoom::OpenOrTell(const notes::ArticleRef& article) {
  if (OpenArticle(article)) return true;
  const auto away = std::find_if(away_.begin(), away_.end(),
                                 [&article](const Away& a) { return SameArticle(a.record.article, article); });
  QString message;
  if (away == away_.end()) {
    message = QStringLiteral("%1 não pôde ser aberto.").arg(ArticleLine(article));
  } else {
    message = away->lawAbsent ? QStringLiteral("%1: o código não está mais na biblioteca.").arg(ArticleLine(article))
                              : QStringLiteral("%1: o artigo não está mais na lei.").arg(ArticleLine(article));
    message += QStringLiteral(" O que foi guardado sobre ele continua aqui:");
    if (away->record.markedAt) {
      message += QStringLiteral("\n\nmarcado em ") + LocalTime(*away->record.markedAt, false);
    }
    for (const notes::Note& note : away->record.notes) {
      message += QStringLiteral("\n\n") + LocalTime(note.updated) + QStringLiteral(" \u2014 ") + FromUtf8(note.text);
    }
    for (const notes::Highlight& highlight : away->record.highlights) {
      message += QStringLiteral("\n\ngrifo: \u201C") + FromUtf8(highlight.anchor.quote) + QStringLiteral("\u201D");
    }
  }
  if (Tell) Tell(message);
  return false;
}

// Asks only when there is a valid article, a note prompt and a writable store, and a blank answer
// saves nothing. A failed save is told, and the title refreshes either way so the note count
// follows.
void NotesRoom::AnnotateArticle() {
  const notes::ArticleRef article = CurrentArticle();
  if (!article.Valid() || !AskNote || !Writable()) return;
  const std::optional<QString> text = AskNote(ArticleLine(article));
  if (!text || text->trimmed().isEmpty()) return;
  if (!store_->AddNote(article, text->trimmed().toStdString()) && Tell) {
    Tell(QStringLiteral("A nota não pôde ser gravada."));
  }
  RefreshTitle();
}

// Gives the Markdown export a local-time formatter, each article's present text and whether its
// law is installed.
notes::MarkdownOptions NotesRoom::MarkdownOptions() const {
  notes::MarkdownOptions options;
  options.time = [](std::int64_t millis, bool withHour) { return LocalTime(millis, withHour).toStdString(); };
  // The records come code by code: one code's files are read once. Only an installed code's
  // name makes a path, never a name read from the database.
  auto opened = std::make_shared<std::pair<std::string, datasets::DataSet>>();
  // Where OpenArticle would look: a law installed under another base name is still the law.
  options.text = [this, opened](const notes::ArticleRef& article) -> std::optional<std::string> {
    const std::optional<std::string> label = TypedArticle(article);
    if (!label) return std::nullopt;
    for (const int code : CodesOf(article)) {
      const std::string& base = session_.CodeFiles()[code];
      // The captured pointer is shared, so each call of options.text sees the base and data set
      // the previous call opened. Records from bases A, A, B open A once and B once.
      if (opened->first != base) {
        opened->second = datasets::OpenDataSetFromFolder(session_.DataDir(), base);
        opened->first = base;
      }
      const datasets::DataSet& data = opened->second;
      // A code without an index, or without the label in it, moves on to the next candidate code.
      if (data.indexIni == nullptr) continue;
      const std::string key = datasets::FindArticle(*data.indexIni, *label);
      if (key.empty()) continue;
      return platform::Utf8From1252(
          datasets::TopicPlainText(datasets::ExtractTopic(data.dataText, data.headerText, key)));
    }
    return std::nullopt;
  };
  options.lawInstalled = [this](const notes::ArticleRef& article) { return !CodesOf(article).empty(); };
  return options;
}

QString ExportPath(const QString& typed, const QString& filter) {
  // The format is the filter's; the name ends in its extension so that it reads back as such.
  const QString extension = filter.contains(QStringLiteral("*.json"), Qt::CaseInsensitive) ? QStringLiteral(".json")
                            : filter.contains(QStringLiteral("*.md"), Qt::CaseInsensitive) ? QStringLiteral(".md")
                                                                                           : QString();
  if (extension.isEmpty() || typed.endsWith(extension, Qt::CaseInsensitive)) return typed;
  return typed + extension;
}

// A path ending in .json gets JSON and any other path gets Markdown; the path is encoded with
// QFile::encodeName for the file system. Returns an error message, or empty on success.
QString NotesRoom::ExportTo(const QString& path) const {
  const std::vector<notes::ArticleRecord> records = store_->AllArticles();
  const bool json = path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive);
  const std::string bytes =
      json ? notes::WriteNotesJson(records) : notes::WriteNotesMarkdown(records, MarkdownOptions());
  if (!notes::WriteExportFile(QFile::encodeName(path).toStdString(), bytes)) {
    return QStringLiteral("Não foi possível gravar %1.").arg(path);
  }
  return {};
}

QString NotesRoom::ImportFrom(const QString& path) {
  // The file is read and checked before the store is touched, so a bad file never needs a writable
  // store; every path returns a message, either the error or the merge counts.
  const notes::NotesJson read = notes::ReadNotesFile(QFile::encodeName(path).toStdString());
  if (!read.error.empty()) return FromUtf8(read.error);
  if (QString why; !Writable(&why)) return why;
  const std::optional<notes::NotesStore::MergeCounts> counts = store_->Merge(read.records);
  // The title refreshes before the result is checked, so it shows the store as it stands even
  // after a failed merge.
  RefreshTitle();
  if (!counts) return QStringLiteral("As anotações não puderam ser gravadas.");
  return QStringLiteral("Importados: %1 artigos marcados, %2 grifos, %3 notas.")
      .arg(counts->marks)
      .arg(counts->highlights)
      .arg(counts->notes);
}

void NotesRoom::ExportNotes() {
  const QString path = AskFile ? AskFile(true) : QString();
  // An empty path means the dialog was cancelled, and nothing happens; only a failure is told
  // after exporting.
  if (path.isEmpty()) return;
  const QString message = ExportTo(path);
  if (!message.isEmpty() && Tell) Tell(message);
}

void NotesRoom::ImportNotes() {
  const QString path = AskFile ? AskFile(false) : QString();
  if (path.isEmpty()) return;
  const QString message = ImportFrom(path);
  // Unlike export, importing always tells its result, counts or error.
  if (Tell) Tell(message);
}

}  // namespace qv::reader
