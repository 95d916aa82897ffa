// Drawing a position in text with the game's own square names and half turn.
#include "message/text_board.h"

#include "rules/board_model.h"
#include "rules/rules.h"

namespace keth::mail {

namespace {

// Draws a position as lines of text. TextBoard copies the two grids into a board, gives it a half
// turn when the holding seat and the viewing seat differ, then walks rows 1 to 8 through
// PieceLetter, between two equal column lines. The turn comes before any square is read, so the
// pieces and the edge labels both follow the viewer's side.
char PieceLetter(const BoardState& board, int row, int column) {
  const char piece = ReadSquare(board.PieceGrid, row, column);
  // Row 1, column 2 sums to 3 and gets a dot; row 1, column 1 sums to 2 and stays blank.
  if (!HoldsPiece(piece)) return (row + column) % 2 == 1 ? '.' : ' ';
  const bool king = IsKing(board, row, column);
  // The legend gives x to names[1], so the digit in the grid is not the seat number.
  if (piece == '2') return king ? 'X' : 'x';
  return king ? 'O' : 'o';
}

std::string ColumnLine(int viewer) {
  std::string line = "    ";
  for (int column = 1; column <= 8; ++column) {
    line += SquareLetter(column, viewer);
    line += column < 8 ? " " : "";
  }
  return line;
}

std::string Owner(const std::array<std::string, 3>& names, int seat) {
  const std::string& name = names[seat];
  return name.empty() ? std::string(seat == 1 ? "player one" : "player two") : name;
}

}  // namespace

std::vector<std::string> TextBoard(const Grid& pieces, const Grid& kings, int heldFor, int viewer,
                                   const std::array<std::string, 3>& names) {
  BoardState board;
  board.PieceGrid = pieces;
  board.KingGrid = kings;
  const int side = viewer == 2 ? 2 : 1;
  // Any seat other than 2 counts as 1 on both sides of this test: 1 held and 2 viewing turns the
  // board, 0 held and 1 viewing does not.
  if ((heldFor == 2 ? 2 : 1) != side) TurnBoard(board);
  std::vector<std::string> lines = {ColumnLine(side)};
  for (int row = 1; row <= 8; ++row) {
    const char number = SquareNumber(row, side);
    // One blank, the number and two blanks make four characters, the width of the indent in
    // ColumnLine, so letters stand above their squares.
    std::string line = " " + std::string(1, number) + "  ";
    for (int column = 1; column <= 8; ++column) {
      line += PieceLetter(board, row, column);
      line += column < 8 ? " " : "";
    }
    lines.push_back(line + "  " + std::string(1, number));
  }
  lines.push_back(ColumnLine(side));
  lines.push_back("");
  lines.push_back("x, X: " + Owner(names, 1) + "'s men and kings");
  lines.push_back("o, O: " + Owner(names, 2) + "'s men and kings");
  return lines;
}

}  // namespace keth::mail
