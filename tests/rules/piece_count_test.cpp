// Tests of the piece count and the result code it gives for a finished game.
#include "rules/piece_count.h"

#include <gtest/gtest.h>

#include "rules/board_model.h"
#include "support/screen_text.h"

namespace keth {
namespace {

using test::kNoKings;
using test::MakePosition;

struct CountCase {
  // Becomes the last part of the generated test name, where gtest takes only letters, digits and
  // underscores and wants each name once.
  const char* name;
  // Row 1 comes first and each text holds columns 1 to 8, with "." for a blank square.
  std::array<const char*, 8> pieces;
  // The result code: 0 while both sides have pieces but not equally many, 1 or 2 when only pieces
  // with that mark are left, 999 when the counts are equal.
  int expected;
};

class CountPiecesTable : public testing::TestWithParam<CountCase> {};

TEST_P(CountPiecesTable, ResultCode) {
  const CountCase& c = GetParam();
  EXPECT_EQ(CountPieces(MakePosition(c.pieces, kNoKings)), c.expected);
}

// The first two cases swap which side leads, three against two and two against three, and both
// give 0: a lead names no winner, a side must have run out of pieces. The last case sets twelve
// "W" beside one piece for each side and still expects 999, so a "W" must add to neither count.
INSTANTIATE_TEST_SUITE_P(Positions, CountPiecesTable,
                         testing::Values(CountCase{"ThreeAgainstTwo",
                                                   {".1......", "........", "...1....", "........",
                                                    ".2......", "........", "...2...2", "........"},
                                                   0},
                                         CountCase{"TwoAgainstThree",
                                                   {".1......", "........", "...1...1", "........",
                                                    ".2......", "........", "........", "2......."},
                                                   0},
                                         CountCase{"FiveAgainstNone",
                                                   {".2.2....", "........", "........", "2.......",
                                                    "........", "2.......", "........", "..2....."},
                                                   2},
                                         CountCase{"NoneAgainstFive",
                                                   {".1.1....", "........", "........", "1.......",
                                                    "........", "1.......", "........", "..1....."},
                                                   1},
                                         CountCase{"OneAgainstNone",
                                                   {"........", "........", "........", "........",
                                                    "........", "........", "........", "2......."},
                                                   2},
                                         CountCase{"EqualCounts",
                                                   {".1......", "........", "........", "........",
                                                    "........", "........", "........", "2......."},
                                                   999},
                                         CountCase{"EmptyBoard",
                                                   {"........", "........", "........", "........",
                                                    "........", "........", "........", "........"},
                                                   999},
                                         CountCase{"LightSquareMarksDoNotCount",
                                                   {"W.W.W.W.", "WWWWWWWW", "........", "........",
                                                    "........", "........", "........", ".1.....2"},
                                                   999}),
                         [](const testing::TestParamInfo<CountCase>& info) {
                           return std::string(info.param.name);
                         });

// Twelve men stand on each side, so the counts are equal and the code is the same 999 that an
// empty board gives.
TEST(CountPieces, StartingPositionIsEven) {
  BoardState board;
  InitBoard(board);
  EXPECT_EQ(CountPieces(board), 999);
}

// One "1" king against two "2" kings gives 0, just as three men in those places would.
TEST(CountPieces, KingsCountLikeMen) {
  BoardState board = MakePosition({".1......", "........", "........", "........", "........",
                                   "........", "........", "2.2....."},
                                  {".1......", "........", "........", "........", "........",
                                   "........", "........", "2.2....."});
  EXPECT_EQ(CountPieces(board), 0);
  // Takes the piece off (1, 2) but leaves its mark in KingGrid. The code has to change to 2, which
  // shows that a king mark without a piece counts for nothing.
  board.PieceGrid[1] = "        ";
  EXPECT_EQ(CountPieces(board), 2);
}

// The rows here were never filled, so they are shorter than eight characters. Counting must cope
// with that and find zero on both sides, which is a draw in numbers.
TEST(CountPieces, EmptyGridsCountAsNoPieces) {
  EXPECT_EQ(CountPieces(BoardState{}), 999);
}

}  // namespace
}  // namespace keth
