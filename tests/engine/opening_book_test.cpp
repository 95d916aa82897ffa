// Tests of the opening book: every entry is a position with a legal move under both rule
// sets, and the engine plays it only in searches against a clock at its best strengths.
#include "engine/opening_book.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/notation.h"

namespace keth::engine {
namespace {

using bitboard::Position;
using bitboard::Rules;

TEST(OpeningBook, HoldsALegalMoveForEachOfItsPositions) {
  const std::vector<std::string> positions = BookPositions();
  EXPECT_GT(positions.size(), 1000u);
  for (const std::string& text : positions) {
    const auto p = bitboard::ReadPositionText(text);
    ASSERT_TRUE(p.has_value()) << text;
    EXPECT_TRUE(BookMove(*p, Rules::Keth).has_value()) << text;
    EXPECT_TRUE(BookMove(*p, Rules::English).has_value()) << text;
  }
  // The start and every first move are in it.
  const Position start = bitboard::StartPosition();
  EXPECT_TRUE(BookMove(start, Rules::Keth).has_value());
  bitboard::MoveList moves;
  bitboard::GenerateMoves(start, Rules::Keth, moves);
  for (const bitboard::Move& move : moves) {
    EXPECT_TRUE(BookMove(bitboard::Played(start, move), Rules::Keth).has_value())
        << HubMoveText(move);
  }
  // A position far from the openings is not.
  EXPECT_FALSE(
      BookMove(*bitboard::ReadPositionText("BeeeeeeeeeeeeeBeeeeBeeeeeeeeeeeeW"), Rules::Keth));
}

TEST(OpeningBook, IsPlayedAgainstAClockAtTheBestStrengths) {
  const Position start = bitboard::StartPosition();
  SearchLimits clock;
  clock.moveTime = 5;
  Engine engine;
  const SearchResult booked = engine.Think(start, {}, clock);
  EXPECT_TRUE(booked.fromBook);
  EXPECT_TRUE(booked.best.SameMove(*BookMove(start, Rules::Keth)));
  SearchLimits depth;
  depth.depth = 3;
  EXPECT_FALSE(engine.Think(start, {}, depth).fromBook);
  engine.SetStrength(3);
  clock.moveTime = 0.01;
  EXPECT_FALSE(engine.Think(start, {}, clock).fromBook);
  engine.SetStrength(kTopStrength);
  engine.SetBook(false);
  EXPECT_FALSE(engine.Think(start, {}, clock).fromBook);
}

}  // namespace
}  // namespace keth::engine
