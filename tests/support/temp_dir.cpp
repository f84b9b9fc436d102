/*
 * Gives each test a private folder under the system temporary folder and removes it, with
 * everything in it, when the object is destroyed. The folder is kept as a UTF-8 string ending in
 * '/', and each use turns it into a filesystem path through char8_t, so non-ASCII names survive on
 * every system. Write, Read and Exists all take paths relative to that folder and join them to it
 * the same way.
 */
#include "temp_dir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace qv::test {

namespace fs = std::filesystem;

namespace {

// Paths are UTF-8 in the program on every system.
fs::path FsPath(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// The inverse of FsPath: the path's UTF-8 form copied byte for byte into a std::string.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

TempDir::TempDir() {
  const fs::path base = fs::temp_directory_path();
  std::random_device random;
  // Up to 16 random names are tried; the loop stops at the first folder actually created, and 16
  // names all taken throws.
  for (int attempt = 0; attempt < 16 && path_.empty(); ++attempt) {
    const fs::path candidate = base / ("qv-test-" + std::to_string(random()) + std::to_string(random()));
    // create_directory is false when the name is taken.
    if (fs::create_directory(candidate)) path_ = Utf8(candidate) + "/";
  }
  if (path_.empty()) throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  // The error_code overloads keep the destructor from throwing; any failure leaves the folder
  // behind rather than ending the program.
  std::error_code ec;
  // Tests may take permissions away to provoke failures; give them back first.
  for (auto it = fs::recursive_directory_iterator(FsPath(path_), ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  // The iterator does not yield its starting folder, so the root's owner permissions are added
  // back separately before removal.
  fs::permissions(FsPath(path_), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(FsPath(path_), ec);
}

std::string TempDir::Write(std::string_view relative, std::string_view bytes) const {
  const fs::path full = FsPath(path_) / FsPath(relative);
  // This create_directories takes no error_code, so a failure throws.
  fs::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + Utf8(full));
  // The returned path joins path_ and relative as given, without normalising separators or dots.
  return path_ + std::string(relative);
}

std::string TempDir::Read(std::string_view relative) const {
  std::ifstream in(FsPath(path_) / FsPath(relative), std::ios::binary);
  // A missing file gives an empty string, because a stream that failed to open yields no
  // characters.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TempDir::Exists(std::string_view relative) const { return fs::exists(FsPath(path_) / FsPath(relative)); }

}  // namespace qv::test
