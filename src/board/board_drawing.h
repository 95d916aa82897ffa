// Painting the position (squares, labels, men and kings) and the last-move dot.
#pragma once

namespace keth {

struct Game;

void DrawBoard(Game& game);
void MarkSquare(Game& game, int row, int column);  // nothing outside 1..8

}  // namespace keth
