// Reading the real local time from the system clock.
#include "machine/real_clock.h"

#include <chrono>
#include <ctime>

namespace keth {

LocalTime RealLocalTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
  double fraction = std::chrono::duration<double>(sinceSecond).count();
  if (fraction < 0.0 || fraction >= 1.0) fraction = 0.0;
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                   parts.tm_min,         parts.tm_sec,     fraction};
}

}  // namespace keth
