// Tests of the board picture: square colours, men and kings read back pixel by pixel,
// the labels read back from the text cells for both players, and the last-move dot.
#include "board/board_drawing.h"

#include <gtest/gtest.h>

#include "rules/board_model.h"
#include "support/case_name.h"
#include "support/screen_text.h"

namespace keth {
namespace {

using test::BoardGame;
using test::CellInk;
using test::kNoKings;
using test::MakePosition;
using test::ReadCells;

int CentreX(int column) {
  return 30 * column + 65;
}
int CentreY(int row) {
  return 29 * row + 30;
}

class DrawingTheBoard : public testing::Test {
 protected:
  int At(int x, int y) const { return t.machine.Pixel(x, y); }
  BoardGame t;
};

TEST_F(DrawingTheBoard, StartingPositionSquaresAndPieces) {
  DrawBoard(t.game);
  int lightRed = 0;
  int yellow = 0;
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 8; ++column) {
      SCOPED_TRACE(testing::Message() << row << "," << column);
      const int x = CentreX(column);
      const int y = CentreY(row);
      const bool dark = (row + column) % 2 == 1;
      // The corners of the square lie outside the disc of a piece.
      EXPECT_EQ(At(x - 14, y - 14), dark ? 8 : 15);
      EXPECT_EQ(At(x + 13, y + 13), dark ? 8 : 15);
      EXPECT_EQ(At(x - 15, y - 14), 0);  // the gap between squares is not painted
      EXPECT_EQ(At(x + 14, y + 14), 0);
      int expected = dark ? 8 : 15;
      if (dark && row <= 3) expected = 14;
      if (dark && row >= 6) expected = 12;
      EXPECT_EQ(At(x, y), expected);
      lightRed += At(x, y) == 12;
      yellow += At(x, y) == 14;
    }
  }
  EXPECT_EQ(lightRed, 12);
  EXPECT_EQ(yellow, 12);
}

struct PieceCase {
  const char* name;
  char piece;
  char king;
  int body;
  int ring;  // colour between the radius 7 and radius 11 circles
};

class PieceLook : public DrawingTheBoard, public testing::WithParamInterface<PieceCase> {};

TEST_P(PieceLook, BodyRimRingsAndKingRing) {
  const PieceCase& c = GetParam();
  t.game.board.PieceGrid = test::MakeGrid(kNoKings);
  t.game.board.KingGrid = test::MakeGrid(kNoKings);
  Square(t.game.board.PieceGrid, 5, 4) = c.piece;
  Square(t.game.board.KingGrid, 5, 4) = c.king;
  DrawBoard(t.game);
  const int x = CentreX(4);
  const int y = CentreY(5);
  const bool king = c.ring != c.body;
  EXPECT_EQ(At(x, y), c.body);
  EXPECT_EQ(At(x - 14, y), 0);  // rim
  EXPECT_EQ(At(x + 14, y), 0);
  EXPECT_EQ(At(x, y - 10), 0);
  EXPECT_EQ(At(x, y + 10), 0);
  EXPECT_EQ(At(x - 13, y), c.body);
  EXPECT_EQ(At(x - 12, y), c.body);
  EXPECT_EQ(At(x - 11, y), 0);  // inner ring
  EXPECT_EQ(At(x + 11, y), 0);
  EXPECT_EQ(At(x, y - 8), 0);
  EXPECT_EQ(At(x - 10, y), c.ring);
  EXPECT_EQ(At(x - 8, y), c.ring);
  EXPECT_EQ(At(x + 9, y), c.ring);
  EXPECT_EQ(At(x, y - 6), c.ring);
  EXPECT_EQ(At(x, y + 6), c.ring);
  EXPECT_EQ(At(x - 7, y), king ? 0 : c.body);  // the king's centre circle
  EXPECT_EQ(At(x, y - 5), king ? 0 : c.body);
  EXPECT_EQ(At(x - 4, y), c.body);
  // Outside the disc the dark square shows.
  EXPECT_EQ(At(x - 13, y - 12), 8);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, PieceLook,
    testing::Values(PieceCase{"PlayerOneMan", '2', ' ', 12, 12},
                    PieceCase{"PlayerOneManOldMark", '2', 'N', 12, 12},
                    PieceCase{"PlayerOneKing", '2', '2', 12, 4},
                    PieceCase{"PlayerTwoMan", '1', '0', 14, 14},
                    PieceCase{"PlayerTwoKing", '1', '1', 14, 6},
                    PieceCase{"PlayerOneUnderPlayerTwosMark", '2', '1', 12, 12},
                    PieceCase{"PlayerTwoUnderPlayerOnesMark", '1', '2', 14, 14}),
    [](const testing::TestParamInfo<PieceCase>& info) { return std::string(info.param.name); });

TEST_F(DrawingTheBoard, EmptyAndLightMarkedSquaresShowNoPiece) {
  t.game.board.PieceGrid = test::MakeGrid({"W.W.W.W.", "........", "........", "........",
                                           "........", "........", "........", "........"});
  t.game.board.KingGrid = test::MakeGrid(kNoKings);
  DrawBoard(t.game);
  for (int column = 1; column <= 8; ++column) {
    EXPECT_EQ(At(CentreX(column), CentreY(1)), column % 2 ? 15 : 8) << column;
    EXPECT_EQ(At(CentreX(column) - 14, CentreY(1)), column % 2 ? 15 : 8) << column;
  }
}

TEST_F(DrawingTheBoard, RedrawingReplacesThePreviousPosition) {
  DrawBoard(t.game);
  TurnBoard(t.game.board);
  Square(t.game.board.PieceGrid, 8, 1) = ' ';
  DrawBoard(t.game);
  EXPECT_EQ(At(CentreX(1), CentreY(8)), 8);
  EXPECT_EQ(At(CentreX(1) - 14, CentreY(8)), 8);
  EXPECT_EQ(At(CentreX(2), CentreY(1)), 12);
  EXPECT_EQ(At(CentreX(3), CentreY(8)), 14);
}

struct LabelCase {
  int player;
  const char* rowLabels;  // rows 1 to 8
  const char* header;
};

class Labels : public DrawingTheBoard, public testing::WithParamInterface<LabelCase> {};

TEST_P(Labels, ReadBackFromTheTextCells) {
  const LabelCase& c = GetParam();
  t.game.flow.CurrentPlayer = c.player;
  DrawBoard(t.game);
  const Page& page = t.machine.page(0);
  for (int row = 1; row <= 8; ++row) {
    EXPECT_EQ(ReadCells(page, 2 * row + 3, 42, 1), std::string(1, c.rowLabels[row - 1])) << row;
    EXPECT_EQ(CellInk(page, 2 * row + 3, 42), 12) << row;
    EXPECT_EQ(ReadCells(page, 2 * row + 4, 42, 1), " ") << row;
  }
  EXPECT_EQ(ReadCells(page, 3, 12, 28), c.header);
  EXPECT_EQ(ReadCells(page, 3, 11, 1), " ");
  EXPECT_EQ(CellInk(page, 3, 12), 12);
  EXPECT_EQ(CellInk(page, 3, 39), 12);
}

INSTANTIATE_TEST_SUITE_P(BothPlayers, Labels,
                         testing::Values(LabelCase{1, "87654321", "A   B   C   D  E   F   G   H"},
                                         LabelCase{2, "12345678", "H   G   F   E  D   C   B   A"}),
                         [](const auto& info) {
                           return "Player" + std::to_string(info.param.player);
                         });

TEST_F(DrawingTheBoard, MarkSquareDrawsAWhiteDot) {
  DrawBoard(t.game);
  MarkSquare(t.game, 6, 1);
  MarkSquare(t.game, 5, 2);
  const int x = CentreX(1);
  const int y = CentreY(6);
  EXPECT_EQ(At(x, y), 15);
  EXPECT_EQ(At(x - 5, y), 15);
  EXPECT_EQ(At(x + 5, y), 15);
  EXPECT_EQ(At(x, y - 4), 15);
  EXPECT_EQ(At(x - 3, y + 2), 15);
  EXPECT_EQ(At(x - 6, y), 12);  // the piece around the dot
  EXPECT_EQ(At(x, y - 5), 12);
  EXPECT_EQ(At(CentreX(2), CentreY(5)), 15);
  EXPECT_EQ(At(CentreX(2) - 6, CentreY(5)), 8);  // the empty square around it
}

TEST_F(DrawingTheBoard, MarkSquareOffTheBoardDrawsNothing) {
  DrawBoard(t.game);
  const Page before = t.machine.page(0);
  const int squares[][2] = {{0, 1}, {9, 1}, {1, 0}, {1, 9}, {0, 0}, {9, 9}, {-1, 4}, {4, 100}};
  for (const auto& s : squares) MarkSquare(t.game, s[0], s[1]);
  EXPECT_TRUE(t.machine.page(0) == before);
}

TEST_F(DrawingTheBoard, EmptyGridsDrawDarkSquaresWithoutPieces) {
  t.game.board = BoardState{};
  DrawBoard(t.game);
  EXPECT_EQ(At(CentreX(1), CentreY(1)), 8);
  EXPECT_EQ(At(CentreX(8), CentreY(8)), 8);
}

}  // namespace
}  // namespace keth
