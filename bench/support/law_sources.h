#pragma once

#include <string>
#include <string_view>

namespace qv::bench {

// A law text of the repository's fontes/ ("cf.md", "clt.md"), whole; empty when it cannot be read.
std::string LawSource(std::string_view name);

// A law page as the legislation site would serve it, made from a law in Markdown: a UTF-8 page
// with one paragraph per line of text, the Markdown marks left out and the text escaped.
std::string PageFromMarkdown(std::string_view markdown);

}  // namespace qv::bench
