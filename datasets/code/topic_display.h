#pragma once

// The display road of one topic over the rich-text engine (leading blank lines removed,
// search hits marked). quorvela-dados exibe runs it whole through PrepareTopic; the reader's
// topic view loads the document into its own widget and then calls the two steps after loading.

#include <optional>
#include <string_view>

#include "rich_text.h"

namespace qv::datasets {

// Deletes the first line as long as there is one and it holds only codes 0 to 32 (the
// no-break space, 160, is not blank); blank lines after the first visible one stay.
void RemoveLeadingBlankLines(platform::RichText& richText);

// Every HighlightRanges hit of `word` (Windows-1252) in the text becomes bold alone and green.
void MarkWord(platform::RichText& richText, std::string_view word);

// The whole road without a window: loads the topic document, removes its leading blank lines
// and, when `searchWord` is given, marks it.
void PrepareTopic(platform::RichText& richText, std::string_view topicDocument,
                  std::optional<std::string_view> searchWord);

}  // namespace qv::datasets
