// Painting the whole position from the grids (squares, labels as the player to move sees
// them, men and kings) and the white dot that marks the opponent's last move.
#include "board/board_drawing.h"

#include <string>

#include "game/game.h"
#include "machine/machine.h"
#include "rules/board_model.h"
#include "rules/rules.h"

namespace keth {

namespace {

constexpr int kLabelColour = 12;
constexpr int kLightSquare = 15;
constexpr int kDarkSquare = 8;
constexpr int kBlack = 0;

int CentreX(int column) {
  return 30 * column + 65;
}
int CentreY(int row) {
  return 29 * row + 30;
}

void DrawSquares(Game& game) {
  for (int column = 1; column <= 8; ++column) {
    for (int row = 1; row <= 8; ++row) {
      const bool light = ReadSquare(game.board.SquareColourGrid, row, column) == 'W';
      game.m.FillBox(30 * column + 51, 29 * row + 16, 30 * column + 78, 29 * row + 43,
                     light ? kLightSquare : kDarkSquare);
    }
  }
}

void DrawLabels(Game& game) {
  const int player = game.flow.CurrentPlayer;
  game.m.SetTextColour(kLabelColour);
  for (int row = 1; row <= 8; ++row) {
    game.m.MoveTextCursor(2 * row + 3, 42);
    game.m.PrintText(std::string(1, SquareNumber(row, player)), false);
  }
  game.m.MoveTextCursor(3, 12);
  game.m.PrintText(player == 1 ? "A   B   C   D  E   F   G   H" : "H   G   F   E  D   C   B   A",
                   false);
}

// A disc in the body colour with a black rim and inner ring; a king gets a small black
// circle at its centre and the ring between it and the inner ring in the darker colour.
void DrawPiece(Game& game, int row, int column, int body, bool king) {
  const int x = CentreX(column);
  const int y = CentreY(row);
  game.m.DrawCircle(x, y, 14, body);
  game.m.FloodFill(x, y, body, body);
  game.m.DrawCircle(x, y, 14, kBlack);
  game.m.DrawCircle(x, y, 11, kBlack);
  if (!king) return;
  game.m.DrawCircle(x, y, 7, kBlack);
  game.m.FloodFill(x - 10, y, body - 8, kBlack);
}

void DrawPieces(Game& game) {
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 8; ++column) {
      const char piece = ReadSquare(game.board.PieceGrid, row, column);
      if (!HoldsPiece(piece)) continue;
      DrawPiece(game, row, column, piece == '2' ? 12 : 14, IsKing(game.board, row, column));
    }
  }
}

}  // namespace

void DrawBoard(Game& game) {
  DrawSquares(game);
  DrawLabels(game);
  DrawPieces(game);
}

void MarkSquare(Game& game, int row, int column) {
  if (row < 1 || row > 8 || column < 1 || column > 8) return;
  const int x = CentreX(column);
  const int y = CentreY(row);
  game.m.DrawCircle(x, y, 5, 15);
  game.m.FloodFill(x, y, 15, 15);
}

}  // namespace keth
