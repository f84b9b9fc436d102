/*
 * Checks ImportLaw, which turns a LawPage of numbered text blocks into law Markdown, warnings and
 * a summary. The tests parse that Markdown back with ParseLawMarkdown and compare the resulting
 * topics. Page builds the input, and Topics flattens the parse into one line per topic. Each test
 * pins one rule: how labels are normalised, which blocks become headings and at what depth, how a
 * repeated label keeps its later version, and where quotations, epigraphs, preambles and
 * signatures go. Others cover how markup and signs are written, and what is warned, counted or
 * rejected as an error.
 */
#include "law_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "law_markdown.h"

namespace qv::datasets {
namespace {

// The blocks as the page reader gives them, on lines 1, 2, 3...
LawPage Page(const std::vector<std::string>& texts) {
  LawPage page;
  int line = 0;
  for (const std::string& text : texts) page.blocks.push_back(PageBlock{text, ++line});
  return page;
}

// The imported law read back as monta reads it: each topic as "title" and, for a topic with
// text, " | " and its paragraphs' plain text joined by " / ".
std::vector<std::string> Topics(const ImportResult& result) {
  // Reading the output back checks that the Markdown parses as a law. A parse error fails the
  // calling test and prints the Markdown, while the topics are still returned.
  const LawParseResult parsed = ParseLawMarkdown(result.markdown);
  EXPECT_EQ(parsed.error, "") << result.markdown;
  std::vector<std::string> topics;
  for (const LawTopic& topic : parsed.code.topics) {
    // Keys number siblings from 1 and join levels with "-", so 1-2-1 is the first child of the
    // second child of topic 1.
    std::string line = topic.key + " " + topic.title;
    if (!topic.hasChildren) {
      line += " |";
      for (std::size_t i = 0; i < topic.paragraphs.size(); ++i) {
        line += (i == 0 ? " " : " / ") + PlainText(topic.paragraphs[i]);
      }
    }
    topics.push_back(line);
  }
  return topics;
}

// For tests that need only the topics, not the warnings or the summary.
std::vector<std::string> TopicsOf(const std::vector<std::string>& texts) { return Topics(ImportLaw(Page(texts))); }

// The single block is the whole article, so text is its only paragraph and title is its normalised
// label.
struct LabelCase {
  const char* name;
  const char* block;
  const char* title;  // the topic's title
  const char* text;   // what the topic shows
};

class ArticleLabels : public testing::TestWithParam<LabelCase> {};

TEST_P(ArticleLabels, TitleIsTheNormalisedLabel) {
  // One article block with no title must give exactly one topic, keyed 1, with no preamble before
  // it.
  const std::vector<std::string> topics = TopicsOf({GetParam().block});
  ASSERT_EQ(topics.size(), 1u);
  EXPECT_EQ(topics[0], std::string("1 ") + GetParam().title + " | " + GetParam().text);
}

// Ordinals written o, ° or " o" become º in both title and text. A stop after the number leaves
// the title but stays in the text, and a missing dot after Art is added. A stray stop before the
// number goes. A label glued to its text gets ". " inserted, and the single digits 5 and 3 also
// gain º while 27 does not. A letter glued to the number, 401A, gets a hyphen.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArticleLabels,
    testing::Values(LabelCase{"Ordinal", "Art. 1º Texto.", "Art. 1º", "Art. 1º Texto."},
                    LabelCase{"LetterO", "Art. 1o Texto.", "Art. 1º", "Art. 1º Texto."},
                    LabelCase{"Degree", "Art. 1° Texto.", "Art. 1º", "Art. 1º Texto."},
                    LabelCase{"SpacedO", "Art. 1 o Toda pessoa.", "Art. 1º", "Art. 1º Toda pessoa."},
                    LabelCase{"TenWithStop", "Art. 10. A lei.", "Art. 10", "Art. 10. A lei."},
                    LabelCase{"NoDot", "Art 98. Texto.", "Art. 98", "Art. 98. Texto."},
                    LabelCase{"Dash", "Art. 1º - Não há crime.", "Art. 1º", "Art. 1º - Não há crime."},
                    LabelCase{"Letter", "Art. 121-A. Matar mulher.", "Art. 121-A", "Art. 121-A. Matar mulher."},
                    LabelCase{"Thousands", "Art. 1.368-C. O fundo.", "Art. 1.368-C", "Art. 1.368-C. O fundo."},
                    LabelCase{"OrdinalLetter", "Art. 3º-A Texto.", "Art. 3º-A", "Art. 3º-A Texto."},
                    LabelCase{"NoteRightAfter", "Art. 73.(Revogado pelo Decreto-lei nº 406, de 1968).", "Art. 73",
                              "Art. 73. (Revogado pelo Decreto-lei nº 406, de 1968)."},
                    LabelCase{"StrayStop", "Art. . 154 - A observância.", "Art. 154", "Art. 154 - A observância."},
                    LabelCase{"GluedToItsText", "Art. 27.O serviço.", "Art. 27", "Art. 27. O serviço."},
                    LabelCase{"GluedToAnAccent", "Art. 5.É vedado.", "Art. 5º", "Art. 5º. É vedado."},
                    LabelCase{"GluedToAWord", "Art. 3.Compete.", "Art. 3º", "Art. 3º. Compete."},
                    // Cut from the Penal Code's page of 15/09/2026 and the CLT's page.
                    LabelCase{"TwoLetterGroups", "Art. 359-M-A. Quando os delitos.", "Art. 359-M-A",
                              "Art. 359-M-A. Quando os delitos."},
                    LabelCase{"LetterGluedToNumber", "Art. 401A. (VETADO)", "Art. 401-A", "Art. 401-A. (VETADO)"}),
    [](const auto& info) { return info.param.name; });

// CAPÍTULO is written at ## and Seção at ###. A heading's name is joined to it with " — " whether
// it comes on the next block, after " - " or on the same line. A note block between the word and
// the name stays between them inside the title.
TEST(LawImport, HeadingLevelsFollowTheKindsTheLawUses) {
  const ImportResult result = ImportLaw(Page({
      "CAPÍTULO I",
      "DISPOSIÇÕES GERAIS",
      "Seção I",
      "(Incluído pela Lei nº 1, de 2000)",
      "Da Forma",
      "Art. 1º Um.",
      "Seção II - Do Prazo",
      "Art. 2º Dois.",
      "CAPÍTULO II DAS PENAS",
      "Art. 3º Três.",
  }));
  EXPECT_NE(result.markdown.find("## CAPÍTULO I — DISPOSIÇÕES GERAIS\n"), std::string::npos) << result.markdown;
  EXPECT_NE(result.markdown.find("### Seção I (Incluído pela Lei nº 1, de 2000) — Da Forma\n"), std::string::npos);
  EXPECT_EQ(Topics(result), (std::vector<std::string>{
                                "1 CAPÍTULO I — DISPOSIÇÕES GERAIS",
                                "1-1 Seção I (Incluído pela Lei nº 1, de 2000) — Da Forma",
                                "1-1-1 Art. 1º | Art. 1º Um.",
                                "1-2 Seção II — Do Prazo",
                                "1-2-1 Art. 2º | Art. 2º Dois.",
                                "2 CAPÍTULO II — DAS PENAS",
                                "2-1 Art. 3º | Art. 3º Três.",
                            }));
  // Two chapters and two sections; the name and note blocks joined into them are not counted as
  // headings of their own.
  EXPECT_EQ(result.summary.headings, 4);
  EXPECT_EQ(result.summary.articles, 3);
}

TEST(LawImport, ARepealNoteAfterAHeadingsNameIsNotTheHeadings) {
  // The note of an article struck out whole stays where the page shows it.
  const ImportResult result =
      ImportLaw(Page({"LEI Nº 1, DE 2000", "TÍTULO IX", "Das Disposições Gerais",
                      "(Revogado pela Emenda Constitucional nº 28, de 25/05/2000)", "Art. 234. É vedado."}));
  // A leading LEI block becomes the Preâmbulo topic. The note becomes its own topic under the
  // title, ahead of the article, instead of joining the title as the Seção note did above.
  EXPECT_EQ(Topics(result), (std::vector<std::string>{
                                "1 Preâmbulo | Preâmbulo / LEI Nº 1, DE 2000",
                                "2 TÍTULO IX — Das Disposições Gerais",
                                "2-1 (Revogado pela Emenda Constitucional nº 28, de 25/05/2000) | (Revogado pela "
                                "Emenda Constitucional nº 28, de 25/05/2000)",
                                "2-2 Art. 234 | Art. 234. É vedado.",
                            }));
  // No warning, so the note is a recognised block, not loose text.
  EXPECT_TRUE(result.warnings.empty());
}

TEST(LawImport, HeadingWordsInAnyCaseAndSpacing) {
  // Spaced capitals are closed up, the heading word's case does not matter, a leading > is
  // dropped, and a name split over two blocks is joined. Each new kind nests one level deeper.
  // Seção III lands beside the Subseção at 1-1-1-2, and the childless Subseção shows its title as
  // its text.
  EXPECT_EQ(TopicsOf({"P A R T E  G E R A L", "LIVRO ÚNICO", "Título IV-A", "Dos Bens", "Subseção única", "DA POSSE E",
                      "DA PROPRIEDADE", ">Seção III Do Tesouro", "Art. 1º Um."}),
            (std::vector<std::string>{
                "1 PARTE GERAL",
                "1-1 LIVRO ÚNICO",
                "1-1-1 Título IV-A — Dos Bens",
                "1-1-1-1 Subseção única — DA POSSE E DA PROPRIEDADE | Subseção única — DA POSSE E DA PROPRIEDADE",
                "1-1-1-2 Seção III — Do Tesouro",
                "1-1-1-2-1 Art. 1º | Art. 1º Um.",
            }));
}

TEST(LawImport, TextThatOnlyStartsWithAHeadingWordIsText) {
  // A heading word that opens a longer sentence inside an article stays a paragraph of that
  // article.
  const ImportResult result = ImportLaw(Page({"Art. 1º Um:", "Capítulo seguinte trata disso."}));
  EXPECT_EQ(Topics(result), (std::vector<std::string>{"1 Art. 1º | Art. 1º Um: / Capítulo seguinte trata disso."}));
  EXPECT_EQ(result.summary.headings, 0);
}

TEST(LawImport, TheTransitionalActIsAPartOfItsOwnWithArticlesNumberedAnew) {
  // After the signature blocks, which become the Data e assinaturas topic, the act's name opens a
  // new top-level part with its note joined to the title. Its Art. 1º is a new article, not a
  // repeat of the body's Art. 1º.
  const ImportResult result = ImportLaw(Page({
      "TÍTULO I",
      "Dos Princípios",
      "Art. 1º A República.",
      "Brasília, 5 de outubro de 1988.",
      "Ulysses Guimarães",
      "ATO DAS DISPOSIÇÕES CONSTITUCIONAIS TRANSITÓRIAS",
      "(Vide Emenda Constitucional nº 132, de 2023) Vigência",
      "Art. 1º. O Presidente.",
  }));
  EXPECT_EQ(Topics(result),
            (std::vector<std::string>{
                "1 TÍTULO I — Dos Princípios",
                "1-1 Art. 1º | Art. 1º A República.",
                "1-2 Data e assinaturas | Data e assinaturas / Brasília, 5 de outubro de 1988. / Ulysses Guimarães",
                "2 ATO DAS DISPOSIÇÕES CONSTITUCIONAIS TRANSITÓRIAS (Vide Emenda Constitucional nº 132, de 2023) "
                "Vigência",
                "2-1 Art. 1º | Art. 1º. O Presidente.",
            }));
  EXPECT_EQ(result.summary.repeatsResolved, 0);
  EXPECT_EQ(result.summary.articles, 2);
}

TEST(LawImport, TheLaterOfTwoEqualLabelsInARowIsTheTextInForce) {
  const ImportResult result = ImportLaw(Page({
      "Art. 5º Texto antigo.",
      "§ 1º Antigo.",
      "Art. 5o Texto novo. (Redação dada pela Lei nº 2, de 2001)",
      "§ 1º Parágrafo antigo:",
      "I - inciso antigo;",
      "§ 1º Parágrafo novo:",
      "I - inciso velho;",
      "a) alínea;",
      "I – inciso novo;",
      "II - outro;",
      "§ 2º Dois:",
      "I - não repete o do § 1º;",
      "Parágrafo único. Velho.",
      "Parágrafo único - Novo.",
  }));
  EXPECT_EQ(Topics(result), (std::vector<std::string>{
                                "1 Art. 5º | Art. 5º Texto novo. (Redação dada pela Lei nº 2, de 2001) / "
                                "§ 1º Parágrafo novo: / I – inciso novo; / II - outro; / § 2º Dois: / "
                                "I - não repete o do § 1º; / Parágrafo único - Novo.",
                            }));
  EXPECT_EQ(result.summary.repeatsResolved, 4);
  EXPECT_EQ(result.summary.articles, 1);
}

TEST(LawImport, TheEpigraphOfASupersededVersionHeadsTheVersionInForce) {
  // The page shows the epigraph once, above the older version of the article.
  const ImportResult result = ImportLaw(Page({"Art. 1º Um.", "Compra e venda", "Art. 2º Velho.", "Art. 2º Novo."}));
  // The epigraph sits between Art. 1º and the older Art. 2º. Once the older version is dropped, it
  // is written as the italic line after the newer label.
  EXPECT_NE(result.markdown.find("\n\n**Art. 2º** _Compra e venda_\n\nNovo.\n"), std::string::npos) << result.markdown;
  // The superseded text must not survive anywhere in the Markdown.
  EXPECT_EQ(result.markdown.find("Velho"), std::string::npos) << result.markdown;
  EXPECT_EQ(result.summary.repeatsResolved, 1);
}

TEST(LawImport, AHeadingBetweenEqualArticleLabelsIsNoRepeat) {
  // The heading between the two Art. 1º blocks separates them, so both are kept and nothing is
  // resolved.
  const ImportResult result = ImportLaw(Page({"Art. 1º Um.", "CAPÍTULO II", "Art. 1º Outro."}));
  EXPECT_EQ(result.summary.repeatsResolved, 0);
  EXPECT_EQ(result.summary.articles, 2);
}

TEST(LawImport, AGluedLabelNeedsAWordAfterIt) {
  // A capital alone after the full stop is no article's text.
  for (const char* block : {"Art. 2.A", "Art. 2.A.", "Art. 2.AB texto", "Art. 2.a texto"}) {
    const ImportResult result = ImportLaw(Page({"Art. 1º Um:", block}));
    EXPECT_EQ(result.summary.articles, 1) << block;
  }
}

TEST(LawImport, ASupersededRunOfArticlesGivesWayToTheLaterRun) {
  const ImportResult result = ImportLaw(Page({
      "CAPÍTULO I",
      "Art. 1º Um.",
      "Art. 2º Dois velho.",
      "§ 1º Parágrafo velho.",
      "Art. 3º Três velho.",
      "Texto velho.",
      "Art. 2º Dois novo.",
      "Seção I",
      "Art. 3º Três novo.",
      "Art. 4º Quatro.",
      "CAPÍTULO II",
      "Art. 2º Outro, numa parte nova.",
      "Brasília, 2 de janeiro de 2001.",
      "Art. 4º De outro ato, depois das assinaturas.",
  }));
  EXPECT_EQ(Topics(result), (std::vector<std::string>{
                                "1 CAPÍTULO I",
                                "1-1 Art. 1º | Art. 1º Um.",
                                "1-2 Art. 2º | Art. 2º Dois novo.",
                                "1-3 Seção I",
                                "1-3-1 Art. 3º | Art. 3º Três novo.",
                                "1-3-2 Art. 4º | Art. 4º Quatro.",
                                "2 CAPÍTULO II",
                                "2-1 Art. 2º | Art. 2º Outro, numa parte nova.",
                                "2-2 Data e assinaturas | Data e assinaturas / Brasília, 2 de janeiro de 2001.",
                                "2-3 Art. 4º | Art. 4º De outro ato, depois das assinaturas.",
                            }))
      << result.markdown;
  // The old Art. 2º and Art. 3º are resolved; six articles remain, two of them under a repeated
  // number in another place.
  EXPECT_EQ(result.summary.repeatsResolved, 2);
  EXPECT_EQ(result.summary.articles, 6);
}

TEST(LawImport, ALaterVersionInTheTransitionalActLeavesTheBodysArticle) {
  // The later Art. 1º inside the act replaces only the act's own earlier Art. 1º, never the
  // body's. The kept version stands where the later block was, after the act's Art. 2º.
  const ImportResult result = ImportLaw(Page({
      "TÍTULO I",
      "Art. 1º A República.",
      "Art. 2º Dois.",
      "ATO DAS DISPOSIÇÕES CONSTITUCIONAIS TRANSITÓRIAS",
      "Art. 1º Velho.",
      "Art. 2º O Presidente.",
      "Art. 1º Novo.",
  }));
  EXPECT_EQ(Topics(result), (std::vector<std::string>{
                                "1 TÍTULO I",
                                "1-1 Art. 1º | Art. 1º A República.",
                                "1-2 Art. 2º | Art. 2º Dois.",
                                "2 ATO DAS DISPOSIÇÕES CONSTITUCIONAIS TRANSITÓRIAS",
                                "2-1 Art. 2º | Art. 2º O Presidente.",
                                "2-2 Art. 1º | Art. 1º Novo.",
                            }))
      << result.markdown;
  EXPECT_EQ(result.summary.repeatsResolved, 1);
}

TEST(LawImport, AQuotedArticleIsTextOfTheArticleThatQuotesIt) {
  // From an opening quote to the closing quote with (NR), every block stays a paragraph of the
  // article that quotes it. This holds even for labels, a repeated § 1º and CAPÍTULO IX. Both
  // curly and straight quotes open and close a quotation.
  const ImportResult result = ImportLaw(Page({
      "Art. 1.060. O art. 14 da Lei nº 9.289 passa a vigorar com a seguinte redação:",
      "“Art. 14. ..........",
      "Art. 15. Continua citado.",
      "§ 1º Também citado.",
      "§ 1º Citado de novo.",
      "CAPÍTULO IX",
      "........” (NR)",
      "Art. 1.061. O art. 50 passa a vigorar:",
      "\"Art. 50. Os embargos.\" (NR)",
      "Art. 1.062. Fim.",
  }));
  const std::vector<std::string> topics = Topics(result);
  ASSERT_EQ(topics.size(), 3u) << result.markdown;
  EXPECT_EQ(topics[0],
            "1 Art. 1.060 | Art. 1.060. O art. 14 da Lei nº 9.289 passa a vigorar com a seguinte redação: / “Art. 14. "
            ".......... / Art. 15. Continua citado. / § 1º Também citado. / § 1º Citado de novo. / CAPÍTULO IX / "
            "........” (NR)");
  EXPECT_EQ(topics[1], "2 Art. 1.061 | Art. 1.061. O art. 50 passa a vigorar: / \"Art. 50. Os embargos.\" (NR)");
  EXPECT_EQ(topics[2], "3 Art. 1.062 | Art. 1.062. Fim.");
  // Nothing inside the quotations counts as a repeat or a heading.
  EXPECT_EQ(result.summary.repeatsResolved, 0);
  EXPECT_EQ(result.summary.headings, 0);
}

TEST(LawImport, AQuotationLeftOpenEndsAtTheNextArticleInOrder) {
  // The quotation opened in block 2 is never closed. Art. 21 follows Art. 20 in number, so it ends
  // the quotation as a real article, with a warning on its line, 3.
  const ImportResult result = ImportLaw(Page({
      "Art. 20. O art. 3º passa a vigorar:",
      "“Art. 3º Citado.",
      "Art. 21. Próprio.",
  }));
  const std::vector<std::string> topics = Topics(result);
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(topics[1], "2 Art. 21 | Art. 21. Próprio.");
  ASSERT_FALSE(result.warnings.empty());
  EXPECT_EQ(result.warnings.back().line, 3);
  EXPECT_NE(result.warnings.back().message.find("citação sem aspas de fecho"), std::string::npos);
}

TEST(LawImport, EpigraphsGoWithWhatTheyHead) {
  // Homicídio simples comes before Art. 121 and becomes its italic epigraph, shown right after the
  // label in the topic text. An epigraph carrying a note goes to Art. 121-A along with the Vide
  // note after it. An epigraph before a § stays inside the article as an italic paragraph.
  const ImportResult result = ImportLaw(Page({
      "Art. 120. Anterior.",
      "Pena - detenção, de um a três anos.",
      "Homicídio simples",
      "Art. 121. Matar alguem:",
      "Pena - reclusão, de seis a vinte anos.",
      "Caso de diminuição de pena",
      "§ 1º Se o agente comete o crime.",
      "Feminicídio (Incluído pela Lei nº 13.104, de 2015)",
      "(Vide Lei nº 14.994, de 2024)",
      "Art. 121-A. Matar mulher.",
  }));
  EXPECT_EQ(Topics(result),
            (std::vector<std::string>{
                "1 Art. 120 | Art. 120. Anterior. / Pena - detenção, de um a três anos.",
                "2 Art. 121 | Art. 121. Homicídio simples / Matar alguem: / Pena - reclusão, de seis a vinte anos. / "
                "Caso de diminuição de pena / § 1º Se o agente comete o crime.",
                "3 Art. 121-A | Art. 121-A. Feminicídio (Incluído pela Lei nº 13.104, de 2015) / (Vide Lei nº 14.994, "
                "de 2024) / Matar mulher.",
            }));
  EXPECT_NE(result.markdown.find("**Art. 121.** _Homicídio simples_\n"), std::string::npos) << result.markdown;
  EXPECT_NE(result.markdown.find("\n_Caso de diminuição de pena_\n"), std::string::npos);
}

TEST(LawImport, WhatIsNoEpigraph) {
  // A table row, a letter or roman numeral followed by a revocation note, and a Pena line with
  // notes must not turn into italic epigraphs. The roman numeral one is kept as an indented
  // inciso.
  const ImportResult result = ImportLaw(Page({
      "Art. 1º Caput:",
      "Pelos primeiros 2%.............. 2",
      "§ 1º Tabela.",
      "A (Revogado pela Lei nº 2, de 2001)",
      "III (Revogado pela Lei nº 3, de 2002)",
      "Pena - multa. (Incluído pela Lei nº 12.010, de 2009) Vigência",
      "§ 2º Fim.",
  }));
  EXPECT_EQ(result.markdown.find("_P"), std::string::npos) << result.markdown;
  EXPECT_EQ(result.markdown.find("_A"), std::string::npos);
  EXPECT_NE(result.markdown.find("\n  III (Revogado pela Lei nº 3, de 2002)\n"), std::string::npos);
}

TEST(LawImport, AroundTheArticles) {
  // Page furniture is dropped before the law's name and between the name and the Vide note. The
  // name, the Vide note, the summary line and the enacting formula make the preamble, and the name
  // also becomes the code's name. The date and signer lines after the last article make the Data e
  // assinaturas topic.
  const ImportResult result = ImportLaw(Page({
      "Del2848",
      "Presidência da República",
      "Casa Civil",
      "Subchefia para Assuntos Jurídicos",
      "DECRETO-LEI Nº 2.848, DE 7 DE DEZEMBRO DE 1940",
      "Texto compilado",
      "Vigência",
      "Mensagem de veto",
      "(Vide Lei nº 1.521, de 1951)",
      "Código Penal.",
      "O PRESIDENTE DA REPÚBLICA, usando da atribuição que lhe confere o art. 180 da Constituição, decreta:",
      "Art. 1º Não há crime sem lei anterior.",
      "Rio de Janeiro, 7 de dezembro de 1940; 119º da Independência e 52º da República.",
      "GETÚLIO VARGAS",
      "Francisco Campos",
  }));
  const LawParseResult parsed = ParseLawMarkdown(result.markdown);
  EXPECT_EQ(parsed.code.name, "DECRETO-LEI Nº 2.848, DE 7 DE DEZEMBRO DE 1940");
  EXPECT_EQ(Topics(result), (std::vector<std::string>{
                                "1 Preâmbulo | Preâmbulo / DECRETO-LEI Nº 2.848, DE 7 DE DEZEMBRO DE 1940 / (Vide "
                                "Lei nº 1.521, de 1951) / Código Penal. / O PRESIDENTE DA REPÚBLICA, usando da "
                                "atribuição que lhe confere o art. 180 da Constituição, decreta:",
                                "2 Art. 1º | Art. 1º Não há crime sem lei anterior.",
                                "3 Data e assinaturas | Data e assinaturas / Rio de Janeiro, 7 de dezembro de 1940; "
                                "119º da Independência e 52º da República. / GETÚLIO VARGAS / Francisco Campos",
                            }));
  EXPECT_TRUE(result.warnings.empty()) << result.warnings[0].message;
}

TEST(LawImport, TheCodeAnActApprovesIsAPartOfItsOwn) {
  // The approving act comes first with its own articles and signatures. The code's name then opens
  // a new top-level part, so its Art. 1º is no repeat.
  const ImportResult result = ImportLaw(Page({
      "DECRETO-LEI Nº 5.452, DE 1º DE MAIO DE 1943",
      "Art. 1º Fica aprovada a Consolidação.",
      "Art. 2º Vigência.",
      "Rio de Janeiro, 1 de maio de 1943, 122º da Independência e 55º da República.",
      "GETÚLIO VARGAS",
      "Alexandre Marcondes Filho",
      "CONSOLIDAÇÃO DAS LEIS DO TRABALHO",
      "TÍTULO I",
      "INTRODUÇÃO",
      "Art. 1º - Esta Consolidação estatui as normas.",
  }));
  EXPECT_EQ(Topics(result), (std::vector<std::string>{
                                "1 Preâmbulo | Preâmbulo / DECRETO-LEI Nº 5.452, DE 1º DE MAIO DE 1943",
                                "2 Art. 1º | Art. 1º Fica aprovada a Consolidação.",
                                "3 Art. 2º | Art. 2º Vigência.",
                                "4 Data e assinaturas | Data e assinaturas / Rio de Janeiro, 1 de maio de 1943, 122º "
                                "da Independência e 55º da República. / GETÚLIO VARGAS / Alexandre Marcondes Filho",
                                "5 CONSOLIDAÇÃO DAS LEIS DO TRABALHO",
                                "5-1 TÍTULO I — INTRODUÇÃO",
                                "5-1-1 Art. 1º | Art. 1º - Esta Consolidação estatui as normas.",
                            }));
  EXPECT_EQ(result.summary.repeatsResolved, 0);
}

TEST(LawImport, ATableOfContentsAfterTheLawIsNotStructureAgain) {
  // After the signatures, ÍNDICE and its entries become one Índice topic. LIVRO I DAS PESSOAS
  // there is not counted as a second heading.
  const ImportResult result =
      ImportLaw(Page({"LIVRO I", "Art. 1º Um.", "Brasília, 10 de janeiro de 2002.", "ÍNDICE", "LIVRO I DAS PESSOAS"}));
  EXPECT_EQ(result.summary.headings, 1);
  EXPECT_EQ(Topics(result).back(), "1-3 Índice | Índice / LIVRO I DAS PESSOAS");
}

TEST(LawImport, IncisosAndAlineasAreIndented) {
  // Each level below the article gets two more spaces: inciso 2, alínea 4, item 6. A § returns to
  // the margin, and blocks are split by a blank line.
  const ImportResult result =
      ImportLaw(Page({"Art. 1º Caput:", "I - inciso:", "a) alínea:", "1. item;", "§ 1º Parágrafo."}));
  EXPECT_NE(result.markdown.find("\n\n  I - inciso:\n\n    a) alínea:\n\n      1. item;\n\n§ 1º Parágrafo.\n"),
            std::string::npos)
      << result.markdown;
}

TEST(LawImport, MarkupCharactersShowAsWritten) {
  // Blocks holding Markdown syntax must read back as the same plain text with no bold or italic
  // run.
  const std::vector<std::string> texts = {"# não é título", "*a* _b_ **c** \\d [e](f)", "<b>x</b> `y` __z__ ***"};
  const ImportResult result = ImportLaw(Page({"Art. 1º Caput:", texts[0], texts[1], texts[2]}));
  const LawParseResult parsed = ParseLawMarkdown(result.markdown);
  ASSERT_EQ(parsed.code.topics.size(), 1u) << result.markdown;
  const std::vector<LawParagraph>& paragraphs = parsed.code.topics[0].paragraphs;
  // The caption plus the three blocks.
  ASSERT_EQ(paragraphs.size(), 4u);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(PlainText(paragraphs[i + 1]), texts[i]);
    for (const LawRun& run : paragraphs[i + 1].runs) EXPECT_FALSE(run.bold || run.italic) << texts[i];
  }
}

TEST(LawImport, SignsWindows1252LacksAreWrittenOut) {
  // ≤ and ≥ are written as <= and >=, while ≠ is kept as it is.
  const ImportResult result = ImportLaw(Page({"Art. 1º Tabela:", "50 < E(x) ≤ 55", "E(x) ≥ 55 ≠ 0"}));
  EXPECT_NE(result.markdown.find("\n50 < E(x) <= 55\n"), std::string::npos) << result.markdown;
  EXPECT_NE(result.markdown.find("\nE(x) >= 55 ≠ 0\n"), std::string::npos) << result.markdown;
}

TEST(LawImport, BlocksThatFitNoRuleAreWarnedWithTheirLine) {
  // Only "Texto solto.", loose between the title's name and the first article, is warned. The note
  // block and the lone capital after the article are not. The message quotes the block in «».
  const ImportResult result = ImportLaw(Page({"LEI Nº 1, DE 2000", "TÍTULO I", "Dos Fins", "Texto solto.",
                                              "(Incluído pela Lei nº 2, de 2001)", "Art. 1º Um.", "A"}));
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_EQ(result.warnings[0].line, 4);
  EXPECT_EQ(result.warnings[0].message, "texto fora de artigo: «Texto solto.»");
  EXPECT_EQ(result.summary.unrecognised, 1);
  // The block is kept, not lost.
  EXPECT_NE(result.markdown.find("Texto solto."), std::string::npos);
}

TEST(LawImport, ALabelLeftWithoutItsStruckTextIsDroppedAndWarned) {
  const ImportResult result =
      ImportLaw(Page({"LEI Nº 1, DE 2000", "Art. 1º Caput:", "I -", "a)", "§ 2º.", "II - em vigor."}));
  EXPECT_EQ(Topics(result), (std::vector<std::string>{"1 Preâmbulo | Preâmbulo / LEI Nº 1, DE 2000",
                                                      "2 Art. 1º | Art. 1º Caput: / II - em vigor."}));
  ASSERT_EQ(result.warnings.size(), 3u);
  EXPECT_EQ(result.warnings[0].line, 3);
  EXPECT_EQ(result.warnings[0].message, "rótulo sem texto omitido: «I -»");
  EXPECT_EQ(result.summary.unrecognised, 3);
}

TEST(LawImport, APageWithoutArticlesIsAnError) {
  // With no article the import fails: error is set and no Markdown is returned, both for a page of
  // text and for an empty page.
  const ImportResult result = ImportLaw(Page({"LEI Nº 1, DE 2000", "Texto."}));
  EXPECT_NE(result.error, "");
  EXPECT_EQ(result.markdown, "");
  EXPECT_NE(ImportLaw(LawPage{}).error, "");
}

TEST(LawImport, TheSummaryCountsStruckPassages) {
  // The page's count is copied into the summary as given: 7 in, 7 out.
  LawPage page = Page({"Art. 1º Um."});
  page.struckPassages = 7;
  const ImportResult result = ImportLaw(page);
  EXPECT_EQ(result.summary.struckDropped, 7);
}

}  // namespace
}  // namespace qv::datasets
