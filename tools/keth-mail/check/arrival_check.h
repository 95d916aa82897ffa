// The check of a received message before the game is started with it: the message is the
// one sent (length and checksum), it names one game throughout, and its position follows
// by one legal move from the position this station sent (the move check of the rules).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "message/envelope.h"

namespace keth::mail {

struct ArrivalVerdict {
  std::vector<std::string> problems;  // what differs, one sentence each; none: it passes
  std::string noLegalMove;            // "no legal move: NAME can only resign", or ""
  bool passes() const { return problems.empty(); }
};

// `lastSent` is the game text this station last sent in the game, nothing when the
// message opens a game this station did not start; `localUser` sits at this station.
ArrivalVerdict CheckArrival(const std::optional<std::string>& lastSent,
                            const ParsedMessage& message, const std::string& localUser);

}  // namespace keth::mail
