// The real local time as the hosts' and tools' clocks give it: the date, the time of day
// and the fraction of the second.
#pragma once

#include "machine/host.h"

namespace keth {

// The real local time, with the fraction of the second.
LocalTime RealLocalTime();

}  // namespace keth
