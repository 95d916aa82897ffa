// What every keth-mail command works with: the station, its settings, archive and outbox,
// and where it reports; and the exit statuses the commands end with.
#pragma once

#include <time.h>

#include <ostream>

#include "store/game_archive.h"
#include "store/mail_station.h"
#include "store/outbox.h"
#include "store/rejected.h"
#include "store/settings.h"

namespace keth::mail {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;       // a file, a transport or the game failed
inline constexpr int kExitRefused = 2;      // a bad command or value; nothing was changed
inline constexpr int kExitCheckFailed = 3;  // a received move failed the check; not played
inline constexpr int kExitUndelivered = 4;  // a reply waits in the outbox
inline constexpr int kExitBusy = 5;         // another keth-mail works on the station

struct MailContext {
  MailContext(Station& s, std::ostream& o, std::ostream& e)
      : station(s),
        settings(s.LoadSettings()),
        archive(s.paths().archive),
        outbox(s.paths().outbox),
        rejected(s.paths().rejected),
        out(o),
        err(e) {}

  Station& station;
  StationSettings settings;
  GameArchive archive;
  Outbox outbox;
  RejectedFolder rejected;
  timespec started{};  // when this run began (it holds the lock from then on)
  std::ostream& out;
  std::ostream& err;
};

}  // namespace keth::mail
