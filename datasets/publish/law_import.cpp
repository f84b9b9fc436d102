#include "law_import.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "law_blocks.h"
#include "law_import_text.h"
#include "law_labels.h"
#include "law_markdown_writer.h"

namespace qv::datasets {

namespace {

using namespace law_import;

constexpr string_view kPreambleLabel = "Preâmbulo";
constexpr string_view kClosingLabel = "Data e assinaturas";
constexpr string_view kIndexLabel = "Índice";

// A code's title after the act's closing: longer than a signature's initials.
constexpr std::size_t kMinPartTitleBytes = 8;
// Notes the site put after a heading that still go into its title; more are text under it.
constexpr int kMaxHeadingNotes = 2;

class Importer {
 public:
  explicit Importer(const LawPage& page) : page_(page) {}

  ImportResult Run() {
    result_.summary.struckDropped = page_.struckPassages;
    const std::vector<PageBlock>& blocks = page_.blocks;
    std::size_t start = 0;
    // The act's title line; what stands before it is the site's.
    std::size_t title = blocks.size();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      ArticleLabel article;
      HeadingLabel heading;
      if (IsTitleLine(blocks[i].text)) {
        title = i;
        break;
      }
      if (ParseArticle(blocks[i].text, article) || ParseHeading(blocks[i].text, heading)) break;
    }
    if (title < blocks.size()) {
      for (std::size_t i = 0; i < title; ++i) {
        if (!IsFurniture(blocks[i].text) && i > 0) Warn(blocks[i], "omitido antes do título da lei");
      }
      name_ = blocks[title].text;
      start = title;
    } else {
      Warn(blocks.empty() ? PageBlock{} : blocks[0], "o título da lei não foi encontrado");
    }
    for (std::size_t i = start; i < blocks.size(); ++i) Block(blocks[i]);
    if (partTitle_ != nullptr) Paragraph(0, Escape(partTitle_->text));
    FlushPending();
    KeepLaterVersions();
    if (result_.summary.articles == 0) {
      result_.error = "a página não tem nenhum artigo (\"Art. 1º\")";
      return std::move(result_);
    }
    result_.markdown = WriteLawMarkdown(name_, units_, usedKinds_);
    return std::move(result_);
  }

 private:
  enum class Zone : std::uint8_t { kPreamble, kBody, kClosing, kIndex };

  void Warn(const PageBlock& block, string_view message) {
    result_.warnings.push_back(ImportWarning{block.line, std::string(message) + ": " + Excerpt(block.text)});
  }

  void Unrecognised(const PageBlock& block, string_view message) {
    ++result_.summary.unrecognised;
    Warn(block, message);
  }

  void Paragraph(int indent, std::string text) {
    units_.push_back(Unit{UnitKind::kParagraph, indent, std::move(text)});
  }

  void Topic(string_view label) { units_.push_back(Unit{UnitKind::kTopic, 0, "**" + std::string(label) + "**"}); }

  // One block of the page, by the zone it falls in.
  void Block(const PageBlock& block) {
    const string_view text = block.text;
    if (text.empty()) return;
    if (quoting_ && Quoted(block)) return;
    const std::string headingText = HeadingText(text);
    if (partTitle_ != nullptr) SettlePartTitle(headingText);
    if (zone_ == Zone::kIndex) {
      Paragraph(0, Escape(text));
      return;
    }
    // The page's table of contents after the law: text, not structure a second time.
    if (seenArticle_ && IsIndexTitle(text)) {
      OpenIndex();
      return;
    }
    if (zone_ == Zone::kPreamble) {
      ArticleLabel article;
      HeadingLabel heading;
      if (!ParseArticle(text, article) && !ParseHeading(headingText, heading)) {
        Preamble(block);
        return;
      }
      zone_ = Zone::kBody;
    }
    if (Structure(block, headingText)) return;
    if (zone_ == Zone::kClosing) {
      ClosingBlock(block);
      return;
    }
    if (seenArticle_ && IsClosing(text)) {
      OpenClosing(block);
      return;
    }
    if (headingOpen_ && HeadingTail(text)) return;
    headingOpen_ = false;
    pendingName_ = false;
    BodyText(block);
  }

  // Inside a quotation every block is text, until the quotation closes or the page plainly
  // went on without closing it.
  bool Quoted(const PageBlock& block) {
    const string_view text = block.text;
    ArticleLabel article;
    if (OpeningQuoteAt(text) == 0 && ParseArticle(text, article) && article.order >= articleOrder_) {
      Warn(block, "citação sem aspas de fecho antes deste artigo");
      quoting_ = false;
      return false;
    }
    if (IsClosing(text) || IsAdct(text)) {
      Warn(block, "citação sem aspas de fecho");
      quoting_ = false;
      return false;
    }
    Paragraph(0, Escape(text));
    quoting_ = !EndsWithClosingQuote(WithoutTrailingNotes(text));
    return true;
  }

  // A line in capitals held after the closing: the title of a code the act approves when a
  // heading follows, text otherwise.
  void SettlePartTitle(const std::string& headingText) {
    const PageBlock* title = partTitle_;
    partTitle_ = nullptr;
    HeadingLabel heading;
    if (!ParseHeading(headingText, heading)) {
      Paragraph(0, Escape(title->text));
      return;
    }
    // The code an act approves and annexes ("CONSOLIDAÇÃO DAS LEIS DO TRABALHO"): a top-level
    // part of its own, its articles numbered anew.
    zone_ = Zone::kBody;
    OpenHeading(kTopRank, title->text);
    headingOpen_ = false;
    articleOrder_ = 0;
  }

  void OpenIndex() {
    FlushPending();
    zone_ = Zone::kIndex;
    inArticle_ = false;
    Topic(kIndexLabel);
  }

  // The transitional act, a heading or an article: true when the block was one.
  bool Structure(const PageBlock& block, const std::string& headingText) {
    const string_view text = block.text;
    if (seenArticle_ && IsAdct(text)) {
      FlushPending();
      zone_ = Zone::kBody;
      OpenHeading(kTopRank, std::string(WithoutTrailingNotes(text)));
      pendingName_ = false;
      articleOrder_ = 0;
      return true;
    }
    HeadingLabel heading;
    if (ParseHeading(headingText, heading)) {
      FlushPending();
      zone_ = Zone::kBody;
      std::string title = heading.designation;
      if (!heading.name.empty())
        title += (heading.name.starts_with("(") ? " " : " \xE2\x80\x94 ") + std::string(heading.name);
      OpenHeading(heading.rank, std::move(title));
      pendingName_ = heading.name.empty() || heading.name.starts_with("(");
      return true;
    }
    ArticleLabel article;
    if (ParseArticle(text, article)) {
      Article(article);
      return true;
    }
    return false;
  }

  void ClosingBlock(const PageBlock& block) {
    const string_view text = block.text;
    // A line in capitals may be the title of the code the act approves, if structure follows.
    if (!HasLowerCase(text) && text.size() >= kMinPartTitleBytes && text.size() <= kMaxNameBytes &&
        ParseDevice(text).rank == 0) {
      partTitle_ = &block;
      return;
    }
    Paragraph(0, Escape(text));
  }

  void OpenClosing(const PageBlock& block) {
    FlushPending();
    zone_ = Zone::kClosing;
    inArticle_ = false;
    Topic(kClosingLabel);
    Paragraph(0, Escape(block.text));
  }

  // A heading's notes and its name on the next block: true when the block was one of them.
  bool HeadingTail(string_view text) {
    // Before the name a note is the heading's; after it, only one that is not a repeal: a
    // repealed article struck out under the heading leaves its note there, which is text.
    const bool ownNote =
        pendingName_ ? headingNotes_ < kMaxHeadingNotes : headingNotes_ == 0 && !Fold(text, 12).starts_with("(revogad");
    if (IsNote(text) && ownNote) {
      AppendToHeading(" ", text);
      ++headingNotes_;
      nameInCapitals_ = false;
      return true;
    }
    const bool nameLike = text.size() <= kMaxNameBytes && ParseDevice(text).rank == 0 && !text.ends_with(";") &&
                          !text.ends_with(":") && !IsNote(text);
    if (pendingName_ && nameLike) {
      AppendToHeading(" \xE2\x80\x94 ", text);
      pendingName_ = false;
      headingNotes_ = 0;
      nameInCapitals_ = !HasLowerCase(text);
      return true;
    }
    // A name in capitals that the page broke over two blocks.
    if (nameInCapitals_ && nameLike && !HasLowerCase(text)) {
      AppendToHeading(" ", text);
      return true;
    }
    return false;
  }

  void AppendToHeading(string_view separator, string_view text) {
    std::string& title = units_[headingUnit_].text;
    title += separator;
    title += Escape(text);
  }

  // The text of an article: its devices, the epigraphs held for what follows, notes.
  void BodyText(const PageBlock& block) {
    const string_view text = block.text;
    const bool note = IsNote(text);
    if ((note && !pending_.empty()) || (!note && IsEpigraphLike(text))) {
      pending_.push_back(&block);
      return;
    }
    const Device device = ParseDevice(text);
    if (IsBare(text, device)) {
      Unrecognised(block, "rótulo sem texto omitido");
      return;
    }
    if (device.rank != 0) {
      FlushPending(true);
      Device_(device);
      Paragraph(Indent(device.rank), Escape(text));
      return;
    }
    FlushPending();
    if (!inArticle_) {
      if (!note) Unrecognised(block, "texto fora de artigo");
      Paragraph(0, Escape(text));
      return;
    }
    if (OpeningQuoteAt(text) != 0) quoting_ = !EndsWithClosingQuote(WithoutTrailingNotes(text));
    Paragraph(note ? lastIndent_ : 0, Escape(text));
  }

  static int Indent(int rank) { return rank <= 1 ? 0 : 2 * (rank - 1); }

  void Preamble(const PageBlock& block) {
    const string_view text = block.text;
    if (IsFurniture(text) || Fold(text, kFoldBytes) == "preambulo") return;
    if (!preambleOpen_) {
      Topic(kPreambleLabel);
      preambleOpen_ = true;
    }
    Paragraph(0, Escape(text));
  }

  void OpenHeading(int rank, std::string title) {
    inArticle_ = false;
    quoting_ = false;
    headingOpen_ = true;
    headingNotes_ = 0;
    nameInCapitals_ = false;
    lastArticle_.clear();
    if (rank >= 0) usedKinds_[static_cast<std::size_t>(rank)] = true;
    headingUnit_ = units_.size();
    units_.push_back(Unit{UnitKind::kHeading, rank, Escape(title)});
    ++result_.summary.headings;
  }

  // Blocks held as a possible epigraph: before a device they are the epigraph of what follows
  // inside the article; otherwise plain text.
  void FlushPending(bool beforeDevice = false) {
    for (const PageBlock* block : pending_) {
      const bool note = IsNote(block->text);
      if (!inArticle_) {
        if (!note) Unrecognised(*block, "texto fora de artigo");
        Paragraph(0, Escape(block->text));
      } else if (beforeDevice && !note) {
        Paragraph(0, Italic(block->text));
      } else {
        Paragraph(note ? lastIndent_ : 0, Escape(block->text));
      }
    }
    pending_.clear();
  }

  void Device_(const Device& device) {
    const auto r = static_cast<std::size_t>(device.rank);
    if (inArticle_ && !lastKey_[r].empty() && lastKey_[r] == device.key) {
      units_.resize(lastUnit_[r]);
      ++result_.summary.repeatsResolved;
    }
    lastKey_[r] = device.key;
    lastUnit_[r] = units_.size();
    for (std::size_t k = r + 1; k < lastKey_.size(); ++k) lastKey_[k].clear();
    lastIndent_ = Indent(device.rank);
  }

  void Article(const ArticleLabel& article) {
    // Of the short lines held before the article, the last one (with the notes after it) heads
    // it; those before it were left over from what went before.
    std::size_t last = pending_.size();
    for (std::size_t k = pending_.size(); k-- > 0;) {
      if (!IsNote(pending_[k]->text)) {
        last = k;
        break;
      }
    }
    std::vector<const PageBlock*> epigraph(
        pending_.begin() + static_cast<std::ptrdiff_t>(std::min(last, pending_.size())), pending_.end());
    pending_.resize(std::min(last, pending_.size()));
    FlushPending();
    if (zone_ == Zone::kClosing) zone_ = Zone::kBody;
    headingOpen_ = false;
    pendingName_ = false;
    if (!lastArticle_.empty() && lastArticle_ == article.label) {
      units_.resize(articleUnit_);
      articles_.pop_back();
      --result_.summary.articles;
      ++result_.summary.repeatsResolved;
      if (epigraph.empty()) epigraph = lastEpigraph_;
    }
    lastArticle_ = article.label;
    lastEpigraph_ = epigraph;
    articleUnit_ = units_.size();
    articles_.push_back(ArticleAt{articleUnit_, article.label});
    articleOrder_ = article.order;
    seenArticle_ = true;
    inArticle_ = true;
    for (std::string& key : lastKey_) key.clear();
    lastIndent_ = 0;
    ++result_.summary.articles;

    std::string head = "**" + article.label + (article.stop ? "." : "") + "**";
    if (epigraph.empty()) {
      if (!article.dash.empty()) head += " " + std::string(article.dash);
      if (!article.rest.empty()) head += " " + Escape(article.rest);
      units_.push_back(Unit{UnitKind::kTopic, 0, std::move(head)});
    } else {
      // The epigraph is shown first; the article's text follows as its own paragraph.
      head += " " + Italic(epigraph.front()->text);
      units_.push_back(Unit{UnitKind::kTopic, 0, std::move(head)});
      for (std::size_t k = 1; k < epigraph.size(); ++k) {
        const bool note = IsNote(epigraph[k]->text);
        Paragraph(0, note ? Escape(epigraph[k]->text) : Italic(epigraph[k]->text));
      }
      // The dash only parted the label from the text; the text's own paragraph needs none.
      if (!article.rest.empty()) Paragraph(0, Escape(article.rest));
    }
    if (OpeningQuoteAt(article.rest) != 0) quoting_ = !EndsWithClosingQuote(WithoutTrailingNotes(article.rest));
  }

  // A superseded version of a run of articles may stand, unmarked, a few articles before the
  // version in force: of the articles with one label within one top-level part (a division of
  // the law's outermost kind, the ADCT, an annexed code), the last is kept, as the page shows it.
  void KeepLaterVersions() {
    std::size_t top = kKindCount;
    for (std::size_t k = 0; k < usedKinds_.size() && top == kKindCount; ++k) {
      if (usedKinds_[k]) top = k;
    }
    struct Seen {
      std::size_t part = 0;
      std::size_t unit = 0;
    };
    const std::string closingTopic = "**" + std::string(kClosingLabel) + "**";
    std::unordered_map<std::string, Seen> seen;
    std::vector<bool> dropped(units_.size());
    std::size_t part = 0;
    std::size_t next = 0;
    for (std::size_t u = 0; u < units_.size(); ++u) {
      const Unit& unit = units_[u];
      if (unit.kind == UnitKind::kHeading && (unit.rank == kTopRank || static_cast<std::size_t>(unit.rank) <= top))
        ++part;
      // What follows the act's signatures is another act's (vetoed parts promulgated later).
      if (unit.kind == UnitKind::kTopic && unit.text == closingTopic) ++part;
      if (next >= articles_.size() || articles_[next].unit != u) continue;
      const auto [it, fresh] = seen.try_emplace(articles_[next++].label, Seen{part, u});
      if (fresh) continue;
      if (it->second.part == part) {
        DropArticle(it->second.unit, dropped);
        --result_.summary.articles;
        ++result_.summary.repeatsResolved;
      }
      it->second = Seen{part, u};
    }
    std::size_t kept = 0;
    for (std::size_t u = 0; u < units_.size(); ++u) {
      if (dropped[u]) continue;
      if (kept != u) units_[kept] = std::move(units_[u]);
      ++kept;
    }
    units_.resize(kept);
  }

  // An article's topic and the paragraphs under it, up to the next topic or heading.
  void DropArticle(std::size_t topic, std::vector<bool>& dropped) const {
    dropped[topic] = true;
    for (std::size_t u = topic + 1; u < units_.size() && units_[u].kind == UnitKind::kParagraph; ++u) dropped[u] = true;
  }

  const LawPage& page_;
  ImportResult result_;
  std::vector<Unit> units_;
  std::string name_;
  Zone zone_ = Zone::kPreamble;
  bool preambleOpen_ = false;
  bool seenArticle_ = false;
  bool inArticle_ = false;
  bool quoting_ = false;
  bool headingOpen_ = false;
  bool pendingName_ = false;
  bool nameInCapitals_ = false;
  int headingNotes_ = 0;
  std::size_t headingUnit_ = 0;
  std::array<bool, kKindCount> usedKinds_{};
  std::vector<const PageBlock*> pending_;
  const PageBlock* partTitle_ = nullptr;  // a line in capitals after the closing, held
  // The article being read, for repeats and for the end of a quotation.
  std::string lastArticle_;
  std::vector<const PageBlock*> lastEpigraph_;
  std::size_t articleUnit_ = 0;
  struct ArticleAt {
    std::size_t unit = 0;  // the article's topic
    std::string label;
  };
  std::vector<ArticleAt> articles_;
  long long articleOrder_ = 0;
  std::array<std::string, 5> lastKey_;
  std::array<std::size_t, 5> lastUnit_{};
  int lastIndent_ = 0;
};

}  // namespace

ImportResult ImportLaw(const LawPage& page) { return Importer(page).Run(); }

}  // namespace qv::datasets
