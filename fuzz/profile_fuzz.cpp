// INI files of any content: lookups never fail, and a value written is read back by a fresh
// reader whatever the file held before.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "profile.h"

namespace {

std::string& TempPathStorage() {
  static std::string path;
  return path;
}

void RemoveTempFile() { ::unlink(TempPathStorage().c_str()); }

// Creates one temporary file on the first call, closes the descriptor at once since only the path
// is reused, and removes the file at exit; each run overwrites it.
const std::string& TempPath() {
  std::string& path = TempPathStorage();
  if (path.empty()) {
    std::string pattern = "/tmp/qv-profile-fuzz-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) std::abort();
    ::close(fd);
    path = pattern;
    std::atexit(RemoveTempFile);
  }
  return path;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string& path = TempPath();
  WriteFile(path, bytes);

  {
    const qv::platform::IniFile ini(path);
    // Keys shaped like index and catalogue entries, plus the empty key. Whatever the file held,
    // each value read must stay under 2048 bytes.
    for (const char* key : {"1", "1-1", "nome1", "arquivo1", ""}) {
      if (ini.ReadString("indice", key).size() > 2047) std::abort();
      if (ini.ReadString("codigos", key).size() > 2047) std::abort();
    }
  }

  qv::platform::IniFile writer(path);
  // The other section is read before the writes, so the last check can show the writes left it
  // alone.
  const std::string before = writer.ReadString("outra", "k");
  if (!writer.WriteString("indice", "7", "3-2-1") || !writer.WriteString("indice", "70000", "9")) std::abort();
  const qv::platform::IniFile reader(path);
  // The section is asked for in upper case, so section names must match without regard to case. A
  // fresh reader shows the writes reached the file.
  if (reader.ReadString("INDICE", "7") != "3-2-1" || reader.ReadString("indice", "70000") != "9") std::abort();
  if (reader.ReadString("outra", "k") != before) std::abort();
  return 0;
}
