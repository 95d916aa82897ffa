// What killed runs leave behind in the station: the temporary files of writes that never
// reached their rename. The next run that holds the station's lock removes those older
// than itself, since no other run can be writing them then.
#pragma once

#include <ctime>
#include <string>

#include "store/mail_station.h"

namespace keth::mail {

// Whether `name` is that of a temporary file keth-mail writes beside a station file
// (".NAME.tmp-XXXXXX").
bool IsStationTemporary(const std::string& name);

// Removes the temporary files keth-mail leaves in the station's folders (KETH, KETH/MAIL
// and those inside it) that were last changed before `before`; returns how many.
int RemoveStationLeftovers(const StationPaths& paths, std::time_t before);

}  // namespace keth::mail
