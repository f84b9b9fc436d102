/*
 * Maps an official page address onto a mirror root by keeping its path and query, and gives the
 * user agent sent with each fetch.
 */
#include "page_fetch.h"

#include <cctype>

namespace qv::datasets {

namespace {

// Where the path of an "scheme://authority/path" address starts; npos when it has no scheme.
std::size_t PathStart(std::string_view address) {
  const std::size_t mark = address.find("://");
  // An empty scheme, or one with any byte but letters, digits, '+', '-' and '.', counts as no
  // scheme.
  if (mark == std::string_view::npos || mark == 0) return std::string_view::npos;
  for (std::size_t i = 0; i < mark; ++i) {
    const unsigned char c = static_cast<unsigned char>(address[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::string_view::npos;
  }
  // With no '/', '?' or '#' after the authority, the path is empty.
  const std::size_t end = address.find_first_of("/?#", mark + 3);
  return end == std::string_view::npos ? address.size() : end;
}

}  // namespace

std::string MirrorAddress(std::string_view officialAddress, std::string_view mirrorRoot) {
  const std::size_t path = PathStart(officialAddress);
  if (mirrorRoot.empty() || path == std::string_view::npos) return std::string(officialAddress);
  while (!mirrorRoot.empty() && mirrorRoot.back() == '/') mirrorRoot.remove_suffix(1);
  std::string mapped(mirrorRoot);
  std::string_view rest = officialAddress.substr(path);
  if (rest.empty() || rest.front() != '/') mapped += '/';
  mapped += rest;
  return mapped;
}

std::string DefaultUserAgent() { return "Quorvela/" QV_VERSION; }

}  // namespace qv::datasets
