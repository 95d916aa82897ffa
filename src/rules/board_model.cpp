// The starting position, the half turn of the board between the players and the square
// names, which stay fixed to the board as player one sees it.
#include "rules/board_model.h"

#include "rules/rules.h"

namespace keth {

namespace {

constexpr const char* kColourRows[2] = {"WBWBWBWB", "BWBWBWBW"};
constexpr const char* kKingRows[2] = {"0N0N0N0N", "N0N0N0N0"};
constexpr const char* kPieceRows[9] = {"",         "W1W1W1W1", "1W1W1W1W", "W1W1W1W1", " W W W W",
                                       "W W W W ", "2W2W2W2W", "W2W2W2W2", "2W2W2W2W"};

// The grid turned by half a turn; rows of any length are read as 8 characters, a missing
// character as a blank, so the result always has rows of exactly 8.
Grid TurnedGrid(const Grid& grid) {
  Grid turned;
  for (int row = 1; row <= 8; ++row) {
    turned[row] = std::string(8, ' ');
    for (int column = 1; column <= 8; ++column) {
      Square(turned, row, column) = ReadSquare(grid, 9 - row, 9 - column);
    }
  }
  return turned;
}

}  // namespace

void InitBoard(BoardState& board) {
  for (int row = 1; row <= 8; ++row) {
    const int pattern = (row - 1) % 2;
    board.SquareColourGrid[row] = kColourRows[pattern];
    board.PieceGrid[row] = kPieceRows[row];
    board.KingGrid[row] = kKingRows[pattern];
  }
}

void TurnBoard(BoardState& board) {
  board.PieceGrid = TurnedGrid(board.PieceGrid);
  board.KingGrid = TurnedGrid(board.KingGrid);
}

char MoverMark(int currentPlayer) {
  return currentPlayer == 1 ? '2' : '1';
}

char SquareLetter(int column, int currentPlayer) {
  return static_cast<char>(currentPlayer == 1 ? 64 + column : 73 - column);
}

char SquareNumber(int row, int currentPlayer) {
  return static_cast<char>('0' + (currentPlayer == 1 ? 9 - row : row));
}

GridSquare TypedSquare(char letter, char digit, int currentPlayer) {
  const int number = digit - '0';
  if (currentPlayer == 1) return GridSquare{9 - number, letter - 64};
  return GridSquare{number, 73 - letter};
}

}  // namespace keth
