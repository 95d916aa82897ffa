// Entering one whole move with the blinking cursor or typed square names.
#pragma once

namespace keth {

struct Game;

// RedrawAfterMove 1: draw the finished move before the board is turned (play by mail).
void EnterMove(Game& game, const int& RedrawAfterMove);

}  // namespace keth
