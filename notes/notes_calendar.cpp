/*
 * Turns milliseconds since 1970 into a UTC civil date and time and formats it two ways. Stamp and
 * FormatUtc both go through ToCivil, and SystemMillis reads the system clock.
 */
#include "notes_calendar.h"

#include <chrono>
#include <cstdio>

#include "notes_store.h"

namespace qv::notes {

CivilTime ToCivil(std::int64_t millis) {
  std::int64_t seconds = millis / 1000;
  // Division truncates toward zero, so negative times are floored by hand. -1 ms gives seconds -1,
  // then days -1 and rest 86399, which is 1969-12-31 23:59:59.
  if (millis % 1000 < 0) --seconds;
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Days are counted from 0000-03-01 in 400-year eras of 146097 days, with March as the first
  // month so the leap day falls at the year's end. For 0 ms: days 719468, era 4, doe 135080, yoe
  // 369, doy 306 and mp 10 give 1970-01-01.
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return CivilTime{
      static_cast<long long>(year),        static_cast<long long>(month),          static_cast<long long>(day),
      static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60)};
}

std::string Stamp(std::int64_t millis) {
  const CivilTime t = ToCivil(millis);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04lld%02lld%02lld-%02lld%02lld%02lld", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buffer;
}

std::int64_t SystemMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string FormatUtc(std::int64_t millis, bool withHour) {
  const CivilTime t = ToCivil(millis);
  char buffer[64];
  if (withHour) {
    std::snprintf(buffer, sizeof buffer, "%02lld/%02lld/%04lld %02lld:%02lld", t.day, t.month, t.year, t.hour,
                  t.minute);
  } else {
    std::snprintf(buffer, sizeof buffer, "%02lld/%02lld/%04lld", t.day, t.month, t.year);
  }
  return buffer;
}

}  // namespace qv::notes
