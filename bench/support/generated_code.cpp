/*
 * Builds a throwaway code on disk for the benchmarks. The constructor makes a fresh temporary
 * folder, picks the smallest fan-out whose tree holds the requested topics, and collects the keys
 * in pre-order with Walk. It then writes the catalogue and the four code files, with text drawn by
 * Prose from a fixed word list. The keys and the index size stay on the object for the benchmarks
 * to read, and the destructor deletes the folder.
 */
#include "generated_code.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace qv::bench {

namespace {

// Windows-1252 words, accented letters included.
const char* const kWords[] = {"condom\xednio",
                              "s\xedndico",
                              "assembleia",
                              "unidade",
                              "conserva\xe7\xe3o",
                              "prazo",
                              "multa",
                              "vizinhan\xe7"
                              "a",
                              "\xe1rea",
                              "comum",
                              "regimento",
                              "morador",
                              "obriga\xe7\xe3o",
                              "direito",
                              "dever",
                              "vota\xe7\xe3o",
                              "or\xe7"
                              "amento",
                              "garagem",
                              "sil\xeancio",
                              "piscina"};

// Each step advances the seed with a linear congruential formula and picks a word from its upper
// bits. Words are joined by single spaces until `length` is reached, so the text may overrun by
// one word and a space. A length of 0 gives an empty string, and the same seed always gives the
// same text.
std::string Prose(unsigned seed, std::size_t length) {
  std::string text;
  while (text.size() < length) {
    seed = seed * 1103515245u + 12345u;
    if (!text.empty()) text += ' ';
    text += kWords[(seed >> 16) % std::size(kWords)];
  }
  return text;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so both an open error and a write
  // error end here.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Pre-order walk of a tree with `fanOut` children per topic down to `depth`, stopping after
// `limit` topics.
void Walk(const std::string& prefix, int level, int depth, int fanOut, std::size_t limit,
          std::vector<std::string>& keys) {
  // The limit test stops the siblings and, through the recursion, every deeper level. With fanOut
  // 2 and depth 2 the keys are 1, 1-1, 1-2, 2, 2-1, 2-2.
  for (int n = 1; n <= fanOut && keys.size() < limit; ++n) {
    const std::string key = prefix.empty() ? std::to_string(n) : prefix + "-" + std::to_string(n);
    keys.push_back(key);
    if (level < depth) Walk(key, level + 1, depth, fanOut, limit, keys);
  }
}

}  // namespace

GeneratedCode::GeneratedCode(const GeneratedCodeShape& shape) {
  std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` then names the folder it created.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  appDir_ = pattern + "/";
  const std::filesystem::path folder = appDir_ + "dados";
  std::filesystem::create_directories(folder);

  // The smallest fan-out whose full tree holds enough topics.
  const std::size_t topics = static_cast<std::size_t>(shape.topics);
  int fanOut = 1;
  for (;; ++fanOut) {
    std::size_t total = 0;
    std::size_t levelSize = 1;
    // The total is fanOut + fanOut² + … + fanOut^depth. For 20,000 topics at depth 4, a fan-out of
    // 11 gives 16,104, which is too few, and 12 gives 22,620, which is enough.
    for (int level = 1; level <= shape.depth; ++level) total += (levelSize *= static_cast<std::size_t>(fanOut));
    // Without the depth test the total would stay 0 and the loop would never end.
    if (total >= topics || shape.depth <= 0) break;
  }
  Walk("", 1, shape.depth, fanOut, topics, keys_);

  // Integer division, so the files come out slightly under the requested sizes. The empty test
  // avoids dividing by zero.
  const std::size_t bodyBytes = keys_.empty() ? 0 : shape.dataBytes / keys_.size();
  const std::size_t searchLineBytes = keys_.empty() ? 0 : shape.searchBytes / keys_.size();
  std::string index = "[indice]\r\n";
  std::string data;
  std::string search;
  // The seed is bumped before every title, body and search line, so each gets different text while
  // the whole output stays the same from run to run.
  unsigned seed = 1;
  for (const std::string& key : keys_) {
    index +=
        key + "=T\xf3pico " + key + " " + Prose(++seed, shape.titleBytes > 12 ? shape.titleBytes - 12 : 1) + "\r\n";
    data += "[" + key + "\r\n\\pard{\\b " + key + "} " + Prose(++seed, bodyBytes) + "\\par\r\n";
    search += "[" + key + "\r\n" + Prose(++seed, searchLineBytes) + "\r\n";
  }
  indexBytes_ = index.size();
  WriteFile(folder / "Codigos.ini",
            "[codigos]\r\nnome1=C\xf3"
            "digo gerado\r\narquivo1=" +
                BaseName() + "\r\n");
  WriteFile(folder / (BaseName() + ".idx"), index);
  WriteFile(folder / (BaseName() + ".hdr"),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
            "{\\colortbl ;\\red0\\green0\\blue0;}\r\n\\pard\\f0\\fs20\r\n");
  WriteFile(folder / (BaseName() + ".dat"), data);
  WriteFile(folder / (BaseName() + ".prc"), search);
}

GeneratedCode::~GeneratedCode() {
  // The error_code overload keeps the destructor from throwing when the removal fails.
  std::error_code ec;
  std::filesystem::remove_all(appDir_, ec);
}

}  // namespace qv::bench
