// Two players at one keyboard: names, turns, the end of a game and another game.
#pragma once

#include "flow/step.h"

namespace keth {

struct Game;

Step EnterPlayerNames(Game& game);
Step BeginLocalGame(Game& game);
Step LocalTurn(Game& game);
Step LocalGameOver(Game& game);

struct PieceCounts {
  int twos = 0;  // player one's pieces
  int ones = 0;  // player two's pieces
};
PieceCounts CountOnBoard(const Game& game);

}  // namespace keth
