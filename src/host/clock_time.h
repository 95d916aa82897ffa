// Local dates and times for the hosts: the real local time (machine/real_clock.h), a fixed
// start time given as "YYYY-MM-DD HH:MM:SS", and a start time moved on by a number of seconds.
#pragma once

#include <optional>
#include <string>

#include "machine/host.h"
#include "machine/real_clock.h"

namespace keth {

// "YYYY-MM-DD HH:MM:SS" with a real date and a time of day; nothing otherwise.
std::optional<LocalTime> ParseClock(const std::string& text);

// `start` moved on by `seconds` (not negative), across midnight and month ends.
LocalTime AddSeconds(const LocalTime& start, double seconds);

}  // namespace keth
