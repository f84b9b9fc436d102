#pragma once

// Adding a law to a data folder from its official page, and bringing the codes of a data folder
// up to date with theirs: fetch, import, build beside the old code, compare, check, and put the
// new files in place together. No Qt: the reader calls it from a worker thread.
//
// Safety: every change of a folder is staged in "PASTA/.atualizacao/" and listed in the journal
// "PASTA/.atualizacao/diario", written in one step; once the journal exists the change is
// decided and is finished by renames (the new files over the old, the catalogue last, then the
// files of volumes that are gone). Whoever next takes the folder's lock ("PASTA/.atualizacao.trava")
// finishes a change that has a journal and throws away staging that has none. Built everywhere;
// where the law-page reader or the page fetch is missing (LawPageReaderBuilt, PageFetchAvailable)
// every fetch fails and no code changes.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "folder_change.h"
#include "law_compare.h"
#include "page_fetch.h"

namespace qv::datasets {

using FetchFunction = std::function<FetchResult(const FetchRequest&, const std::atomic<bool>*)>;

enum class UpdateOutcome {
  kUpdated,    // the new text is in place
  kUnchanged,  // the page is the same (304, same bytes) or imports to the same articles
  kKept,       // a failure: the old code stays byte for byte
  kPending,    // decided, but its files could not all be put in place: the run stops there, and
               // the next one (or the reader's F5 or start) finishes the change first
};

// What became of one code.
struct CodeUpdate {
  std::string base;  // the base name of the law (of its record), UTF-8
  UpdateOutcome outcome = UpdateOutcome::kKept;
  std::string day;                     // DD/MM/AAAA, the day of the text now in place
  std::string nameUtf8;                // the law's name in the catalogue afterwards
  std::vector<std::string> codeBases;  // its codes in the catalogue afterwards (volumes in order)
  std::vector<ArticleChange> changes;  // when kUpdated
  std::string reason;                  // Portuguese, when kKept or kPending
};

// The line "quorvela-dados atualiza" prints for the code (without line end): "cp: atualizado
// (texto de 14/12/2026): 1 incluído, 1 alterado, 1 revogado", "cp: sem mudanças",
// "cp: mantido: <reason>", "cp: interrompida: <reason>".
std::string UpdateLine(const CodeUpdate& update);

struct UpdateOptions {
  std::string mirrorRoot;  // every page asked under this root instead (see MirrorAddress)
  long timeoutSeconds = 60;
  bool force = false;                                    // no 90 % rule
  std::string today;                                     // DD/MM/AAAA; empty for the local day
  int pauseMilliseconds = 50;                            // between two requests
  FetchFunction fetch;                                   // empty: FetchPage
  const std::atomic<bool>* cancel = nullptr;             // checked between codes and by the fetch
  std::function<void(const std::string& base)> onStart;  // before a code is fetched
  std::function<void(const CodeUpdate&)> onCode;         // after each code
  // Called at every step of a folder change (for tests that stop the process there).
  std::function<void()> onStep;
};

struct UpdateRun {
  std::string error;              // Portuguese, when nothing could be tried: "outra atualização em curso", ...
  std::vector<CodeUpdate> codes;  // in the order asked (catalogue order when none was named)
  bool cancelled = false;         // stopped by the cancel flag; the codes not reached are not listed
  bool interrupted = false;       // stopped at a code whose change is pending (its line says why)
  bool AnyKept() const;           // a code kept, or left pending
};

// Updates the laws named by `bases` (the base names of their records; a volume's base name
// names its law), or every law of the catalogue with a record when `bases` is empty, one at a
// time. A code is replaced only when the new text imports with at least 90 % of the old one's
// articles (unless options.force), its title names the same law and the check of data folders
// finds no problem in it. Never waits for the lock: a folder being updated gives the error
// "outra atualização em curso".
UpdateRun UpdateCodes(const std::string& folder, const std::vector<std::string>& bases, const UpdateOptions& options);

struct AddRequest {
  std::string address;   // the official page's address
  std::string baseName;  // empty: the page's file name ("l11343")
  std::string nameUtf8;  // empty: the law's title line, normalised, + " — texto de DD/MM/AAAA"
};

struct AddResult {
  std::string error;         // Portuguese, naming no option of a command line; nothing was written when set
  bool baseRefused = false;  // the error is the base name's: another one may be given
  std::string baseName;
  std::string nameUtf8;
  std::string day;
  std::vector<std::string> codeBases;
  std::size_t articles = 0;
};

// Fetches the page, imports it and builds it into the folder (created when missing) as a new
// code after the last, recording its source. Refused: a catalogue with 30 codes, a base name in
// use, a page with no article.
AddResult AddLaw(const std::string& folder, const AddRequest& request, const UpdateOptions& options);

// Finishes or undoes a change that a stopped run left in the folder, under the folder's lock.
// Empty on success (nothing to do included), else why not.
std::string RecoverFolder(const std::string& folder);

// The mirror root to use: `option` when given, else the environment's QUORVELA_ESPELHO.
std::string MirrorRoot(const std::string& option);

// "Lei nº 11.343, de 23 de agosto de 2006" from "LEI Nº 11.343, DE 23 DE AGOSTO DE 2006.".
std::string NormalisedLawTitle(std::string_view titleUtf8);

// Whether two title lines name the same law: the same first word and number.
bool SameLaw(std::string_view oldTitle, std::string_view newTitle);

}  // namespace qv::datasets
