// Counting both sides' pieces into the result code of a finished game by mail.
#pragma once

#include "game/board_state.h"

namespace keth {

// 0 no result, 1 player two ahead, 2 player one ahead, 999 drawn.
int CountPieces(const BoardState& board);

}  // namespace keth
