#pragma once

#include <cstdint>
#include <random>
#include <string_view>

namespace qv::datasets {

// Polynomial hashes of key text modulo two primes, with bases drawn at run time so that no
// data file can be made to collide on purpose. Keys are looked up by the hash of each prefix
// of a text as it grows, in constant time per character.
class KeyHash {
 public:
  struct State {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
  };
  KeyHash() {
    std::random_device device;
    baseA_ = 1000 + device() % (kModA - 2000);
    baseB_ = 1000 + device() % (kModB - 2000);
  }
  State Next(State s, char c) const {
    const std::uint64_t byte = static_cast<unsigned char>(c) + 1u;
    return {(s.a * baseA_ + byte) % kModA, (s.b * baseB_ + byte) % kModB};
  }
  static std::uint64_t Key(State s) { return (s.a << 32) | s.b; }
  std::uint64_t Of(std::string_view text) const {
    State s;
    for (const char c : text) s = Next(s, c);
    return Key(s);
  }

 private:
  static constexpr std::uint64_t kModA = 2147483647;  // 2^31 - 1
  static constexpr std::uint64_t kModB = 2147483629;  // 2^31 - 19
  std::uint64_t baseA_ = 0;
  std::uint64_t baseB_ = 0;
};

}  // namespace qv::datasets
