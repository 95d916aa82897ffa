// The starting position, the half turn between the players and the square names that
// the players read and type (fixed to the board as player one sees it).
#pragma once

#include <string>

#include "game/board_state.h"

namespace keth {

void InitBoard(BoardState& board);
void TurnBoard(BoardState& board);

// The piece character of a player: "2" for player one, "1" for player two.
char MoverMark(int currentPlayer);

// The letter and number that name grid column `column` and grid row `row` for a player.
char SquareLetter(int column, int currentPlayer);
char SquareNumber(int row, int currentPlayer);

// The grid square a typed name (letter "A".."H", digit "1".."8") means for a player.
struct GridSquare {
  int row = 0;
  int column = 0;
  bool operator==(const GridSquare&) const = default;
};
GridSquare TypedSquare(char letter, char digit, int currentPlayer);

}  // namespace keth
