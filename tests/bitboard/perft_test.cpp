// Perft of the rules core: the published counts under both rule sets, White's turn, paths
// counted, and perft 7 compared move by move with the game's own generator.
#include "bitboard/perft.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "rules/board_model.h"
#include "rules/move_generator.h"
#include "engine/game_bridge.h"
#include "support/draughts_positions.h"

namespace keth::bitboard {
namespace {

// Leaf counts of English draughts from the starting position, as published.
constexpr std::uint64_t kPublished[] = {1, 7, 49, 302, 1469, 7361, 36768, 179740, 845931, 3963680};

TEST(Perft, MatchesThePublishedCountsUnderBothRules) {
  for (int depth = 0; depth <= 9; ++depth) {
    EXPECT_EQ(Perft(StartPosition(), Rules::English, depth), kPublished[depth])
        << "depth " << depth;
    EXPECT_EQ(Perft(StartPosition(), Rules::Keth, depth), kPublished[depth]) << "depth " << depth;
  }
}

TEST(Perft, TheMirroredStartCountsTheSame) {
  const Position start = Mirrored(StartPosition());
  EXPECT_EQ(start.toMove, Side::White);
  for (int depth = 1; depth <= 7; ++depth) {
    EXPECT_EQ(Perft(start, Rules::Keth, depth), kPublished[depth]);
  }
}

TEST(Perft, DivideSumsToPerftAndCountsEveryPath) {
  // The king's loop (two paths, one move) and nothing else to play for Black.
  const Position loop = test::MakeBoard(Side::Black, {}, {10}, {14, 15, 22, 23, 32}, {});
  const std::vector<DivideEntry> entries = Divide(loop, Rules::Keth, 2);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].leaves, 2 * Perft(Played(loop, entries[0].move), Rules::Keth, 1));
  EXPECT_EQ(Perft(loop, Rules::Keth, 2), entries[0].leaves);
  EXPECT_EQ(Perft(loop, Rules::Keth, 1), 2u);
}

TEST(Perft, ASideWithoutMovesEndsItsBranch) {
  const Position blocked = test::MakeBoard(Side::Black, {5}, {}, {9, 14}, {});
  EXPECT_EQ(Perft(blocked, Rules::Keth, 0), 1u);
  EXPECT_EQ(Perft(blocked, Rules::Keth, 3), 0u);
}

// The leaves below each move of the start, by the game's generator: moves that take the
// same pieces from the same square to the same end are one move here.
using MoveKey = std::tuple<int, int, Bits>;
std::map<MoveKey, std::uint64_t> GameDivide(int depth) {
  BoardState start;
  InitBoard(start);
  std::map<MoveKey, std::uint64_t> leaves;
  for (const LegalMove& move : LegalMoves(start, 1)) {
    const auto engineMove = engine::MoveOfHops(StartPosition(), Rules::Keth, move.hops, 1);
    EXPECT_TRUE(engineMove.has_value());
    if (!engineMove) continue;
    BoardState after = move.after;
    TurnBoard(after);
    leaves[{engineMove->from, engineMove->to, engineMove->captured}] += Perft(after, 2, depth - 1);
  }
  return leaves;
}

TEST(Perft, DivideAgreesWithTheGamesGeneratorMoveByMove) {
  const int depth = 7;
  const std::map<MoveKey, std::uint64_t> game = GameDivide(depth);
  std::map<MoveKey, std::uint64_t> ours;
  for (const DivideEntry& entry : Divide(StartPosition(), Rules::Keth, depth)) {
    ours[{entry.move.from, entry.move.to, entry.move.captured}] = entry.leaves;
  }
  EXPECT_EQ(ours, game);
}

}  // namespace
}  // namespace keth::bitboard
