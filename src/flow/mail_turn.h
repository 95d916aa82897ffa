// The one turn of a run by mail: the choice by message status and the local user's move,
// and the result text of a received finished game.
#pragma once

#include <string>

#include "flow/step.h"

namespace keth {

struct Game;
struct PieceCounts;

Step MailDispatch(Game& game);
Step MailTurn(Game& game);

// The result shown for a received finished game: the text for the code of CountPieces,
// or, when both sides still have pieces, the resignation of the sender's seat (1 or 2;
// any other seat: a sender who is neither player).
std::string ReceivedResultText(int code, const PieceCounts& counts, int senderSeat);

}  // namespace keth
