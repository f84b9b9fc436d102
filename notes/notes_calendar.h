#pragma once

// Dates and times of the notes: the system's clock and the proleptic Gregorian calendar in UTC.
// FormatUtc, the one the reader and the export use, is declared in notes_store.h.

#include <cstdint>
#include <string>

namespace qv::notes {

struct CivilTime {
  long long year, month, day, hour, minute, second;
};

// Milliseconds since 1970 to a civil date and time in UTC.
CivilTime ToCivil(std::int64_t millis);

// "aaaammdd-hhmmss" in UTC, for file names.
std::string Stamp(std::int64_t millis);

std::int64_t SystemMillis();

}  // namespace qv::notes
