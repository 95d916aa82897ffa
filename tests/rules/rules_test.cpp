// Tests of the rule book: a table of positions and hops with the verdict each must get,
// carrying hops out (captures, crowning, king marks, the move record) and further captures.
#include "rules/rules.h"

#include <gtest/gtest.h>

#include "rules/board_model.h"
#include "support/case_name.h"
#include "support/screen_text.h"

namespace keth {
namespace {

using test::kNoKings;
using test::MakePosition;
using Rows = std::array<const char*, 8>;

// Positions, row 1 at the top, "." a blank. Player one's men ("2") move toward row 1.
struct Position {
  // Used in failure messages and as the first part of the generated test names.
  const char* name;
  Rows pieces;
  // A king needs its own side's mark here on the same square as the piece in pieces. A mark of the
  // other side leaves the piece a man, which kForeignMark relies on.
  Rows kings;
};

// The starting position as InitBoard writes it, and the same turned for player two.
const Position kStart = {"start",
                         {"W1W1W1W1", "1W1W1W1W", "W1W1W1W1", " W W W W", "W W W W ", "2W2W2W2W",
                          "W2W2W2W2", "2W2W2W2W"},
                         {"0N0N0N0N", "N0N0N0N0", "0N0N0N0N", "N0N0N0N0", "0N0N0N0N", "N0N0N0N0",
                          "0N0N0N0N", "N0N0N0N0"}};
// Player two moves from this view: the board is turned so that the side to move has its men on the
// high rows and goes toward row 1. The rules therefore need only one forward direction for both
// players.
const Position kStartTurned = {"start turned",
                               {"W2W2W2W2", "2W2W2W2W", "W2W2W2W2", " W W W W", "W W W W ",
                                "1W1W1W1W", "W1W1W1W1", "1W1W1W1W"},
                               {"0N0N0N0N", "N0N0N0N0", "0N0N0N0N", "N0N0N0N0", "0N0N0N0N",
                                "N0N0N0N0", "0N0N0N0N", "N0N0N0N0"}};
// Restored from a message: blanks on the light squares too. One man each.
const Position kLone = {"lone man",
                        {".1......", "........", "........", "........", "........", "..2.....",
                         "........", "........"},
                        kNoKings};
// Only the man on (6, 7) can capture, over (5, 6) onto (4, 5).
const Position kForced = {"forced capture",
                          {"........", "........", "........", "........", ".....1..", "2.....2.",
                           "........", "........"},
                          kNoKings};
// Both men can capture: (6, 1) over (5, 2), and (6, 7) over (5, 6).
const Position kTwoCaptures = {"two captures",
                               {"........", "........", "........", "........", ".1...1..",
                                "2.....2.", "........", "........"},
                               kNoKings};
// A man on (4, 3) with an enemy man behind it on (5, 4).
const Position kBehind = {"enemy behind a man",
                          {"........", "........", "........", "..2.....", "...1....", "........",
                           "........", "........"},
                          kNoKings};
// The same with the man on (4, 3) a king.
const Position kBehindKing = {"enemy behind a king",
                              {"........", "........", "........", "..2.....", "...1....",
                               "........", "........", "........"},
                              {"........", "........", "........", "..2.....", "........",
                               "........", "........", "........"}};
// The piece on (4, 3) carries the other side's mark: it is a man.
const Position kForeignMark = {"foreign mark",
                               {"........", "........", "........", "..2.....", "........",
                                "........", "........", "......1."},
                               {"........", "........", "........", "..1.....", "........",
                                "........", "........", "........"}};
// A king on (4, 3), the only enemy far away on (1, 8).
const Position kKingAlone = {"lone king",
                             {".......1", "........", "........", "..2.....", "........",
                              "........", "........", "........"},
                             {"........", "........", "........", "..2.....", "........",
                              "........", "........", "........"}};
// Men on (6, 3) and (5, 4), a king on (2, 7) with its own man on (3, 6).
const Position kOwnPieces = {"own pieces in the way",
                             {".1......", "......2.", ".....2..", "........", "...2....",
                              "..2.....", "........", "........"},
                             {"........", "......2.", "........", "........", "........",
                              "........", "........", "........"}};
// A man on (3, 2) can capture onto row 1 and would then as a king capture over (2, 5).
const Position kCrowning = {"capture onto row 1",
                            {"........", "..1.1...", ".2......", "........", "........", "........",
                             "........", "........"},
                            kNoKings};
// The same squares as kCrowning, but the piece on (3, 2) is already a king. It separates two
// possible reasons for ending the move: the landing on row 1 ends it here too, although nobody is
// crowned.
const Position kCrowningKing = {"king captures onto row 1",
                                {"........", "..1.1...", ".2......", "........", "........",
                                 "........", "........", "........"},
                                {"........", "........", ".2......", "........", "........",
                                 "........", "........", "........"}};
// Player two's king on (3, 6) with player one's man far away.
const Position kPlayerTwoKing = {"player two king",
                                 {"........", "........", ".....1..", "........", "........",
                                  "........", "........", "2......."},
                                 {"........", "........", ".....1..", "........", "........",
                                  "........", "........", "........"}};

// Builds a new board on each call, so a test may change its board freely without touching the
// shared constants.
BoardState Board(const Position& p) {
  return MakePosition(p.pieces, p.kings);
}

struct HopCase {
  // Points at one of the constants above, so several hops can share a position and report its
  // name.
  const Position* position;
  // Player 1 moves the pieces marked "2" and player 2 those marked "1". The number and the mark
  // are opposite, which is easy to mix up when adding a row.
  int player;
  // Rows and columns count from 1, with row 1 at the top. Column 1 is the first character of a
  // row's text.
  int fromRow, fromCol, toRow, toCol;
  const char* message;  // "" when accepted
  // 0 for a hop without a capture. Seen from the mover, 1 is a capture up and to the left, as (6,
  // 7) to (4, 5), 2 is up and to the right, as (6, 1) to (4, 3), and 4 is down and to the right,
  // as (4, 3) to (6, 5). Compared only when the hop is accepted.
  int direction;
  // 1 does not mean that something was captured: a plain step such as (6, 1) to (5, 2) has it as
  // well. Among the accepted hops it is 0 just for those that land on row 1. Refused rows carry a
  // 0 that is not compared.
  int chainAllowed;
};

// gtest finds this operator by the type's namespace and uses it to print the failing parameter.
// Without it the report would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const HopCase& c) {
  return out << c.position->name << " player " << c.player << " (" << c.fromRow << "," << c.fromCol
             << ")->(" << c.toRow << "," << c.toCol << ")";
}

// Where a hop breaks more than one rule, the row fixes which refusal wins. In kLone, (6, 3) to (7,
// 3) is both straight and backwards and must be refused as backwards; (6, 2) to (5, 3) starts on a
// blank light square and gets the missing-piece text, while the same square marked "W" in kStart
// gets the white-square text. Changing the order of the checks in the rules shows up here.
const HopCase kHopCases[] = {
    // The starting position.
    {&kStart, 1, 6, 1, 5, 2, "", 0, 1},
    {&kStart, 1, 6, 7, 5, 8, "", 0, 1},
    {&kStart, 1, 6, 1, 4, 3, kDistanceRefusal, 0, 0},
    {&kStart, 1, 6, 1, 5, 1, kLandingRefusal, 0, 0},
    {&kStart, 1, 6, 1, 6, 1, kLandingRefusal, 0, 0},
    {&kStart, 1, 7, 2, 6, 1, kLandingRefusal, 0, 0},
    {&kStart, 1, 5, 2, 4, 3, kNoPieceRefusal, 0, 0},
    {&kStart, 1, 3, 2, 4, 1, kOwnColourRefusal, 0, 0},
    {&kStart, 1, 6, 2, 5, 3, kWhiteSquareRefusal, 0, 0},
    {&kStartTurned, 2, 6, 1, 5, 2, "", 0, 1},
    {&kStartTurned, 2, 3, 2, 4, 1, kOwnColourRefusal, 0, 0},
    {&kStartTurned, 2, 3, 6, 4, 5, kOwnColourRefusal, 0, 0},
    // Blanks on the light squares.
    {&kLone, 1, 6, 2, 5, 3, kNoPieceRefusal, 0, 0},
    {&kLone, 1, 6, 3, 5, 3, kDistanceRefusal, 0, 0},
    {&kLone, 1, 6, 3, 6, 4, kDistanceRefusal, 0, 0},
    {&kLone, 1, 6, 3, 7, 3, kBackwardsRefusal, 0, 0},
    {&kLone, 1, 6, 3, 7, 4, kBackwardsRefusal, 0, 0},
    {&kLone, 1, 6, 3, 5, 4, "", 0, 1},
    {&kLone, 1, 1, 2, 2, 1, kOwnColourRefusal, 0, 0},
    {&kLone, 2, 1, 2, 2, 1, kBackwardsRefusal, 0, 0},
    // Capturing is compulsory, for every piece of the mover.
    {&kForced, 1, 6, 1, 5, 2, kForcedCaptureRefusal, 0, 0},
    {&kForced, 1, 6, 7, 5, 8, kForcedCaptureRefusal, 0, 0},
    {&kForced, 1, 6, 7, 4, 5, "", 1, 1},
    {&kForced, 2, 5, 6, 4, 5, "", 0, 1},
    {&kForced, 2, 5, 6, 6, 5, kBackwardsRefusal, 0, 0},
    {&kTwoCaptures, 1, 6, 7, 4, 5, "", 1, 1},
    {&kTwoCaptures, 1, 6, 1, 4, 3, "", 2, 1},
    {&kTwoCaptures, 1, 6, 7, 5, 8, kForcedCaptureRefusal, 0, 0},
    // Men never go backwards; kings step and capture both ways.
    {&kBehind, 1, 4, 3, 6, 5, kBackwardsRefusal, 0, 0},
    {&kBehind, 1, 4, 3, 5, 2, kBackwardsRefusal, 0, 0},
    {&kBehind, 1, 4, 3, 3, 4, "", 0, 1},
    {&kBehindKing, 1, 4, 3, 6, 5, "", 4, 1},
    {&kBehindKing, 1, 4, 3, 5, 2, kForcedCaptureRefusal, 0, 0},
    {&kBehindKing, 1, 4, 3, 3, 2, kForcedCaptureRefusal, 0, 0},
    {&kForeignMark, 1, 4, 3, 5, 2, kBackwardsRefusal, 0, 0},
    {&kKingAlone, 1, 4, 3, 5, 2, "", 0, 1},
    {&kKingAlone, 1, 4, 3, 5, 4, "", 0, 1},
    {&kKingAlone, 1, 4, 3, 3, 4, "", 0, 1},
    {&kKingAlone, 1, 4, 3, 6, 5, kDistanceRefusal, 0, 0},
    {&kKingAlone, 1, 4, 3, 2, 1, kDistanceRefusal, 0, 0},
    {&kKingAlone, 1, 4, 3, 4, 5, kDistanceRefusal, 0, 0},
    {&kPlayerTwoKing, 2, 3, 6, 4, 5, "", 0, 1},
    // Two squares without a capture, over empty and own squares.
    {&kOwnPieces, 1, 6, 3, 4, 5, kDistanceRefusal, 0, 0},
    {&kOwnPieces, 1, 6, 3, 4, 1, kDistanceRefusal, 0, 0},
    {&kOwnPieces, 1, 2, 7, 4, 5, kDistanceRefusal, 0, 0},
    {&kOwnPieces, 1, 2, 7, 3, 8, "", 0, 1},
    // Landing on row 1 allows no further capture, for a man and for a king.
    {&kCrowning, 1, 3, 2, 1, 4, "", 2, 0},
    {&kCrowningKing, 1, 3, 2, 1, 4, "", 2, 0},
    {&kCrowning, 1, 3, 2, 2, 1, kForcedCaptureRefusal, 0, 0},
    {&kOwnPieces, 1, 2, 7, 1, 8, "", 0, 0},
};

class CheckMoveTable : public testing::TestWithParam<HopCase> {};

// Checks one row in two ways: through CheckMove, which works out by itself whether a capture is
// compulsory, and through CheckHop, which is told. Both must give the same verdict, and judging a
// hop must leave the board as it was.
TEST_P(CheckMoveTable, VerdictMessageAndUnchangedGrids) {
  const HopCase& c = GetParam();
  // Kept as the reference for the grid comparisons further down; the rules get the copy.
  const BoardState board = Board(*c.position);
  BoardState checked = board;
  MoveState move;
  move.FromRow = c.fromRow;
  move.FromCol = c.fromCol;
  move.ToRow = c.toRow;
  move.ToCol = c.toCol;
  // Old values are put in on purpose. A check has to overwrite the status with "OK" or an empty
  // text and clear the resign mark whether the hop is accepted or refused, so nothing from an
  // earlier move survives.
  move.MoveStatus = "stale";
  move.ResignMark = "R";
  const HopVerdict verdict = CheckMove(checked, move, c.player);
  EXPECT_EQ(verdict.message, c.message);
  // An empty message is the only sign of acceptance, so accepted() and the text may never
  // disagree.
  EXPECT_EQ(verdict.accepted(), std::string(c.message).empty());
  EXPECT_EQ(move.MoveStatus, verdict.accepted() ? "OK" : "");
  EXPECT_EQ(move.ResignMark, "");
  // Direction and chain flag have a meaning only for an accepted hop, so the table's zeros for
  // refused hops are left out of the comparison.
  if (verdict.accepted()) {
    EXPECT_EQ(verdict.CaptureDirection, c.direction);
    EXPECT_EQ(verdict.ChainAllowed, c.chainAllowed);
  }
  // Even a hop that would capture or crown changes nothing at this stage. The board changes only
  // when ApplyMove is called.
  EXPECT_EQ(checked.PieceGrid, board.PieceGrid);
  EXPECT_EQ(checked.KingGrid, board.KingGrid);
  // The same checks with the forced-capture answer of the position given beforehand.
  MoveState again = move;
  // AnyCapture takes the board and the mover's mark but not the hop, so one answer holds for every
  // hop that side could try on this position.
  const HopVerdict given =
      CheckHop(checked, again, c.player, AnyCapture(checked, MoverMark(c.player)));
  EXPECT_EQ(given.message, verdict.message);
  EXPECT_EQ(given.CaptureDirection, verdict.CaptureDirection);
  EXPECT_EQ(given.ChainAllowed, verdict.ChainAllowed);
  EXPECT_EQ(again.MoveStatus, move.MoveStatus);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, CheckMoveTable, testing::ValuesIn(kHopCases), [](const auto& info) {
      const HopCase& c = info.param;
      // The text for the first row would be "start player 1 61 to 52". It contains spaces, which
      // gtest does not accept in a test name, so it goes through CaseName together with the index.
      return test::CaseName(
          info.index, std::string(c.position->name) + " player " + std::to_string(c.player) + " " +
                          std::to_string(c.fromRow) + std::to_string(c.fromCol) + " to " +
                          std::to_string(c.toRow) + std::to_string(c.toCol));
    });

// Guards the hand-written positions rather than the rules. A piece typed one column off would
// stand on a square no piece can reach, and the hop cases built on it would prove nothing.
TEST(RulePositions, PiecesStandOnDarkSquaresOnly) {
  for (const HopCase& c : kHopCases) {
    const BoardState board = Board(*c.position);
    for (int row = 1; row <= 8; ++row) {
      // ASSERT stops the test at a row of the wrong length, before the loop below reads all eight
      // columns of it.
      ASSERT_EQ(board.PieceGrid[row].size(), 8u) << c.position->name;
      ASSERT_EQ(board.KingGrid[row].size(), 8u) << c.position->name;
      for (int column = 1; column <= 8; ++column) {
        if (HoldsPiece(Square(board.PieceGrid, row, column))) {
          // Dark squares have an odd sum of row and column: (6, 1) gives 7, while (6, 2) gives 8
          // and is light.
          EXPECT_EQ((row + column) % 2, 1) << c.position->name << " " << row << "," << column;
        }
      }
    }
  }
}

// Ties the two typed starting positions to the code that really sets up and turns a board. If that
// layout changes, this test fails and the constants have to follow.
TEST(RulePositions, StartingPositionsAreThoseOfTheBoardModel) {
  BoardState board;
  InitBoard(board);
  EXPECT_EQ(Board(kStart).PieceGrid, board.PieceGrid);
  EXPECT_EQ(Board(kStart).KingGrid, board.KingGrid);
  // Turns the same board in place, so the comparisons with kStart have to come before it.
  TurnBoard(board);
  EXPECT_EQ(Board(kStartTurned).PieceGrid, board.PieceGrid);
  EXPECT_EQ(Board(kStartTurned).KingGrid, board.KingGrid);
}

// Fills in the four coordinates only; every other field keeps the value a new MoveState has.
MoveState Hop(int fromRow, int fromCol, int toRow, int toCol) {
  MoveState move;
  move.FromRow = fromRow;
  move.FromCol = fromCol;
  move.ToRow = toRow;
  move.ToCol = toCol;
  return move;
}

// Checks and carries out a hop that must be accepted.
HopVerdict Play(BoardState& board, MoveState& move, int player) {
  const HopVerdict verdict = CheckMove(board, move, player);
  EXPECT_TRUE(verdict.accepted()) << verdict.message;
  // The direction found by the check tells ApplyMove which piece to take off, so the check has to
  // run first and on the same board.
  ApplyMove(board, move, verdict.CaptureDirection);
  return verdict;
}

// The vacated square (6, 1) becomes a blank in the piece grid and '0' in the king grid, where 'N'
// stood before. The landing square (5, 2) keeps its 'N', because a man brings no king mark with
// it.
TEST(ApplyMove, StepMovesThePieceAndRecordsTheHop) {
  BoardState board = Board(kStart);
  MoveState move = Hop(6, 1, 5, 2);
  Play(board, move, 1);
  EXPECT_EQ(board.PieceGrid[6], " W2W2W2W");
  EXPECT_EQ(board.PieceGrid[5], "W2W W W ");
  EXPECT_EQ(board.KingGrid[6], "00N0N0N0");
  EXPECT_EQ(board.KingGrid[5], "0N0N0N0N");
  // From row, from column, to row, to column, one digit each: (6, 1) to (5, 2) becomes "6152".
  EXPECT_EQ(move.LastMoveText, "6152");
}

// The piece taken is the one halfway: from (6, 7) to (4, 5) that is (5, 6). Its king mark has to
// be reset to '0' too, or a mark would stay behind on an empty square.
TEST(ApplyMove, CaptureRemovesThePieceJumpedOver) {
  BoardState board = Board(kForced);
  MoveState move = Hop(6, 7, 4, 5);
  Play(board, move, 1);
  EXPECT_EQ(board.PieceGrid[5], "        ");
  EXPECT_EQ(Square(board.KingGrid, 5, 6), '0');
  EXPECT_EQ(board.PieceGrid[4], "    2   ");
  EXPECT_EQ(board.PieceGrid[6], "2       ");
  EXPECT_EQ(move.LastMoveText, "6745");
}

// The mark has to travel with the piece. Left on (4, 3) it would stay without a piece, and the
// king would arrive on (6, 5) as a man.
TEST(ApplyMove, KingCapturesBackwardsAndKeepsItsMark) {
  BoardState board = Board(kBehindKing);
  MoveState move = Hop(4, 3, 6, 5);
  Play(board, move, 1);
  EXPECT_EQ(Square(board.PieceGrid, 5, 4), ' ');
  EXPECT_EQ(Square(board.PieceGrid, 6, 5), '2');
  EXPECT_EQ(Square(board.KingGrid, 6, 5), '2');
  EXPECT_EQ(Square(board.KingGrid, 4, 3), '0');
  EXPECT_TRUE(IsKing(board, 6, 5));
}

TEST(ApplyMove, ManLandingOnRowOneIsCrownedAndMayNotGoOn) {
  BoardState board = Board(kCrowning);
  MoveState move = Hop(3, 2, 1, 4);
  const HopVerdict verdict = Play(board, move, 1);
  EXPECT_EQ(Square(board.PieceGrid, 1, 4), '2');
  // The king mark is the piece's own mark and not a general sign for kings, so it also tells whose
  // king it is.
  EXPECT_EQ(Square(board.KingGrid, 1, 4), '2');
  EXPECT_TRUE(IsKing(board, 1, 4));
  EXPECT_EQ(Square(board.PieceGrid, 2, 3), ' ');
  // As a king it could take the man on (2, 5), but the hop ends the move.
  EXPECT_EQ(FindFurtherCapture(board, 1, 4), 1);
  EXPECT_EQ(verdict.ChainAllowed, 0);
}

// The counterpart for the other side: the crowned piece is a "1", so the mark must be '1' and not
// a fixed '2'.
TEST(ApplyMove, PlayerTwoManIsCrownedWithItsOwnMark) {
  BoardState board = Board(kLone);
  board.PieceGrid[2] = "  1     ";  // player two's man on (2, 3), board seen from its side
  MoveState move = Hop(2, 3, 1, 4);
  Play(board, move, 2);
  EXPECT_EQ(Square(board.KingGrid, 1, 4), '1');
  EXPECT_TRUE(IsKing(board, 1, 4));
}

// IsKing compares the mark with the piece on the square. A "2" standing on a '1' mark is therefore
// a man, and ApplyMove may leave the old mark where it is.
TEST(ApplyMove, OtherSidesStaleMarkOnTheLandingSquareStaysAndMakesNoKing) {
  BoardState board = Board(kLone);
  board.KingGrid[5] = "   1    ";  // a mark left on the empty square (5, 4)
  MoveState move = Hop(6, 3, 5, 4);
  Play(board, move, 1);
  EXPECT_EQ(Square(board.KingGrid, 5, 4), '1');
  EXPECT_FALSE(IsKing(board, 5, 4));
}

// Plays a whole sequence from (6, 1) over (5, 2) to (4, 3), then over (3, 4) to (2, 5). It shows
// the order of calls for each further hop: look for another capture, check that the hop starts
// where the last one landed, then check and carry it out.
TEST(ApplyMove, TwoHopCaptureRecordsTheSecondHop) {
  BoardState board = MakePosition({"........", "........", "...1....", "........", ".1......",
                                   "2.......", "........", "........"},
                                  kNoKings);
  MoveState move = Hop(6, 1, 4, 3);
  const HopVerdict first = Play(board, move, 1);
  EXPECT_EQ(first.CaptureDirection, 2);
  EXPECT_EQ(FindFurtherCapture(board, 4, 3), 1);
  EXPECT_EQ(CheckChain(move, 4, 3), kChainRefusal);  // a hop from (6, 1) again is refused
  // A new MoveState replaces the first hop, so LastMoveText below holds just "4325" and not the
  // text of both hops.
  move = Hop(4, 3, 2, 5);
  EXPECT_EQ(CheckChain(move, 4, 3), "");
  const HopVerdict second = Play(board, move, 1);
  EXPECT_EQ(second.CaptureDirection, 2);
  EXPECT_EQ(move.LastMoveText, "4325");
  // Both enemy men are gone by now, so the sequence ends because there is nothing left to take,
  // not because of row 1.
  EXPECT_EQ(FindFurtherCapture(board, 2, 5), 0);
  for (int row = 1; row <= 8; ++row) {
    EXPECT_EQ(board.PieceGrid[row], row == 2 ? "    2   " : "        ") << row;
  }
}

// The step from (2, 3) to (1, 2) would crown the man if it were carried out. It is refused because
// (6, 1) can jump (5, 2) onto (4, 3), and a refusal must not leave a king mark on row 1 ahead of
// time.
TEST(ApplyMove, RefusedHopTowardRowOneLeavesNoKingMark) {
  BoardState board = Board(kCrowning);
  board.PieceGrid[6] = "2       ";
  board.PieceGrid[5] = " 1      ";  // (6, 1) can capture, so the step to row 1 is refused
  board.PieceGrid[3] = "        ";
  board.PieceGrid[2] = "  2     ";
  const BoardState before = board;
  MoveState move = Hop(2, 3, 1, 2);
  const HopVerdict verdict = CheckMove(board, move, 1);
  EXPECT_EQ(verdict.message, kForcedCaptureRefusal);
  // Compares the whole grid, so a mark written on some other square would be noticed as well.
  EXPECT_EQ(board.KingGrid, before.KingGrid);
  EXPECT_EQ(Square(board.KingGrid, 1, 2), ' ');
}

struct FurtherCase {
  const char* name;
  Rows pieces;
  Rows kings;
  // The square of the piece that would go on capturing; it has to hold a piece in pieces.
  int row, column;
  // 1 when that piece can capture again, 0 when it can not.
  int expected;
};

class FurtherCaptureTable : public testing::TestWithParam<FurtherCase> {};

TEST_P(FurtherCaptureTable, Result) {
  const FurtherCase& c = GetParam();
  // No player is passed. The side is taken from the piece on the square, which the last case of
  // the table shows with a "1" that captures a "2".
  EXPECT_EQ(FindFurtherCapture(MakePosition(c.pieces, c.kings), c.row, c.column), c.expected);
}

// Only the marks; the cases that use it place the "2" on (4, 3) themselves.
const Rows kKingAt43 = {"........", "........", "........", "..2.....",
                        "........", "........", "........", "........"};

// A capture needs an enemy on the next diagonal square and an empty square on the board behind it.
// From (4, 3) a man jumps (3, 2) onto (2, 1); "landing taken" fills (2, 1) and expects 0. The edge
// cases put the landing outside: (4, 7) over (3, 8) would end in column 9, and the king on (7, 2)
// over (8, 1) or (8, 3) would end on row 9.
INSTANTIATE_TEST_SUITE_P(
    Pieces, FurtherCaptureTable,
    testing::Values(FurtherCase{"man forward left",
                                {"........", "........", ".1......", "..2.....", "........",
                                 "........", "........", "........"},
                                kNoKings,
                                4,
                                3,
                                1},
                    FurtherCase{"man forward right",
                                {"........", "........", "...1....", "..2.....", "........",
                                 "........", "........", "........"},
                                kNoKings,
                                4,
                                3,
                                1},
                    FurtherCase{"man not backwards",
                                {"........", "........", "........", "..2.....", ".1.1....",
                                 "........", "........", "........"},
                                kNoKings,
                                4,
                                3,
                                0},
                    FurtherCase{"king backwards left",
                                {"........", "........", "........", "..2.....", ".1......",
                                 "........", "........", "........"},
                                kKingAt43,
                                4,
                                3,
                                1},
                    FurtherCase{"king backwards right",
                                {"........", "........", "........", "..2.....", "...1....",
                                 "........", "........", "........"},
                                kKingAt43,
                                4,
                                3,
                                1},
                    FurtherCase{"landing taken",
                                {"........", "2.......", ".1......", "..2.....", "........",
                                 "........", "........", "........"},
                                kNoKings,
                                4,
                                3,
                                0},
                    FurtherCase{"own piece",
                                {"........", "........", ".2......", "..2.....", "........",
                                 "........", "........", "........"},
                                kNoKings,
                                4,
                                3,
                                0},
                    FurtherCase{"edge of the board",
                                {"........", "2.......", ".1......", "........", "........",
                                 "........", "........", "........"},
                                kNoKings,
                                2,
                                1,
                                0},
                    FurtherCase{"right edge",
                                {"........", "........", ".......1", "......2.", "........",
                                 "........", "........", "........"},
                                kNoKings,
                                4,
                                7,
                                0},
                    FurtherCase{"bottom edge king",
                                {"........", "........", "........", "........", "........",
                                 "........", ".2......", "1.1....."},
                                {"........", "........", "........", "........", "........",
                                 "........", ".2......", "........"},
                                7,
                                2,
                                0},
                    FurtherCase{"player two's man",
                                {"........", "........", "...2....", "..1.....", "........",
                                 "........", "........", "........"},
                                kNoKings,
                                4,
                                3,
                                1}),
    [](const testing::TestParamInfo<FurtherCase>& info) {
      std::string name = info.param.name;
      for (char& c : name) {
        // gtest allows only letters, digits and underscores in the name, so "player two's man"
        // turns into "player_two_s_man".
        if (c == ' ' || c == '\'') c = '_';
      }
      return name;
    });

struct ChainCase {
  // The chain fields hold the square where the last capture landed, or 0 while no sequence is
  // running.
  int chainRow, chainCol, fromRow, fromCol;
  bool refused;
};

TEST(CheckChain, FromMustBeTheLandedSquareDuringASequence) {
  // Both chain fields must be set for the rule to apply: with (4, 0) or (0, 3) a hop from (6, 1)
  // passes. During a sequence row and column both have to match, so (4, 5) and (2, 3) are refused
  // although each shares one of them with (4, 3).
  const ChainCase cases[] = {{0, 0, 6, 1, false}, {4, 3, 4, 3, false}, {4, 3, 6, 1, true},
                             {4, 3, 4, 5, true},  {4, 3, 2, 3, true},  {4, 0, 6, 1, false},
                             {0, 3, 6, 1, false}};
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.chainRow << "," << c.chainCol << " from " << c.fromRow << "," << c.fromCol);
    // The target is the same in all cases, since the result depends only on where the hop starts.
    const MoveState move = Hop(c.fromRow, c.fromCol, 1, 1);
    EXPECT_EQ(CheckChain(move, c.chainRow, c.chainCol), c.refused ? kChainRefusal : "");
  }
}

// The other tests compare against the constants and would not notice a changed wording, so the
// literal texts are fixed here. They are compared character by character: the forced-capture and
// backwards texts end without a full stop, the others with one.
TEST(RuleTexts, AreTheGamesOwn) {
  EXPECT_STREQ(kChainRefusal, "Invalid coordinates, you must select last piece moved.");
  EXPECT_STREQ(kWhiteSquareRefusal, "You are not allowed to pick from white squares.");
  EXPECT_STREQ(kNoPieceRefusal, "You must select a piece to move.");
  EXPECT_STREQ(kOwnColourRefusal, "You must select your own colour.");
  EXPECT_STREQ(kLandingRefusal, "You have chosen an invalid square to land on.");
  EXPECT_STREQ(kForcedCaptureRefusal, "Invalid move, you are able to take opponents piece");
  EXPECT_STREQ(kBackwardsRefusal, "You are not permitted to move backwards with this piece");
  EXPECT_STREQ(kDistanceRefusal, "You can not move more than one square.");
}

// Coordinates outside 1 to 8 and rows without text must end in an ordinary refusal and not in a
// read past the end of a row.
TEST(CheckMove, SquaresOffTheBoardOrEmptyGridsAreRefusedSafely) {
  BoardState empty;  // rows never filled
  const MoveState hops[] = {Hop(0, 0, 0, 0), Hop(9, 9, 8, 8), Hop(6, 1, 9, 0), Hop(-5, 3, 1, 1)};
  BoardState start = Board(kStart);
  // Taken by value, because a check writes its status into the move and the array is const.
  for (MoveState move : hops) {
    EXPECT_EQ(CheckMove(empty, move, 1).message, kNoPieceRefusal);
  }
  // The piece on (6, 1) is valid, so the refusal comes from the landing in column 0. A square off
  // the board must not pass for an empty one.
  MoveState offBoard = Hop(6, 1, 5, 0);
  EXPECT_EQ(CheckMove(start, offBoard, 1).message, kLandingRefusal);
  // Row 9 does not exist, so there is no piece to pick up, and this is reported before the landing
  // is looked at.
  MoveState fromOff = Hop(9, 2, 8, 1);
  EXPECT_EQ(CheckMove(start, fromOff, 1).message, kNoPieceRefusal);
}

// Reading outside the board, or past the end of a short row, gives a blank, so callers can look at
// neighbouring squares without checking the edge first.
TEST(GridAccess, ReadsBlanksAndWritesOnlyInsideTheBoard) {
  Grid grid;
  grid[3] = "12";
  EXPECT_EQ(ReadSquare(grid, 3, 1), '1');
  EXPECT_EQ(ReadSquare(grid, 3, 2), '2');
  EXPECT_EQ(ReadSquare(grid, 3, 3), ' ');
  EXPECT_EQ(ReadSquare(grid, 0, 1), ' ');
  EXPECT_EQ(ReadSquare(grid, 9, 1), ' ');
  EXPECT_EQ(ReadSquare(grid, 1, 0), ' ');
  // The row holds only "12", so it is first filled up with blanks: five of them, then the '1' in
  // column 8.
  WriteSquare(grid, 3, 8, '1');
  EXPECT_EQ(grid[3], "12     1");
  WriteSquare(grid, 9, 1, '1');
  // Column 9 is outside, so nothing is written and row 1 is not filled up with blanks either; it
  // stays empty below.
  WriteSquare(grid, 1, 9, '1');
  WriteSquare(grid, 0, 0, '1');
  EXPECT_EQ(grid[1], "");
  EXPECT_EQ(grid[0], "");
}

}  // namespace
}  // namespace keth
