#include "law_blocks.h"

#include <array>

#include "law_labels.h"

namespace qv::datasets::law_import {

namespace {

// Longest block that can still be an article's epigraph.
constexpr std::size_t kMaxEpigraphBytes = 160;
// Shorter is a stray letter of a struck label, not an epigraph.
constexpr std::size_t kMinEpigraphBytes = 4;

constexpr std::array<string_view, 12> kMonths{{"janeiro", "fevereiro", "marco", "abril", "maio", "junho", "julho",
                                               "agosto", "setembro", "outubro", "novembro", "dezembro"}};

constexpr std::array<string_view, 16> kFurniture{{
    "Presidência da República",
    "Casa Civil",
    "Subchefia para Assuntos Jurídicos",
    "Secretaria-Geral",
    "Secretaria-Geral da Presidência da República",
    "Secretaria Especial para Assuntos Jurídicos",
    "Subchefia de Assuntos Parlamentares",
    "Texto compilado",
    "Texto original",
    "Vigência",
    "Mensagem de veto",
    "Mensagem de Veto",
    "Emendas Constitucionais",
    "Emendas Constitucionais de Revisão",
    "ÍNDICE TEMÁTICO",
    "Índice Temático",
}};

}  // namespace

bool IsIndexTitle(string_view s) {
  const std::string folded = Fold(s, 16);
  return folded == "indice" || folded == "sumario" || folded == "indice sistematico";
}

bool IsAdct(string_view s) {
  const std::string folded = Fold(WithoutTrailingNotes(s), kFoldBytes);
  return folded == "ato das disposicoes constitucionais transitorias";
}

// A note of the site about the text: "(Redação dada pela Lei nº ...)", "(VETADO)", "Vide ...".
bool IsNote(string_view s) {
  constexpr std::array<string_view, 4> kShortNotes{
      {"Vigência", "Produção de efeito", "Mensagem de veto", "Regulamento"}};
  for (const string_view note : kShortNotes) {
    if (s.starts_with(note) && s.size() < note.size() + 40) return true;
  }
  if (s.starts_with("(")) {
    if (s.ends_with(")") || s.ends_with(").") || s.ends_with(") Vigência")) return true;
    // A note whose closing parenthesis the page lost.
    const std::string folded = Fold(s.substr(1), 16);
    constexpr std::array<string_view, 8> kNoteWords{
        {"redacao", "incluid", "revogad", "vide", "vetad", "renumerad", "acrescid", "vigencia"}};
    for (const string_view word : kNoteWords) {
      if (folded.starts_with(word)) return true;
    }
    return false;
  }
  if (s.starts_with("Vide ") && s.size() < kMaxNameBytes) return true;
  // The end of a note the page broke in two: it closes more parentheses than it opens.
  if (s.size() < kMaxNameBytes && (s.ends_with(")") || s.ends_with(")."))) {
    int depth = 0;
    for (const char c : s) depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    return depth < 0;
  }
  return false;
}

// "Brasília, 5 de outubro de 1988." and "Rio de Janeiro, em 7 de dezembro de 1940; ...".
bool IsClosing(string_view s) {
  if (!StartsUpper(s)) return false;
  const std::string folded = Fold(s, kFoldBytes);
  const std::size_t comma = folded.find(", ");
  if (comma == std::string::npos || comma > 40) return false;
  for (std::size_t c = 0; c < comma; ++c) {
    if (IsDigit(folded[c])) return false;
  }
  string_view rest = string_view(folded).substr(comma + 2);
  if (rest.starts_with("em ")) rest.remove_prefix(3);
  std::size_t i = 0;
  while (i < rest.size() && i < 2 && IsDigit(rest[i])) ++i;
  if (i == 0) return false;
  i += OrdinalAt(rest, i);
  rest.remove_prefix(i);
  if (!rest.starts_with(" de ")) return false;
  rest.remove_prefix(4);
  for (const string_view month : kMonths) {
    if (rest.starts_with(month) && rest.substr(month.size()).starts_with(" de ") && rest.size() >= month.size() + 8 &&
        IsDigit(rest[month.size() + 4]) && IsDigit(rest[month.size() + 7]))
      return true;
  }
  return false;
}

bool IsFurniture(string_view s) {
  for (const string_view f : kFurniture) {
    if (s == f) return true;
  }
  const std::string folded = Fold(s, kFoldBytes);
  return folded == "ato das disposicoes constitucionais transitorias" || IsIndexTitle(s) ||
         folded.starts_with("atos decorrentes do disposto no ");
}

// The line that names the act: "LEI Nº 10.406, DE 10 DE JANEIRO DE 2002", "CONSTITUIÇÃO DA ...".
bool IsTitleLine(string_view s) {
  if (s.size() > kMaxNameBytes) return false;
  constexpr std::array<string_view, 8> kActs{{"CONSTITUIÇÃO", "LEI ", "LEI Nº", "DECRETO-LEI", "DECRETO ",
                                              "LEI COMPLEMENTAR", "MEDIDA PROVISÓRIA", "EMENDA CONSTITUCIONAL"}};
  for (const string_view act : kActs) {
    if (s.starts_with(act)) return true;
  }
  return false;
}

bool IsEpigraphLike(string_view text) {
  if (text.size() > kMaxEpigraphBytes || !StartsUpper(text) || OpeningQuoteAt(text) != 0 ||
      text.find("....") != string_view::npos)
    return false;
  const string_view core = WithoutNotes(text);
  if (core.size() < kMinEpigraphBytes || EndsWithClosingQuote(core)) return false;
  // A sentence ("Pena - reclusão, de seis a vinte anos.") or the start of a list is text.
  const char last = core.back();
  if (last == '.' || last == ':' || last == ';' || last == ',' || last == '-') return false;
  return ParseDevice(text).rank == 0;
}

}  // namespace qv::datasets::law_import
