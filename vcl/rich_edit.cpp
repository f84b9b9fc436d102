#include "rich_edit.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv::vcl {

namespace {

constexpr int kTwipsPerInch = 1440;
constexpr int kFamilyKey = QTextFormat::UserProperty + 1;
// New font families asked about in one rendering; each costs the font database a search and
// Qt a font to resolve, and real documents name a handful.
constexpr int kMaxFamiliesAsked = 64;
// The control's default tab stops: every half inch.
constexpr int kDefaultTabTwips = 720;

qreal Pixels(int twips, int dpi) { return std::round(static_cast<double>(twips) * dpi / kTwipsPerInch); }

QFont::StyleHint HintFor(const QString& family) {
  const QString name = family.toLower();
  if (name.contains(QLatin1String("courier")) || name.contains(QLatin1String("mono")) ||
      name.contains(QLatin1String("consol")) || name.contains(QLatin1String("fixed")))
    return QFont::TypeWriter;
  if (name.contains(QLatin1String("times")) || name.contains(QLatin1String("serif")) ||
      name.contains(QLatin1String("roman")) || name.contains(QLatin1String("georgia")) ||
      name.contains(QLatin1String("garamond")) || name.contains(QLatin1String("book")))
    return name.contains(QLatin1String("sans")) ? QFont::SansSerif : QFont::Serif;
  return QFont::SansSerif;
}

struct FormatHash {
  std::size_t operator()(const platform::CharFormat& format) const {
    const platform::FontStyles& s = format.styles;
    std::uint64_t key = static_cast<std::uint32_t>(format.font);
    key = key << 12 ^ static_cast<std::uint32_t>(format.size);
    key = key << 4 ^ (s.bold ? 1u : 0u) ^ (s.italic ? 2u : 0u) ^ (s.underline ? 4u : 0u) ^ (s.strikeOut ? 8u : 0u);
    key = key << 25 ^
          (format.color ? 1u << 24 | format.color->red << 16 | format.color->green << 8 | format.color->blue : 0u);
    if (format.background) {
      key ^= (std::uint64_t{1} << 24 | format.background->red << 16 | format.background->green << 8 |
              format.background->blue)
             << 36;
    }
    return std::hash<std::uint64_t>()(key);
  }
};

// Character formats of one rendering, each made once: a crafted document may use thousands.
class CharFormats {
 public:
  CharFormats(const platform::Document& document, QHash<QString, bool>& installedFamilies, double scale)
      : document_(document), scale_(scale), installedFamilies_(installedFamilies) {}

  const QTextCharFormat& For(const platform::CharFormat& format) {
    auto known = cache_.find(format);
    if (known == cache_.end()) known = cache_.emplace(format, Make(format)).first;
    return known->second;
  }

 private:
  QTextCharFormat Make(const platform::CharFormat& format) {
    QTextCharFormat qt;
    if (const std::string& name = document_.FontName(format); !name.empty()) {
      const QString family = QString::fromStdString(name);
      const QFont::StyleHint hint = HintFor(family);
      const QString generic = hint == QFont::TypeWriter ? QStringLiteral("monospace")
                              : hint == QFont::Serif    ? QStringLiteral("serif")
                                                        : QStringLiteral("sans-serif");
      // A font this machine lacks falls back to one of the same kind (serif, sans, fixed); so
      // does every new family past the first few of a crafted document that names thousands.
      const std::optional<bool> installed = Installed(family);
      QStringList families;
      if (installed) families.append(family);
      if (!installed.value_or(false)) families.append(generic);
      qt.setFontFamilies(families);
      // Qt files a format under a hash that counts a family list by its type alone, so formats
      // differing only in family would all share one slot of its format table; the first name
      // in a property of ours, which Qt hashes by value, keeps them apart.
      qt.setProperty(kFamilyKey, families.front());
      qt.setFontStyleHint(hint);
    }
    qt.setFontPointSize(format.size / 2.0 * scale_);
    qt.setFontWeight(format.styles.bold ? QFont::Bold : QFont::Normal);
    qt.setFontItalic(format.styles.italic);
    qt.setFontUnderline(format.styles.underline);
    qt.setFontStrikeOut(format.styles.strikeOut);
    // Automatic colour: no foreground, so the palette's text colour applies.
    if (format.color) qt.setForeground(QColor(format.color->red, format.color->green, format.color->blue));
    if (format.background) {
      qt.setBackground(QColor(format.background->red, format.background->green, format.background->blue));
    }
    return qt;
  }

  // The font database is slow to ask; its answer holds for the life of the control. Nothing
  // when this rendering has asked about enough families already.
  std::optional<bool> Installed(const QString& family) {
    auto known = installedFamilies_.constFind(family);
    if (known == installedFamilies_.constEnd()) {
      if (asked_ == kMaxFamiliesAsked) return std::nullopt;
      ++asked_;
      known = installedFamilies_.insert(family, QFontDatabase::hasFamily(family));
    }
    return known.value();
  }

  const platform::Document& document_;
  double scale_;
  std::unordered_map<platform::CharFormat, QTextCharFormat, FormatHash> cache_;
  int asked_ = 0;
  QHash<QString, bool>& installedFamilies_;
};

QTextBlockFormat BlockFormat(const platform::ParagraphFormat& format, int dpi) {
  QTextBlockFormat block;
  switch (format.alignment) {
    case platform::Alignment::kLeft:
      block.setAlignment(Qt::AlignLeft);
      break;
    case platform::Alignment::kCenter:
      block.setAlignment(Qt::AlignHCenter);
      break;
    case platform::Alignment::kRight:
      block.setAlignment(Qt::AlignRight);
      break;
    case platform::Alignment::kJustify:
      block.setAlignment(Qt::AlignJustify);
      break;
  }
  // Nothing is drawn left of the text's edge: negative indents stop there.
  const qreal left = std::max<qreal>(0, Pixels(format.leftIndent, dpi));
  block.setLeftMargin(left);
  block.setRightMargin(std::max<qreal>(0, Pixels(format.rightIndent, dpi)));
  block.setTextIndent(std::max(-left, Pixels(format.firstLineIndent, dpi)));
  block.setTopMargin(Pixels(format.spaceBefore, dpi));
  block.setBottomMargin(Pixels(format.spaceAfter, dpi));
  return block;
}

QString RunText(const std::u16string& text) {
  QString result = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  result.replace(QChar(u'\v'), QChar(QChar::LineSeparator));
  return result;
}

}  // namespace

TRichEdit::TRichEdit(QWidget* parent) : QTextEdit(parent) {
  document()->setUndoRedoEnabled(false);
  setAcceptRichText(false);
  setFrameStyle(QFrame::NoFrame);
  SetReadOnly(true);
  SetWordWrap(true);
  SetScrollBars(ScrollStyle::None);
  setTabStopDistance(Pixels(kDefaultTabTwips, logicalDpiX()));
  // A bar that is always shown is greyed while there is nothing to scroll.
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
    bar->setEnabled(bar->maximum() > bar->minimum());
    connect(bar, &QScrollBar::rangeChanged, bar, [bar](int min, int max) { bar->setEnabled(max > min); });
  }
}

int TRichEdit::LinesCount() const { return engine_.LinesCount(); }

std::string TRichEdit::LinesStrings(int index) const { return engine_.LinesStrings(index); }

void TRichEdit::LinesDelete(int index) {
  engine_.LinesDelete(index);
  Changed();
}

bool TRichEdit::LinesLoadFromFile(const std::string& path) {
  if (!engine_.LoadFromFile(path)) return false;
  Changed();
  return true;
}

bool TRichEdit::LinesSaveToFile(const std::string& path) const { return engine_.SaveToFile(path); }

void TRichEdit::LinesBeginUpdate() { ++updateCount_; }

void TRichEdit::LinesEndUpdate() {
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0 && stale_ && !ExplicitlyHidden()) RenderDocument();
}

std::string TRichEdit::Text() const { return engine_.Text(); }

int TRichEdit::TextLength() const { return engine_.TextLength(); }

void TRichEdit::LoadPlainText(std::string_view text1252) {
  engine_.LoadPlainText(text1252);
  Changed();
}

void TRichEdit::UpperCase() {
  engine_.UpperCase();
  Changed();
}

void TRichEdit::SetSelStart(int position) { engine_.SetSelStart(position); }

int TRichEdit::SelStart() const { return engine_.SelStart(); }

void TRichEdit::SetSelLength(int length) { engine_.SetSelLength(length); }

int TRichEdit::SelLength() const { return engine_.SelLength(); }

void TRichEdit::SelAttributesSetStyle(platform::FontStyles styles) {
  engine_.SetSelStyle(styles);
  if (engine_.SelLength() > 0) Changed();
}

void TRichEdit::SelAttributesSetColor(std::optional<platform::Rgb> color) {
  engine_.SetSelColor(color);
  if (engine_.SelLength() > 0) Changed();
}

platform::CharFormat TRichEdit::SelAttributes() const { return engine_.SelFormat(); }

void TRichEdit::Clear() {
  engine_.Clear();
  Changed();
}

void TRichEdit::SetWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  setLineWrapMode(wordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  setWordWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
}

void TRichEdit::SetScrollBars(ScrollStyle scrollBars) {
  scrollBars_ = scrollBars;
  const bool vertical = scrollBars == ScrollStyle::Vertical || scrollBars == ScrollStyle::Both;
  const bool horizontal = scrollBars == ScrollStyle::Horizontal || scrollBars == ScrollStyle::Both;
  setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TRichEdit::SetReadOnly(bool readOnly) {
  setReadOnly(readOnly);
  // The reader can still select with the keyboard and copy.
  if (readOnly) setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TRichEdit::Changed() {
  stale_ = true;
  if (updateCount_ == 0 && !ExplicitlyHidden()) RenderDocument();
}

std::vector<int> TRichEdit::ViewPositions(const std::vector<int>& ascending) const {
  return ViewPositions(engine_.Text(), ascending);
}

std::vector<int> TRichEdit::ViewPositions(std::string_view text, const std::vector<int>& ascending) {
  std::vector<int> positions;
  positions.reserve(ascending.size());
  int breaks = 0;
  int at = 0;
  for (const int position : ascending) {
    for (; at < position && at < static_cast<int>(text.size()); ++at) {
      if (text[static_cast<std::size_t>(at)] == '\n') ++breaks;
    }
    positions.push_back(position - breaks);
  }
  return positions;
}

void TRichEdit::SetZoom(int percent) {
  percent = std::clamp(percent, kMinZoom, kMaxZoom);
  if (percent == zoom_) return;
  zoom_ = percent;
  if (stale_ || updateCount_ > 0 || ExplicitlyHidden()) {
    stale_ = true;
    return;
  }
  // The line at the top of the view stays at the top, and the selection stays.
  const int top = cursorForPosition(QPoint(0, 0)).position();
  const QTextCursor selection = textCursor();
  const int anchor = selection.anchor();
  const int position = selection.position();
  RenderDocument();
  QTextCursor restored(document());
  restored.setPosition(std::min(anchor, document()->characterCount() - 1));
  restored.setPosition(std::min(position, document()->characterCount() - 1), QTextCursor::KeepAnchor);
  setTextCursor(restored);
  QTextCursor at(document());
  at.setPosition(std::min(top, document()->characterCount() - 1));
  verticalScrollBar()->setValue(verticalScrollBar()->value() + cursorRect(at).top());
}

void TRichEdit::SetMeasure(int characters) {
  measure_ = std::max(characters, 0);
  ApplyMeasure();
}

void TRichEdit::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  ApplyMeasure();
}

void TRichEdit::ApplyMeasure() {
  int margin = 0;
  if (measure_ > 0) {
    // Counted in running text, spaces and punctuation included, not in the widest letters.
    static const QString kSample = QStringLiteral(
        "Art. 5\u00ba Todos s\u00e3o iguais perante a lei, sem distin\u00e7\u00e3o de qualquer natureza, "
        "garantindo-se aos brasileiros e aos estrangeiros residentes no Pa\u00eds a inviolabilidade do "
        "direito \u00e0 vida.");
    const QFontMetricsF metrics(textFont_, this);
    const qreal column = measure_ * metrics.horizontalAdvance(kSample) / kSample.size();
    const qreal width = viewport()->width() - 2 * document()->documentMargin();
    margin = std::max(0, static_cast<int>(std::floor((width - column) / 2)));
  }
  QTextFrame* root = document()->rootFrame();
  QTextFrameFormat format = root->frameFormat();
  if (margin == measureMargin_ && format.leftMargin() == margin && format.rightMargin() == margin) return;
  measureMargin_ = margin;
  format.setLeftMargin(margin);
  format.setRightMargin(margin);
  root->setFrameFormat(format);
}

void TRichEdit::Render() {
  if (stale_) RenderDocument();
}

void TRichEdit::setVisible(bool visible) {
  QTextEdit::setVisible(visible);
  if (visible && stale_ && updateCount_ == 0) RenderDocument();
}

bool TRichEdit::ExplicitlyHidden() const {
  return testAttribute(Qt::WA_WState_Hidden) && testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void TRichEdit::RenderDocument() {
  stale_ = false;
  QTextDocument* doc = document();
  doc->clear();
  const int dpi = logicalDpiX();
  CharFormats formats(engine_.document(), installedFamilies_, zoom_ / 100.0);
  QTextCursor cursor(doc);
  cursor.beginEditBlock();
  QTextCharFormat last;
  // The text's own font is that of its longest run: headings are short, the body long.
  std::size_t longest = 0;
  textFont_ = font();
  bool first = true;
  for (const platform::Paragraph& paragraph : engine_.document().paragraphs) {
    // An empty paragraph takes the height of the text before it.
    const QTextCharFormat& blockChars = paragraph.runs.empty() ? last : formats.For(paragraph.runs.front().format);
    if (first) {
      cursor.setBlockFormat(BlockFormat(paragraph.format, dpi));
      cursor.setBlockCharFormat(blockChars);
      first = false;
    } else {
      cursor.insertBlock(BlockFormat(paragraph.format, dpi), blockChars);
    }
    for (const platform::Run& run : paragraph.runs) {
      last = formats.For(run.format);
      cursor.insertText(RunText(run.text), last);
      if (run.text.size() > longest) {
        longest = run.text.size();
        textFont_ = last.font();
      }
    }
  }
  cursor.endEditBlock();
  ApplyMeasure();
  // A new content is shown from its start.
  setTextCursor(QTextCursor(doc));
  emit DocumentRendered();
}

}  // namespace qv::vcl
