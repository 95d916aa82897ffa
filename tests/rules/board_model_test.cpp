// Tests of the starting position, the half turn of the board and the square names.
#include "rules/board_model.h"

#include <gtest/gtest.h>

#include "support/screen_text.h"

namespace keth {
namespace {

using test::MakeGrid;

TEST(InitBoard, WritesTheStartingPositionOverAnyPosition) {
  BoardState board;
  // Filled with another position first, so that a square InitBoard failed to write would show.
  board.PieceGrid = MakeGrid({"22222222", "........", "........", "........", "........",
                              "........", "........", "11111111"});
  InitBoard(board);
  const std::array<const char*, 8> colours = {"WBWBWBWB", "BWBWBWBW", "WBWBWBWB", "BWBWBWBW",
                                              "WBWBWBWB", "BWBWBWBW", "WBWBWBWB", "BWBWBWBW"};
  // Light squares hold 'W' in the piece grid as well, while empty dark squares are blank. Player
  // one's men are '2' and start in rows 6 to 8; the '1' men start in rows 1 to 3.
  const std::array<const char*, 8> pieces = {"W1W1W1W1", "1W1W1W1W", "W1W1W1W1", " W W W W",
                                             "W W W W ", "2W2W2W2W", "W2W2W2W2", "2W2W2W2W"};
  // In the king grid 'N' stands on the dark squares and '0' on the light ones.
  const std::array<const char*, 8> kings = {"0N0N0N0N", "N0N0N0N0", "0N0N0N0N", "N0N0N0N0",
                                            "0N0N0N0N", "N0N0N0N0", "0N0N0N0N", "N0N0N0N0"};
  for (int row = 1; row <= 8; ++row) {
    SCOPED_TRACE(row);
    // The grids count rows from 1 and the expected arrays from 0, hence the row - 1.
    EXPECT_EQ(board.SquareColourGrid[row], colours[row - 1]);
    EXPECT_EQ(board.PieceGrid[row], pieces[row - 1]);
    EXPECT_EQ(board.KingGrid[row], kings[row - 1]);
  }
}

TEST(InitBoard, DarkSquaresAreThoseWithOddRowPlusColumn) {
  BoardState board;
  InitBoard(board);
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 8; ++column) {
      // The corner (1, 1) has the sum 2 and is light; (8, 1) has the sum 9 and is dark, so it can
      // hold a man.
      EXPECT_EQ(Square(board.SquareColourGrid, row, column), (row + column) % 2 ? 'B' : 'W')
          << row << "," << column;
    }
  }
  EXPECT_EQ(Square(board.PieceGrid, 8, 1), '2');
}

TEST(TurnBoard, TwiceGivesBackTheGrids) {
  BoardState board;
  InitBoard(board);
  // An uneven position, because one that looks the same after a half turn could not show whether
  // anything moved.
  board.PieceGrid = MakeGrid({".1.....2", "W.W.1...", "..2....1", "1.......", ".......2",
                              "2.W.....", "......1.", ".2.....1"});
  board.KingGrid = MakeGrid({"0N.N0N2N", "N0N01...", "........", "N0N0N0N0", "1N0N0N0N", "N0N0N0N0",
                             "0N0N0N0N", "N0N02N0N"});
  const BoardState before = board;
  TurnBoard(board);
  // Without this check a TurnBoard that did nothing would pass the comparison after the second
  // turn.
  EXPECT_NE(board.PieceGrid, before.PieceGrid);
  TurnBoard(board);
  EXPECT_EQ(board.PieceGrid, before.PieceGrid);
  EXPECT_EQ(board.KingGrid, before.KingGrid);
  EXPECT_EQ(board.SquareColourGrid, before.SquareColourGrid);
}

TEST(TurnBoard, OnceTurnsTheStartingPositionForPlayerTwo) {
  BoardState board;
  InitBoard(board);
  TurnBoard(board);
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 8; ++column) {
      // A half turn takes (r, c) to (9 - r, 9 - c). The sum becomes 18 - (r + c), which stays odd
      // or even as before, so dark squares land on dark squares and only the men change ends.
      const bool dark = (row + column) % 2 == 1;
      char expected = dark ? ' ' : 'W';
      if (dark && row <= 3) expected = '2';
      if (dark && row >= 6) expected = '1';
      EXPECT_EQ(Square(board.PieceGrid, row, column), expected) << row << "," << column;
      EXPECT_EQ(Square(board.KingGrid, row, column), dark ? 'N' : '0') << row << "," << column;
    }
  }
  // This is the man that stood on (8, 1).
  EXPECT_EQ(Square(board.PieceGrid, 1, 8), '2');
  EXPECT_EQ(Square(board.PieceGrid, 8, 1), '1');
  EXPECT_EQ(board.SquareColourGrid[1], "WBWBWBWB");
}

TEST(TurnBoard, ShortRowsComeBackAsEightCharacters) {
  BoardState board;  // rows never filled
  // Only columns 1 and 2 of row 2 are filled. The turn takes them to (7, 8) and (7, 7), and the
  // missing column 3 must arrive at (7, 6) as a blank.
  board.PieceGrid[2] = "12";
  TurnBoard(board);
  for (int row = 1; row <= 8; ++row) {
    EXPECT_EQ(board.PieceGrid[row].size(), 8u);
    EXPECT_EQ(board.KingGrid[row].size(), 8u);
  }
  EXPECT_EQ(Square(board.PieceGrid, 7, 8), '1');
  EXPECT_EQ(Square(board.PieceGrid, 7, 7), '2');
  EXPECT_EQ(Square(board.PieceGrid, 7, 6), ' ');
}

// The mark on the pieces is the opposite digit to the player's number, which is easy to mix up
// when comparing grid squares with the player to move.
TEST(MoverMark, PlayerOneMovesTwoPlayerTwoMovesOne) {
  EXPECT_EQ(MoverMark(1), '2');
  EXPECT_EQ(MoverMark(2), '1');
}

// Row and column are those of the grid as the given player sees it, so one name belongs to
// different grid squares for the two players.
struct NameCase {
  int player;
  int row;
  int column;
  const char* name;
};

class SquareNames : public testing::TestWithParam<NameCase> {};

TEST_P(SquareNames, NameAndTypedSquareAgree) {
  const NameCase& c = GetParam();
  EXPECT_EQ(SquareLetter(c.column, c.player), c.name[0]);
  EXPECT_EQ(SquareNumber(c.row, c.player), c.name[1]);
  // Checks the opposite direction too: typing the name must lead back to the same row and column.
  const GridSquare typed = TypedSquare(c.name[0], c.name[1], c.player);
  EXPECT_EQ(typed.row, c.row);
  EXPECT_EQ(typed.column, c.column);
}

// For player one letters follow the columns and numbers count up from row 8, so (6, 3) is C3. For
// player two both run the other way: (3, 6) gives the letter of 9 - 6 = 3 and the number 3, again
// C3.
INSTANTIATE_TEST_SUITE_P(
    BothPlayers, SquareNames,
    testing::Values(NameCase{1, 8, 1, "A1"}, NameCase{1, 1, 1, "A8"}, NameCase{1, 1, 8, "H8"},
                    NameCase{1, 8, 8, "H1"}, NameCase{1, 6, 3, "C3"}, NameCase{1, 5, 4, "D4"},
                    NameCase{2, 1, 8, "A1"}, NameCase{2, 1, 1, "H1"}, NameCase{2, 8, 1, "H8"},
                    NameCase{2, 8, 8, "A8"}, NameCase{2, 3, 6, "C3"}, NameCase{2, 4, 5, "D4"}),
    [](const auto& info) {
      // The player's number is part of the test name because both players use the same square
      // names, and gtest needs unique ones.
      return "Player" + std::to_string(info.param.player) + "_" + info.param.name;
    });

// Covers all 64 squares for each player, beyond the few listed above. These plain tests can share
// the name with the fixture because the parameterised suite is registered with its prefix, as
// BothPlayers/SquareNames.
TEST(SquareNames, EveryNameAddressesItsOwnSquareForBothPlayers) {
  for (int player = 1; player <= 2; ++player) {
    for (int row = 1; row <= 8; ++row) {
      for (int column = 1; column <= 8; ++column) {
        const GridSquare typed =
            TypedSquare(SquareLetter(column, player), SquareNumber(row, player), player);
        EXPECT_EQ(typed.row, row);
        EXPECT_EQ(typed.column, column);
      }
    }
  }
}

TEST(SquareNames, OneNameIsTheSameBoardSquareForBothSides) {
  // The board turned for player two puts grid square (r, c) at (9 - r, 9 - c).
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 8; ++column) {
      // The letter depends only on the column and the number only on the row, so each can be
      // compared by itself. Column 3 for player one and column 6 for player two both give C.
      EXPECT_EQ(SquareLetter(column, 1), SquareLetter(9 - column, 2));
      EXPECT_EQ(SquareNumber(row, 1), SquareNumber(9 - row, 2));
    }
  }
}

}  // namespace
}  // namespace keth
