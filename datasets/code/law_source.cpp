/*
 * Writes, reads and checks the ".fonte" record of where a code comes from, and provides helpers
 * for its fields. LawSourceText turns a LawSource into INI text: each value is forced onto one
 * line, converted to Windows-1252 and quoted. ReadLawSource reads the record back, converting the
 * address and name to UTF-8, and rejects a record without an http or https address or without a
 * valid day. PageHash produces the format of resumo and Today that of dia, NameWithDay sets the
 * day inside a name, and AddressFileStem takes the page's file name from its address.
 */
#include "law_source.h"

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "ansi.h"
#include "files.h"
#include "profile.h"

namespace qv::datasets {

namespace {

constexpr std::string_view kSection = "fonte";

// A value is one line: a server's header could carry anything.
std::string OneLine(std::string_view value) {
  std::string line;
  // A CR or LF would end the INI value and make the rest read as a line of its own; each such
  // byte, and NUL, becomes a space.
  for (const char c : value) line += (c == '\r' || c == '\n' || c == '\0') ? ' ' : c;
  return line;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string LawSourceText(const LawSource& source) {
  std::string text = "; De onde vem este código: a página oficial e o dia em que o texto a igualava.\r\n";
  text += "[fonte]\r\n";
  // The keys are written in this order, each as key=value followed by CR LF. A key is written even
  // when its field is empty.
  const std::pair<const char*, const std::string*> keys[] = {
      {"endereco", &source.address},        {"dia", &source.day},
      {"nome", &source.nameUtf8},           {"etag", &source.etag},
      {"modificado", &source.lastModified}, {"resumo", &source.pageHash}};
  for (const auto& [key, value] : keys) {
    text += key;
    text += '=';
    // The line is flattened while still UTF-8, then converted with losses to Windows-1252, then
    // quoted.
    text += platform::QuotedIniValue(platform::Utf8To1252Lossy(OneLine(*value)));
    text += "\r\n";
  }
  return text;
}

bool IsRecordDay(std::string_view day) {
  if (day.size() != 10 || day[2] != '/' || day[5] != '/') return false;
  // These are the digit positions of DD/MM/AAAA, skipping the two slashes.
  for (const std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u}) {
    if (!IsDigit(day[i])) return false;
  }
  const int d = (day[0] - '0') * 10 + (day[1] - '0');
  const int m = (day[3] - '0') * 10 + (day[4] - '0');
  // Day and month are checked only against 1..31 and 1..12, each on its own, and the year is any
  // four digits.
  return d >= 1 && d <= 31 && m >= 1 && m <= 12;
}

std::optional<LawSource> ReadLawSource(const std::string& path, std::string* problem) {
  const auto fail = [&](std::string why) -> std::optional<LawSource> {
    if (problem) *problem = std::move(why);
    return std::nullopt;
  };
  platform::FileStatus status = platform::FileStatus::kOk;
  // The file is first read only to learn whether it can be read within kMaxTextFileBytes. On
  // failure, the status gives the reason text, and the values are then read through IniFile.
  if (!platform::ReadFileText(path, platform::kMaxTextFileBytes, &status))
    return fail(platform::FileStatusText(status));
  const platform::IniFile ini(path);
  LawSource source;
  // Only the address and name are converted to UTF-8. The day, etag, Last-Modified and hash keep
  // their bytes as stored.
  source.address = platform::Utf8From1252(ini.ReadString(kSection, "endereco"));
  source.day = ini.ReadString(kSection, "dia");
  source.nameUtf8 = platform::Utf8From1252(ini.ReadString(kSection, "nome"));
  source.etag = ini.ReadString(kSection, "etag");
  source.lastModified = ini.ReadString(kSection, "modificado");
  source.pageHash = ini.ReadString(kSection, "resumo");
  // The checks run after every field is read, and the first failing check sets `problem`.
  if (source.address.empty()) return fail("não tem endereco= na seção [fonte]");
  if (!source.address.starts_with("http://") && !source.address.starts_with("https://")) {
    return fail("o endereço não começa com http:// nem https://");
  }
  if (!IsRecordDay(source.day)) return fail("o dia «" + platform::Utf8From1252(source.day) + "» não é DD/MM/AAAA");
  return source;
}

std::string PageHash(std::string_view bytes) {
  // This is 64-bit FNV-1a: each byte is XORed into the hash, which is then multiplied by the
  // prime, wrapping modulo 2^64.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "fnv1a64:";
  // The hex is written most significant nibble first, from shift 60 down to 0, giving 16 digits.
  for (int shift = 60; shift >= 0; shift -= 4) text += kHex[(hash >> shift) & 15];
  return text;
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[40];
  // tm_mon counts from 0 and tm_year from 1900, so both are adjusted to the calendar's month and
  // year.
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  return text;
}

std::string NameWithDay(std::string_view nameUtf8, std::string_view day) {
  constexpr std::string_view kMark = "texto de ";
  // The last "texto de" is used, and only when the 10 bytes after it form a record day. For
  // example, "Código Penal — texto de 01/02/2020" with day "05/06/2024" becomes "... texto de
  // 05/06/2024". When fewer than 10 bytes follow, the size check fails and the suffix is appended
  // instead.
  const std::size_t at = nameUtf8.rfind(kMark);
  if (at != std::string_view::npos && IsRecordDay(nameUtf8.substr(at + kMark.size(), 10))) {
    std::string name(nameUtf8);
    name.replace(at + kMark.size(), 10, day);
    return name;
  }
  return std::string(nameUtf8) + " \u2014 texto de " + std::string(day);
}

std::string AddressFileStem(std::string_view address) {
  const std::size_t end = address.find_first_of("?#");
  if (end != std::string_view::npos) address = address.substr(0, end);
  const std::size_t scheme = address.find("://");
  if (scheme != std::string_view::npos) address = address.substr(scheme + 3);
  const std::size_t slash = address.rfind('/');
  if (slash == std::string_view::npos) return {};
  std::string_view name = address.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(name);
}

}  // namespace qv::datasets
