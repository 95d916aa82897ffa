// Words for a received position that no legal move gives: what differs from the position
// sent, said in the game's terms (players' names, square names as the game shows them).
#pragma once

#include <string>
#include <vector>

#include "game/board_state.h"

namespace keth::mail {

struct Situation {
  BoardState sent;      // the position sent, from the mover's side, as a message carries it
  BoardState received;  // the position received, turned to the mover's side the same way
  int mover = 0;        // seat of the player who was to move
  std::string moverName, otherName;
  bool endsGame = false;  // the message ends the game ("R"): a part of a sequence is allowed
};

// What is wrong, the most telling first; never empty.
std::vector<std::string> DiagnosePosition(const Situation& situation);

}  // namespace keth::mail
