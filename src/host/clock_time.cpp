// Calendar arithmetic for the hosts' clocks.
#include "host/clock_time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace keth {

namespace {

using Days = std::chrono::sys_days;

Days DayOf(const LocalTime& t) {
  return Days(std::chrono::year(t.year) / std::chrono::month(static_cast<unsigned>(t.month)) /
              std::chrono::day(static_cast<unsigned>(t.day)));
}

bool TwoDigits(const std::string& text, std::size_t at, int& value) {
  if (at + 2 > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + 2; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<LocalTime> ParseClock(const std::string& text) {
  // YYYY-MM-DD HH:MM:SS
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  int century = 0, years = 0;
  LocalTime t;
  if (!TwoDigits(text, 0, century) || !TwoDigits(text, 2, years) || !TwoDigits(text, 5, t.month) ||
      !TwoDigits(text, 8, t.day) || !TwoDigits(text, 11, t.hour) ||
      !TwoDigits(text, 14, t.minute) || !TwoDigits(text, 17, t.second)) {
    return std::nullopt;
  }
  t.year = century * 100 + years;
  const std::chrono::year_month_day date{std::chrono::year(t.year) /
                                         std::chrono::month(static_cast<unsigned>(t.month)) /
                                         std::chrono::day(static_cast<unsigned>(t.day))};
  if (!date.ok() || t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
  return t;
}

LocalTime AddSeconds(const LocalTime& start, double seconds) {
  const double total = start.hour * 3600.0 + start.minute * 60.0 + start.second + start.fraction +
                       std::max(seconds, 0.0);
  const double whole = std::floor(total);
  const long long wholeSeconds = static_cast<long long>(whole);
  const long long days = wholeSeconds / 86400;
  const long long inDay = wholeSeconds % 86400;
  const std::chrono::year_month_day date{DayOf(start) + std::chrono::days(days)};
  LocalTime t;
  t.year = static_cast<int>(date.year());
  t.month = static_cast<int>(static_cast<unsigned>(date.month()));
  t.day = static_cast<int>(static_cast<unsigned>(date.day()));
  t.hour = static_cast<int>(inDay / 3600);
  t.minute = static_cast<int>(inDay / 60 % 60);
  t.second = static_cast<int>(inDay % 60);
  t.fraction = total - whole;
  return t;
}

}  // namespace keth
