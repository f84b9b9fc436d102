#pragma once

// Writes a code's four files and its catalogue entry from a law read by ParseLawMarkdown.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "code_files.h"
#include "law_markdown.h"

namespace qv::datasets {

// Why a base name cannot be given to a new code (Portuguese), or empty when it can: it must
// be non-empty, hold no path separator, not be "..", hold at most 50 characters of
// Windows-1252 without control characters, and read back unchanged from the catalogue.
std::string BaseNameProblem(std::string_view baseUtf8);

struct PublishRequest {
  std::string sourcePath;               // the law in Markdown
  std::string folder;                   // the data folder; created when missing
  std::string baseName;                 // UTF-8
  std::optional<std::string> nameUtf8;  // overrides the first "# " heading
  // A law too large for one code becomes the codes BASE-1, BASE-2, ..., split at its top-level
  // topics and entered in the catalogue where BASE or its earlier volumes stood.
  bool volumes = false;
};

// One code entered in the catalogue.
struct PublishedCode {
  std::string baseName;     // UTF-8
  std::string displayName;  // UTF-8, as entered in the catalogue
  int catalogueNumber = 0;  // N of "nome" + N
  std::size_t topicCount = 0;
};

struct PublishResult {
  std::string error;                  // Portuguese, naming the file (and line); empty on success
  std::vector<std::string> warnings;  // Portuguese
  std::string displayName;            // UTF-8, as entered in the catalogue
  int catalogueNumber = 0;            // N of "nome" + N
  std::size_t topicCount = 0;
  std::vector<PublishedCode> codes;  // each code written, the volumes in order
};

// Reads the law, writes BASE.idx, .hdr, .dat and .prc into the folder and enters the code in
// "Codigos.ini" (an entry with the same base name is replaced in place, a new one appended;
// with volumes, BASE and every BASE-N entry give way to the new codes at the first one's place).
// All five are written under temporary names first and renamed only when all are ready, the
// catalogue last: on any error nothing in the folder changes.
PublishResult PublishLaw(const PublishRequest& request);

}  // namespace qv::datasets
