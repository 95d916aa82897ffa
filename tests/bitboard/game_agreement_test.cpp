// The rules core against the game's own generator under the game's rules: thousands of
// random positions, either player to move, compared move for move with hops and result.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "bitboard/moves.h"
#include "rules/move_generator.h"
#include "engine/game_bridge.h"
#include "engine/notation.h"
#include "support/draughts_positions.h"

namespace keth::bitboard {
namespace {

std::vector<Position> Sample() {
  std::mt19937 random(77);
  std::vector<Position> positions;
  for (int i = 0; i < 4000; ++i)
    positions.push_back(test::RandomBoard(random, 1 + i % 12, 2 + i % 4));
  for (int game = 0; game < 40; ++game) {
    for (const Position& p : test::RandomGame(random, Rules::Keth, 150)) positions.push_back(p);
  }
  return positions;
}

std::string HopsText(const std::vector<Hop>& hops) {
  std::string text;
  for (const Hop& hop : hops) {
    text += std::to_string(hop.fromRow) + std::to_string(hop.fromCol) + std::to_string(hop.toRow) +
            std::to_string(hop.toCol) + " ";
  }
  return text;
}

// The game's moves of a position, those that take the same pieces from one square to the
// same end grouped: how many hop sequences each has and the texts of those sequences.
struct GameGroup {
  int paths = 0;
  std::vector<std::string> hopTexts;
  std::vector<Position> after;
};
using MoveKey = std::tuple<int, int, Bits>;

TEST(GameAgreement, EveryMoveAndPositionAfterIsTheGamesOwn) {
  int compared = 0;
  for (const Position& p : Sample()) {
    const int player = p.toMove == Side::Black ? 1 : 2;
    const BoardState board = engine::GridsOfPosition(p, player);
    ASSERT_EQ(engine::PositionFromGame(board, player), p);

    std::map<MoveKey, GameGroup> game;
    for (const LegalMove& move : LegalMoves(board, player)) {
      const int from = engine::SquareOfGridSquare(
          {move.hops.front().fromRow, move.hops.front().fromCol}, player);
      const int to =
          engine::SquareOfGridSquare({move.hops.back().toRow, move.hops.back().toCol}, player);
      Bits taken = 0;
      for (const Hop& hop : move.hops) {
        if (hop.CaptureDirection != 0)
          taken |= SquareBit(engine::SquareOfGridSquare(JumpedSquare(hop), player));
      }
      GameGroup& group = game[{from, to, taken}];
      ++group.paths;
      group.hopTexts.push_back(HopsText(move.hops));
      const auto after = engine::PositionOfGrids(move.after, player, Other(p.toMove));
      ASSERT_TRUE(after.has_value()) << PositionText(p);
      group.after.push_back(*after);
    }

    MoveList moves;
    GenerateMoves(p, Rules::Keth, moves);
    ASSERT_EQ(moves.size(), game.size()) << PositionText(p);
    for (const Move& move : moves) {
      const auto found = game.find({move.from, move.to, move.captured});
      ASSERT_NE(found, game.end()) << PositionText(p) << " " << engine::PdnMoveText(move);
      const GameGroup& group = found->second;
      EXPECT_EQ(group.paths, move.paths) << PositionText(p) << " " << engine::PdnMoveText(move);
      const std::string hops = HopsText(engine::HopsOfMove(move, player));
      EXPECT_NE(std::find(group.hopTexts.begin(), group.hopTexts.end(), hops), group.hopTexts.end())
          << PositionText(p) << " " << engine::PdnMoveText(move) << " as hops " << hops;
      for (const Position& after : group.after)
        EXPECT_EQ(after, Played(p, move)) << PositionText(p);
      EXPECT_EQ(engine::MoveOfHops(p, Rules::Keth, engine::HopsOfMove(move, player), player)
                    ->SameMove(move),
                true);
      ++compared;
    }
  }
  EXPECT_GT(compared, 20000);
}

}  // namespace
}  // namespace keth::bitboard
