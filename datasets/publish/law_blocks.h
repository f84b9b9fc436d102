#pragma once

// What a block of a law page is when it is not a label: the site's notes about the text, the
// act's title line and closing, the site's furniture, an epigraph, a table of contents.

#include <string_view>

#include "law_import_text.h"

namespace qv::datasets::law_import {

// A note of the site about the text: "(Redação dada pela Lei nº ...)", "(VETADO)", "Vide ...".
bool IsNote(string_view s);
// The line that names the act: "LEI Nº 10.406, DE 10 DE JANEIRO DE 2002", "CONSTITUIÇÃO DA ...".
bool IsTitleLine(string_view s);
// "Brasília, 5 de outubro de 1988." and "Rio de Janeiro, em 7 de dezembro de 1940; ...".
bool IsClosing(string_view s);
// The site's own lines around a law: "Casa Civil", "Texto compilado", "Mensagem de veto"...
bool IsFurniture(string_view s);
// "ÍNDICE", "SUMÁRIO": the page's table of contents after the law.
bool IsIndexTitle(string_view s);
// The title of the Constitution's transitional act.
bool IsAdct(string_view s);
// A short line without a sentence's end: an article's or a device's epigraph ("Homicídio
// simples"), unless what follows says otherwise.
bool IsEpigraphLike(string_view text);

}  // namespace qv::datasets::law_import
