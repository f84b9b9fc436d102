#pragma once

#include <string>
#include <string_view>

namespace qv::test {

// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes away. Path() ends in '/'.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }

  // Writes bytes exactly (creating parent folders) and returns the full path.
  std::string Write(std::string_view relative, std::string_view bytes) const;
  std::string Read(std::string_view relative) const;
  bool Exists(std::string_view relative) const;

 private:
  std::string path_;
};

}  // namespace qv::test
