#pragma once

// Where the references of references.h lead in a library (the codes of a data folder's
// catalogue), by the road of Ctrl+G: a label is looked for in the code of the law (all its
// volumes, STEM-1, STEM-2, ..., the one on screen first) as FindArticle looks it up.
//
//   ReferenceResolver library(dataFolder);                 // reads the catalogue
//   const int current = library.CodeIndex("cp");           // the code on screen
//   for (const Reference& r : FindReferences(text)) {
//     const ReferenceTarget target = library.Resolve(r, current);
//     if (!library.Shown(r, target, current)) continue;  // a note's law not in the library
//     // kFound: open target.base at target.key; else plain text with library.Tooltip(target).
//   }
//
// Each code's index is read once, on the first reference to it, into an ArticleTable; the
// resolver keeps them, so resolving every reference of a code costs one walk of each index
// the code refers to. Not thread-safe (tables and texts are made on demand).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "article_lookup.h"
#include "catalogue.h"
#include "dataset.h"
#include "references.h"

namespace qv::datasets {

struct ReferenceTarget {
  enum class Status {
    kFound,           // code, base, key and title say where; key empty for a whole law
    kNotFound,        // the law is in the library, no topic has the label ("não encontrado")
    kOutsideLibrary,  // the law is not in the library: law says which
  };
  Status status = Status::kNotFound;
  int code = -1;      // catalogue index (of the volume holding the topic), -1 when outside
  std::string base;   // the code's base name
  std::string key;    // the topic's key
  std::string title;  // the topic's title (Windows-1252)
  std::string law;    // kOutsideLibrary: "Lei nº 7.347/1985" or the law's usual name
};

class ReferenceResolver {
 public:
  // The usable codes of the data folder's catalogue (ending in '/').
  explicit ReferenceResolver(std::string dataFolder);
  ReferenceResolver(std::string dataFolder, std::vector<CodeEntry> codes);
  ~ReferenceResolver();

  const std::vector<CodeEntry>& Codes() const { return codes_; }
  // The catalogue index of a base name; -1 when the catalogue has none.
  int CodeIndex(std::string_view base) const;
  // The usual name of a code: its display name up to " (" or " — " ("Código Penal").
  const std::string& ShortName(int code) const;
  // The act a code's display name gives ("(Decreto-Lei nº 2.848/1940)", or a name that begins
  // with one: "Lei nº 9.099, de 26 de setembro de 1995"), or an empty one.
  const ActNumber& CodeAct(int code) const;
  // The first code of the library holding `law` (the first volume of a law in volumes), or -1.
  // `current` is the code on screen, for LawMention::Kind::kThisCode.
  int CodeOfLaw(const LawMention& law, int current) const;

  // Where `reference`, read in code `current` at the topic `readKey`, leads. An article is its
  // part and its label (see ArticleTable): a bare "art. 5º" or "deste Ato" is looked for in the
  // part of `readKey`, a law named in its body, "do ADCT" in the part so named. Without a key,
  // the text is read in the body.
  ReferenceTarget Resolve(const Reference& reference, int current, std::string_view readKey = {}) const;

  // Whether the reader shows a reference read in code `current` at all: a whole law named in
  // the text is shown only when the library has it and it is not the law on screen (a code's
  // own preamble names it); an article is shown (as plain text with a tooltip when its law is
  // outside) unless its law could not be read (LawMention::Kind::kUnread).
  bool Shown(const Reference& reference, const ReferenceTarget& target, int current) const;

  // The tooltip (Windows-1252): "Código Penal, Art. 47 — As penas de interdição temporária de
  // direitos são: …" (the code's usual name, the title's label, the topic's first line of text,
  // cut near kTooltipChars), "Código Penal" for a whole law, "Lei nº 7.347/1985 — não está na
  // biblioteca", or "Art. 47 — não encontrado no Código Penal".
  static constexpr std::size_t kTooltipChars = 120;
  std::string Tooltip(const ReferenceTarget& target) const;

  // The target as quorvela-dados remissoes writes it (Windows-1252): "cp 2-5-1-3-5 Art. 47",
  // "cp Código Penal" for a whole law, "fora da biblioteca: Lei nº 7.347/1985", "não encontrado".
  static std::string TargetText(const ReferenceTarget& target, const std::vector<CodeEntry>& codes);

  // The article table of a code, made on first use; nullptr when the code has no index.
  const ArticleTable* Articles(int code) const;

 private:
  struct Code;
  const std::vector<std::string>& BaseNames() const { return baseNames_; }
  std::string FirstLine(int code, const std::string& key) const;

  std::string folder_;
  std::vector<CodeEntry> codes_;
  std::vector<std::string> baseNames_;
  std::vector<std::unique_ptr<Code>> state_;
};

// The plain text of a topic as the reader shows it (Windows-1252, lines ending in CR LF): the
// topic document through the rich-text engine, leading blank lines removed.
std::string TopicPlainText(std::string_view topicDocument);

// Every topic of a code that has text and a title, in the order of its data file, with the
// topic document as ExtractTopic makes it for the first marker of each key; one pass over the
// data text. Stops when `call` returns false.
void ForEachTopicDocument(const DataSet& dataSet,
                          const std::function<bool(std::string_view key, const std::string& document)>& call);

}  // namespace qv::datasets
