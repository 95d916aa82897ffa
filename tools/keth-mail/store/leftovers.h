// What killed runs leave behind in the station: the temporary files of writes that never
// reached their rename. The next run that holds the station's lock removes those older
// than itself, since no other run can be writing them then.
#pragma once

#include <time.h>

#include <string>

#include "store/mail_station.h"

namespace keth::mail {

// Whether `name` is that of a temporary file keth-mail writes beside a station file
// (".NAME.tmp-XXXXXX").
bool IsStationTemporary(const std::string& name);

// The time now, to the nanosecond, as file times are kept.
timespec PreciseNow();

// Whether a file last changed at `changed` is older than `before`.
bool OlderThan(const timespec& changed, const timespec& before);

// Removes the temporary files keth-mail leaves in the station's folders (KETH, KETH/MAIL
// and those inside it) that were last changed before `before`; returns how many.
int RemoveStationLeftovers(const StationPaths& paths, const timespec& before);

}  // namespace keth::mail
