// Tests of the bridge to the game: square numbers as the PDN export has them, the grids as
// positions, the opponent's hops through the game's rule checks, the same hops twice.
#include "engine/game_bridge.h"

#include <gtest/gtest.h>

#include <random>

#include "rules/board_model.h"
#include "rules/rules.h"
#include "engine/notation.h"
#include "games/pdn.h"
#include "support/draughts_positions.h"

namespace keth::engine {
namespace {

using bitboard::Position;
using bitboard::Rules;
using bitboard::Side;

BoardState Start() {
  BoardState board;
  InitBoard(board);
  return board;
}

TEST(GameBridge, SquareNumbersAreThoseOfTheGamesPdnExport) {
  for (int square = 0; square < 32; ++square) {
    const GridSquare grid = GridSquareOf(square, 1);
    EXPECT_EQ(grid, mail::PlayerOneSquare(square + 1)) << square + 1;
    const std::string name{SquareLetter(grid.column, 1), SquareNumber(grid.row, 1)};
    EXPECT_EQ(mail::PdnSquareNumber(name), square + 1) << name;
    EXPECT_EQ(SquareOfGridSquare(grid, 1), square);
    // Player two holds the board turned half round.
    const GridSquare turned = GridSquareOf(square, 2);
    EXPECT_EQ(turned, (GridSquare{9 - grid.row, 9 - grid.column}));
    EXPECT_EQ(SquareOfGridSquare(turned, 2), square);
  }
  EXPECT_EQ(SquareOfGridSquare({1, 1}, 1), -1);  // light
  EXPECT_EQ(SquareOfGridSquare({0, 2}, 1), -1);
  EXPECT_EQ(SquareOfGridSquare({9, 2}, 2), -1);
}

TEST(GameBridge, TheStartIsTheStartFromEitherSide) {
  EXPECT_EQ(PositionFromGame(Start(), 1), bitboard::StartPosition());
  // Player two to move: the grids held from player two's side after player one's 11-15.
  BoardState board = Start();
  const auto opening = ReadMove(bitboard::StartPosition(), Rules::Keth, "11-15");
  ASSERT_TRUE(opening.move.has_value());
  for (const LegalMove& move : LegalMoves(board, 1)) {
    if (MoveOfHops(bitboard::StartPosition(), Rules::Keth, move.hops, 1)->SameMove(*opening.move)) {
      board = move.after;
    }
  }
  TurnBoard(board);
  EXPECT_EQ(PositionFromGame(board, 2), bitboard::Played(bitboard::StartPosition(), *opening.move));
  EXPECT_FALSE(PositionFromGame(board, 0).has_value());
}

TEST(GameBridge, GridsReadBackAsTheSamePosition) {
  std::mt19937 random(4);
  for (int i = 0; i < 500; ++i) {
    const Position p = test::RandomBoard(random, 12);
    for (int viewer : {1, 2}) {
      const BoardState board = GridsOfPosition(p, viewer);
      EXPECT_EQ(PositionOfGrids(board, viewer, p.toMove), p);
    }
  }
}

TEST(GameBridge, GridsThatAreNoPositionAreRefused) {
  BoardState board = Start();
  Square(board.PieceGrid, 1, 1) = '2';  // a piece on a light square
  EXPECT_FALSE(PositionFromGame(board, 1).has_value());
  board = Start();
  Square(board.PieceGrid, 1, 2) = '2';  // player one's man on its crowning row
  Square(board.KingGrid, 1, 2) = 'N';
  EXPECT_FALSE(PositionFromGame(board, 1).has_value());
  Square(board.KingGrid, 1, 2) = '2';  // as a king it is fine
  EXPECT_TRUE(PositionFromGame(board, 1).has_value());
}

// Puts the hops to the game's own checks one by one, as move entry would, and carries
// them out: the grids afterwards, or nothing when a hop is refused or the move does not
// end where the hops do.
std::optional<BoardState> PlayThroughTheRules(BoardState board, int player,
                                              const std::vector<Hop>& hops) {
  int chainRow = 0;
  int chainCol = 0;
  for (std::size_t i = 0; i < hops.size(); ++i) {
    MoveState move;
    move.FromRow = hops[i].fromRow;
    move.FromCol = hops[i].fromCol;
    move.ToRow = hops[i].toRow;
    move.ToCol = hops[i].toCol;
    if (!CheckChain(move, chainRow, chainCol).empty()) return std::nullopt;
    const HopVerdict verdict = CheckMove(board, move, player);
    if (!verdict.accepted() || verdict.CaptureDirection != hops[i].CaptureDirection)
      return std::nullopt;
    ApplyMove(board, move, verdict.CaptureDirection);
    const bool goesOn = SequenceContinues(board, verdict, move.ToRow, move.ToCol);
    if (goesOn != (i + 1 < hops.size())) return std::nullopt;
    chainRow = move.ToRow;
    chainCol = move.ToCol;
  }
  return board;
}

TEST(GameBridge, TheOpponentsHopsPassTheGamesRuleChecks) {
  std::mt19937 random(8);
  ComputerOpponent opponent(kTopStrength, Rules::Keth, 8);
  SearchLimits limits;
  limits.nodes = 4000;
  int played = 0;
  for (int game = 0; game < 8; ++game) {
    for (const Position& p : test::RandomGame(random, Rules::Keth, 40 + game * 10)) {
      if (random() % 5 != 0) continue;
      const int player = p.toMove == Side::Black ? 1 : 2;
      const BoardState board = GridsOfPosition(p, player);
      const std::vector<Hop> hops = opponent.ChooseMove(board, player, {}, limits);
      if (hops.empty()) {
        EXPECT_EQ(CountLegalMoves(board, player), 0u);
        continue;
      }
      const std::optional<BoardState> after = PlayThroughTheRules(board, player, hops);
      ASSERT_TRUE(after.has_value()) << bitboard::PositionText(p);
      const auto move = MoveOfHops(p, Rules::Keth, hops, player);
      ASSERT_TRUE(move.has_value());
      EXPECT_EQ(PositionOfGrids(*after, player, bitboard::Other(p.toMove)),
                bitboard::Played(p, *move));
      ++played;
    }
  }
  EXPECT_GT(played, 30);
}

TEST(GameBridge, TheOpponentIsTheSameUnderTheSameLimits) {
  const BoardState start = Start();
  SearchLimits limits;
  limits.nodes = 30000;
  ComputerOpponent one(4);
  ComputerOpponent two(4);
  const std::vector<Hop> first = one.ChooseMove(start, 1, {}, limits);
  EXPECT_EQ(one.ChooseMove(start, 1, {}, limits), first);
  EXPECT_EQ(two.ChooseMove(start, 1, {}, limits), first);
  EXPECT_EQ(first.size(), 1u);
  // A hint is the best level's move, whatever the opponent's level, which stays.
  ComputerOpponent best(kTopStrength);
  EXPECT_EQ(one.Hint(start, 1, {}, limits), best.ChooseMove(start, 1, {}, limits));
  EXPECT_EQ(one.Level(), 4);
}

TEST(GameBridge, NoMoveGivesNoHops) {
  const Position blocked = test::MakeBoard(Side::Black, {5}, {}, {9, 14}, {});
  ComputerOpponent opponent;
  SearchLimits limits;
  limits.depth = 3;
  EXPECT_TRUE(opponent.ChooseMove(GridsOfPosition(blocked, 1), 1, {}, limits).empty());
  BoardState nonsense = Start();
  Square(nonsense.PieceGrid, 1, 1) = '1';
  EXPECT_TRUE(opponent.ChooseMove(nonsense, 1, {}, limits).empty());
}

}  // namespace
}  // namespace keth::engine
