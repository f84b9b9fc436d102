// The person's notes in the word search, and their highlights wherever a topic is shown.

#include "notes_search.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combo_box.h"
#include "find_dialog.h"
#include "label.h"
#include "main_probe.h"
#include "main_window.h"
#include "modal_helpers.h"
#include "notes_room.h"
#include "rich_edit.h"
#include "status.h"
#include "temp_dir.h"

// Failures show the text, not its bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace qv::reader {
namespace {

using test_data::Code;

std::string Body(const std::string& key, const std::string& text) {
  return "[" + key + "\r\n\\pard T" + key + text + "\\par\r\n";
}

// A small penal code and a civil code; their search texts hold what their topics say.
std::vector<Code> Codes() {
  Code penal{
      "C\xF3"
      "digo Penal",
      "cp",
      "1=Parte Geral\r\n1-1=Art. 1\xBA\r\n2=Parte Especial\r\n2-1=Art. 121 - Homic\xED"
      "dio\r\n2-2=Art. 121-A - Feminic\xED"
      "dio\r\n",
      Body("1-1", " N\xE3o h\xE1 crime sem lei") + Body("2-1", " matar algu\xE9m") + Body("2-2", " contra a mulher"),
      "[1-1\r\nT1-1 N\xE3o h\xE1 crime sem lei\r\n[2-1\r\nT2-1 matar algu\xE9m\r\n[2-2\r\nT2-2 contra a mulher\r\n"};
  Code civil{
      "C\xF3"
      "digo Civil",
      "cc", "1=Art. 10\r\n2=Art. 11 - Dos direitos da personalidade\r\n",
      Body("1", " Far-se-\xE1 averba\xE7\xE3o") + Body("2", " direitos da pessoa"),
      "[1\r\nT1 Far-se-\xE1 averba\xE7\xE3o\r\n[2\r\nT2 direitos da pessoa\r\n"};
  return {penal, civil};
}

const QColor kYellow(255, 255, 0);
const QColor kGreen(0, 128, 0);

// The relative luminance and the contrast of two colours, as the usual readability rule has them.
double Luminance(const QColor& colour) {
  auto channel = [](double value) {
    value /= 255.0;
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}
double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The look of one character of a document.
struct Look {
  std::optional<QColor> background;
  QColor foreground;
  bool bold = false;
};

// The look of each character of `words` where the document first shows them; nothing when it
// does not show them.
std::vector<Look> LooksOf(const QTextDocument& document, const QString& words) {
  const int at = static_cast<int>(document.toPlainText().indexOf(words));
  if (at < 0) return {};
  std::vector<Look> looks;
  for (int i = at; i < at + words.size(); ++i) {
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(i + 1);
    const QTextCharFormat format = cursor.charFormat();
    Look look;
    if (format.background().style() != Qt::NoBrush) look.background = format.background().color();
    look.foreground = format.foreground().color();
    look.bold = format.fontWeight() >= QFont::Bold;
    looks.push_back(look);
  }
  return looks;
}

bool AllHighlighted(const std::vector<Look>& looks) {
  if (looks.empty()) return false;
  for (const Look& look : looks) {
    if (look.background != kYellow) return false;
  }
  return true;
}
bool NoneHighlighted(const std::vector<Look>& looks) {
  if (looks.empty()) return false;
  for (const Look& look : looks) {
    if (look.background.has_value() && look.background->alpha() != 0) return false;
  }
  return true;
}
// Bold green on the marker's yellow: a hit inside a highlight, both to be seen.
bool HitOverHighlight(const std::vector<Look>& looks) {
  if (looks.empty()) return false;
  for (const Look& look : looks) {
    if (look.background != kYellow || look.foreground != kGreen || !look.bold) return false;
  }
  return true;
}

// The reader over those codes, its AppDataLocation in a temporary home of its own.
class NotesSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedHome = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(home.Path()));
    test_data::WriteCodes(app, Codes());
    if (formStatus == nullptr) formStatus = new TformStatus();
    Open();
  }
  void TearDown() override {
    window.reset();
    QApplication::processEvents();
    delete formStatus;
    formStatus = nullptr;
    qputenv("HOME", savedHome);
  }

  void Open() {
    window.reset();
    QApplication::processEvents();
    window = std::make_unique<TformLeis>(app.Path(), temp.Path(), test_data::CatalogueOf(Codes()));
    window->Notes().Tell = [this](const QString& message) { told.push_back(message); };
    std::int64_t* clock = &now;
    window->Notes().Store().SetClock([clock] { return *clock += 1000; });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->LevelCount() > 0; }));
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (!window->isActiveWindow()) {
      window->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QTest::keyClick(window->Texto, key, modifiers);
  }
  // A note on article `article` of code `code`, written as Ctrl+M writes it.
  void Annotate(int code, const QString& article, const QString& text) {
    test_data::Choose(window->comboCodigos, code);
    ASSERT_EQ(window->GoToArticle(article), "");
    window->Notes().AskNote = [text](const QString&) -> std::optional<QString> { return text; };
    Key(Qt::Key_M, Qt::ControlModifier);
  }
  // `words` of article `article` of code `code` highlighted, as Ctrl+H on a selection does.
  void Highlight(int code, const QString& article, const QString& words) {
    test_data::Choose(window->comboCodigos, code);
    ASSERT_EQ(window->GoToArticle(article), "");
    window->Texto->Render();
    const int at = static_cast<int>(window->Texto->document()->toPlainText().indexOf(words));
    ASSERT_GE(at, 0);
    QTextCursor cursor(window->Texto->document());
    cursor.setPosition(at);
    cursor.setPosition(at + static_cast<int>(words.size()), QTextCursor::KeepAnchor);
    window->Texto->setTextCursor(cursor);
    Key(Qt::Key_H, Qt::ControlModifier);
  }
  // The search button (or Ctrl+Shift+F for every code), the boxes set, the word and the find
  // button.
  void Search(const QString& word, bool allCodes, bool notes) {
    if (allCodes) {
      Key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    } else if (!window->FindDialog->isVisible()) {
      // In search mode the button goes back to the tree first.
      if (window->SearchMode()) window->buttonProcurar->click();
      window->buttonProcurar->click();
    }
    ASSERT_TRUE(window->FindDialog->isVisible());
    window->FindDialog->SetAllCodes(allCodes);
    window->NotesFind().Box()->setChecked(notes);
    window->FindDialog->SetFindText(word);
    window->FindDialog->FindButton()->click();
  }
  vcl::ComboBox* Results() const { return window->TopicCombos()[0]; }
  QStringList Rows() const {
    QStringList rows;
    for (int i = 0; i < Results()->count(); ++i) rows.append(Results()->itemText(i));
    return rows;
  }
  int RowOf(const QString& text) const { return static_cast<int>(Rows().indexOf(text)); }
  std::vector<Look> InView(const QString& words) const {
    window->Texto->Render();
    return LooksOf(*window->Texto->document(), words);
  }

  // The notes of the cases below, oldest first.
  void WriteNotes() {
    Annotate(0, QStringLiteral("121"), QStringLiteral("matar em legítima defesa: ver art. 25"));
    Annotate(0, QStringLiteral("121-A"), QStringLiteral("Súmula do STF sobre a pena"));
    Annotate(1, QStringLiteral("11"), QStringLiteral("ver Súmula 231 do STJ"));
    test_data::Choose(window->comboCodigos, 0);
  }

  QByteArray savedHome;
  test::TempDir home;
  test::TempDir app;
  test::TempDir temp;
  std::unique_ptr<TformLeis> window;
  std::vector<QString> told;
  // Every message box is seen and closed: a search that fails says so without stopping here.
  test::MessageBoxCatcher boxes;
  std::int64_t now = 1'700'000'000'000;
};

TEST_F(NotesSearchTest, TheFindDialogOffersTheNotesUnchecked) {
  QCheckBox* box = window->NotesFind().Box();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->parent(), window->FindDialog);
  EXPECT_EQ(box->text().remove(QLatin1Char('&')), QStringLiteral("Procurar também nas anotações"));
  EXPECT_FALSE(box->isChecked());
  window->buttonProcurar->click();
  ASSERT_TRUE(window->FindDialog->isVisible());
  EXPECT_TRUE(box->isVisible());
  // Below the box of every code, apart from it.
  EXPECT_GT(box->geometry().top(), window->FindDialog->AllCodesBox()->geometry().bottom());
}

TEST(NotesSearchLines, HeadingAndRowNameTheCountTheCodeAndTheArticle) {
  EXPECT_EQ(NotesHeading(1), QStringLiteral("Anotações — 1 nota"));
  EXPECT_EQ(NotesHeading(3), QStringLiteral("Anotações — 3 notas"));
  notes::NoteHit hit;
  hit.article = notes::ArticleRef::FromTitle({"cp", "Código Penal (atualizado até 2024)"}, "Art. 121 - Homicídio");
  hit.note.text = "ver Súmula\n231";
  EXPECT_EQ(NoteHitLine(hit), QStringLiteral("Código Penal, Art. 121 — ver Súmula 231"));
  // A long note gives its first words only, cut between words.
  hit.note.text = std::string(40, 'a') + " " + std::string(40, 'b');
  EXPECT_EQ(NoteHitLine(hit),
            QStringLiteral("Código Penal, Art. 121 — ") + QString(40, QLatin1Char('a')) + QStringLiteral("\u2026"));
}

struct ListingCase {
  const char* name;
  bool allCodes;
  const char* word;
  std::vector<const char*> rows;
  int chosen;            // the row chosen once the results are in
  const char* shownKey;  // the topic then on the screen
};

void PrintTo(const ListingCase& c, std::ostream* out) { *out << c.name; }

class NotesSearchListing : public NotesSearchTest, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(NotesSearchListing, NotesHitsFollowTheTopicsUnderTheirHeading) {
  const ListingCase& c = GetParam();
  WriteNotes();
  Search(QString::fromUtf8(c.word), c.allCodes, true);
  EXPECT_TRUE(boxes.Seen().empty());
  EXPECT_TRUE(window->SearchMode());
  EXPECT_FALSE(Results()->isHidden());
  QStringList expected;
  for (const char* row : c.rows) expected.append(QString::fromUtf8(row));
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(Results()->currentIndex(), c.chosen);
  EXPECT_EQ(window->CurrentKey(), c.shownKey);
  EXPECT_EQ(window->CurrentCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotesSearchListing,
    ::testing::Values(ListingCase{"OneCodeTopicsAndNotes",
                                  false,
                                  "matar",
                                  {"Art. 121 - Homicídio", "Anotações — 1 nota",
                                   "    Código Penal, Art. 121 — matar em legítima defesa: ver art. 25"},
                                  0,
                                  "2-1"},
                      ListingCase{"EveryCodeTopicsAndNotes",
                                  true,
                                  "matar",
                                  {"Código Penal — 1 tópico", "    Art. 121 - Homicídio", "Anotações — 1 nota",
                                   "    Código Penal, Art. 121 — matar em legítima defesa: ver art. 25"},
                                  1,
                                  "2-1"},
                      // Newest first, of every code even in the search of one; the topic on the screen stays.
                      ListingCase{"OneCodeOnlyNotes",
                                  false,
                                  "súmula",
                                  {"Anotações — 2 notas", "    Código Civil, Art. 11 — ver Súmula 231 do STJ",
                                   "    Código Penal, Art. 121-A — Súmula do STF sobre a pena"},
                                  0,
                                  "1-1"},
                      ListingCase{"EveryCodeOnlyNotesWithoutAccents",
                                  true,
                                  "SUMULA",
                                  {"Anotações — 2 notas", "    Código Civil, Art. 11 — ver Súmula 231 do STJ",
                                   "    Código Penal, Art. 121-A — Súmula do STF sobre a pena"},
                                  0,
                                  "1-1"}),
    [](const ::testing::TestParamInfo<ListingCase>& info) { return std::string(info.param.name); });

TEST_F(NotesSearchTest, WithoutTheBoxTheNotesAreNotSearched) {
  WriteNotes();
  for (const bool allCodes : {false, true}) {
    SCOPED_TRACE(allCodes);
    const std::size_t seen = boxes.Seen().size();
    Search(QStringLiteral("súmula"), allCodes, false);
    ASSERT_EQ(boxes.Seen().size(), seen + 1);
    EXPECT_EQ(boxes.Seen().back().text, QStringLiteral("Palavra não encontrada"));
    EXPECT_FALSE(window->SearchMode());
    Search(QStringLiteral("matar"), allCodes, false);
    EXPECT_TRUE(window->SearchMode());
    EXPECT_EQ(RowOf(QStringLiteral("Anotações — 1 nota")), -1) << Rows().join(QLatin1Char('|')).toStdString();
    // Back to the tree for the next round.
    window->buttonProcurar->click();
    ASSERT_FALSE(window->SearchMode());
  }
}

TEST_F(NotesSearchTest, ANoteHitOpensItsArticleInAnotherCodeAsOneStep) {
  WriteNotes();
  for (const bool allCodes : {false, true}) {
    SCOPED_TRACE(allCodes);
    test_data::Choose(window->comboCodigos, 0);
    ASSERT_EQ(window->GoToArticle(QStringLiteral("121-A")), "");
    Search(QStringLiteral("súmula"), allCodes, true);
    ASSERT_TRUE(window->SearchMode());
    const int civil = RowOf(QStringLiteral("    Código Civil, Art. 11 — ver Súmula 231 do STJ"));
    ASSERT_GE(civil, 1);
    // The heading opens nothing.
    test_data::Choose(Results(), civil - 1);
    EXPECT_EQ(window->CurrentCode(), 0);
    EXPECT_EQ(window->CurrentKey(), "2-2");
    EXPECT_TRUE(window->SearchMode());

    const std::size_t steps = window->History().Size();
    test_data::Choose(Results(), civil);
    EXPECT_EQ(window->CurrentCode(), 1);
    EXPECT_EQ(window->CurrentKey(), "2");
    EXPECT_FALSE(window->SearchMode());
    EXPECT_EQ(window->History().Size(), steps + 1);
    EXPECT_TRUE(told.empty());
    // Alt+Left: the article shown before; Alt+Right: the note's again.
    Key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(window->CurrentCode(), 0);
    EXPECT_EQ(window->CurrentKey(), "2-2");
    Key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(window->CurrentCode(), 1);
    EXPECT_EQ(window->CurrentKey(), "2");
  }
}

// Back from a note's article is the found topic, among the results of the same search, notes
// included.
TEST_F(NotesSearchTest, BackFromANoteIsTheFoundTopicAmongItsResults) {
  WriteNotes();
  for (const bool allCodes : {false, true}) {
    SCOPED_TRACE(allCodes);
    Search(QStringLiteral("matar"), allCodes, true);
    ASSERT_EQ(window->CurrentKey(), "2-1");
    const QStringList found = Rows();
    const int note = RowOf(QStringLiteral("    Código Penal, Art. 121 — matar em legítima defesa: ver art. 25"));
    ASSERT_GT(note, 0);
    test_data::Choose(Results(), note);
    EXPECT_FALSE(window->SearchMode());
    EXPECT_EQ(window->CurrentKey(), "2-1");

    Key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(window->SearchMode());
    EXPECT_EQ(window->CurrentCode(), 0);
    EXPECT_EQ(window->CurrentKey(), "2-1");
    EXPECT_EQ(Rows(), found);
    // The note's row works again.
    test_data::Choose(Results(), note);
    EXPECT_FALSE(window->SearchMode());
    EXPECT_EQ(window->CurrentKey(), "2-1");
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(boxes.Seen().empty());
  }
}

TEST_F(NotesSearchTest, ANoteOfACodeNotInstalledOrOfAnArticleGoneIsListedAndSaysSo) {
  notes::NotesStore& store = window->Notes().Store();
  ASSERT_TRUE(store
                  .AddNote(notes::ArticleRef::FromTitle({"cf", "Constituição Federal"}, "Art. 5º - Dos direitos"),
                           "cláusula pétrea")
                  .has_value());
  ASSERT_TRUE(
      store.AddNote(notes::ArticleRef::FromTitle({"cp", "Código Penal"}, "Art. 999 - Revogado"), "cláusula antiga")
          .has_value());
  for (const bool allCodes : {false, true}) {
    SCOPED_TRACE(allCodes);
    told.clear();
    test_data::Choose(window->comboCodigos, 0);
    Search(QStringLiteral("cláusula"), allCodes, true);
    ASSERT_TRUE(window->SearchMode());
    ASSERT_EQ(Rows().size(), 3);
    EXPECT_EQ(Rows()[0], QStringLiteral("Anotações — 2 notas"));
    const std::size_t steps = window->History().Size();
    const std::string shown = window->CurrentKey();

    const int gone = RowOf(QStringLiteral("    Código Penal, Art. 999 — cláusula antiga"));
    ASSERT_GE(gone, 0);
    test_data::Choose(Results(), gone);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], QStringLiteral("O artigo 999 não existe mais em Código Penal."));

    const int missing = RowOf(QStringLiteral("    Constituição Federal, Art. 5º — cláusula pétrea"));
    ASSERT_GE(missing, 0) << Rows().join(QLatin1Char('|')).toStdString();
    test_data::Choose(Results(), missing);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1], QStringLiteral("Constituição Federal não está entre os códigos instalados."));

    // Nothing moved: the results stay, the topic too.
    EXPECT_TRUE(window->SearchMode());
    EXPECT_EQ(Rows().size(), 3);
    EXPECT_EQ(window->CurrentKey(), shown);
    EXPECT_EQ(window->History().Size(), steps);
    window->buttonProcurar->click();
  }
}

// Highlights wherever the words are shown: a topic opened from the results of either search
// shows its highlights and the green hits, a hit inside a highlight in green on yellow.
TEST_F(NotesSearchTest, ATopicFromTheResultsShowsItsHighlightsUnderTheHits) {
  Highlight(0, QStringLiteral("121"), QStringLiteral("matar alguém"));
  Highlight(1, QStringLiteral("11"), QStringLiteral("da pessoa"));
  test_data::Choose(window->comboCodigos, 0);

  Search(QStringLiteral("matar"), false, false);
  ASSERT_EQ(window->CurrentKey(), "2-1");
  EXPECT_TRUE(HitOverHighlight(InView(QStringLiteral("matar"))));
  EXPECT_TRUE(AllHighlighted(InView(QStringLiteral(" alguém"))));
  EXPECT_TRUE(NoneHighlighted(InView(QStringLiteral("T2-1 "))));
  // The green stays readable on the marker's yellow.
  EXPECT_GE(Contrast(kGreen, kYellow), 4.5);
  window->buttonProcurar->click();

  // Over every code, a hit in the code not open.
  Search(QStringLiteral("pessoa"), true, false);
  ASSERT_EQ(window->CurrentCode(), 1);
  ASSERT_EQ(window->CurrentKey(), "2");
  EXPECT_TRUE(HitOverHighlight(InView(QStringLiteral("pessoa"))));
  EXPECT_TRUE(AllHighlighted(InView(QStringLiteral("da "))));
  EXPECT_TRUE(NoneHighlighted(InView(QStringLiteral("direitos"))));
}

// Printing and PDF take the printable document: the highlights and the hits go on paper.
TEST_F(NotesSearchTest, ThePrintedTopicCarriesItsHighlights) {
  Highlight(0, QStringLiteral("121"), QStringLiteral("alguém"));
  std::unique_ptr<QTextDocument> printed = TformLeisProbe::PrintableTopic(*window);
  ASSERT_NE(printed, nullptr);
  EXPECT_TRUE(printed->toPlainText().startsWith(QStringLiteral("Código Penal")));
  EXPECT_TRUE(printed->toPlainText().contains(QStringLiteral("Art. 121 - Homicídio")));
  EXPECT_TRUE(AllHighlighted(LooksOf(*printed, QStringLiteral("alguém"))));
  EXPECT_TRUE(NoneHighlighted(LooksOf(*printed, QStringLiteral("matar"))));

  Search(QStringLiteral("matar"), false, false);
  ASSERT_EQ(window->CurrentKey(), "2-1");
  printed = TformLeisProbe::PrintableTopic(*window);
  EXPECT_TRUE(AllHighlighted(LooksOf(*printed, QStringLiteral("alguém"))));
  const std::vector<Look> hit = LooksOf(*printed, QStringLiteral("matar"));
  ASSERT_FALSE(hit.empty());
  for (const Look& look : hit) {
    EXPECT_EQ(look.foreground, kGreen);
    EXPECT_FALSE(look.background.has_value() && look.background->alpha() != 0);
  }
  // The zoom of the view changes nothing on paper.
  window->ZoomIn();
  printed = TformLeisProbe::PrintableTopic(*window);
  EXPECT_TRUE(AllHighlighted(LooksOf(*printed, QStringLiteral("alguém"))));
}

}  // namespace
}  // namespace qv::reader
