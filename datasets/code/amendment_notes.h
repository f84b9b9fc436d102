#pragma once

// The amendment notes of a law's text: "(Redação dada pela Lei nº …)", "(Incluído pela …)",
// "(Vide …)", "(Vigência)", "(Regulamento)", and the site's short notes bare ("Vigência",
// "Vigência encerrada", "Regulamento", "Produção de efeitos", "Mensagem de veto") after a note
// or on a line of notes alone. A revocation note ("(Revogado …)") says what a device is and is
// not one of them; a short note after it is.

#include <string_view>
#include <vector>

#include "rich_text.h"
#include "topic_text.h"

namespace qv::datasets {

// The notes of one line of text (Windows-1252, no line break), left to right; each stretch
// takes the blanks before it, so the text around reads as it did without the note.
std::vector<Range> AmendmentNoteRanges(std::string_view line);

// Removes every amendment note from the document; a paragraph left blank goes whole. Returns
// how many places of `word` (Windows-1252; none when empty) were in the notes removed.
int HideAmendmentNotes(platform::RichText& richText, std::string_view word);

}  // namespace qv::datasets
