// Tests of the search: shots, the same move under the same limits, stopping, node limits,
// repetition, wins without tables, every strength; the evaluation; the table's freshness.
#include "engine/search.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "engine/engine.h"
#include "engine/evaluation.h"
#include "engine/notation.h"
#include "support/case_name.h"
#include "support/draughts_positions.h"

namespace keth::engine {
namespace {

using bitboard::Move;
using bitboard::MoveList;
using bitboard::Position;
using bitboard::Rules;
using bitboard::Side;
using test::MakeBoard;

Position Read(const std::string& text) {
  const auto position = bitboard::ReadPositionText(text);
  EXPECT_TRUE(position.has_value()) << text;
  return position.value_or(bitboard::StartPosition());
}

bool Legal(const Position& p, Rules rules, const Move& move) {
  MoveList moves;
  bitboard::GenerateMoves(p, rules, moves);
  for (const Move& m : moves) {
    if (m.SameMove(move)) return true;
  }
  return false;
}

struct ShotCase {
  std::string name;
  std::string position;
  std::string shot;  // the one good move, Hub form
};

// Positions from play where one sacrifice wins: every other move is at least two men
// worse (found and checked with deep searches of each move).
const ShotCase kShots[] = {
    {"White gives a man on 17 and wins the game", "Weebebeebbeeebbbeeeeewwwewewewewe", "22-17"},
    {"Black gives a man on 16 for three", "Bbbebbbbbebbbebeewewwweeewwwwweww", "11-16"},
    {"Black gives a man on 15 and breaks through", "Bbbebeebbbbbbbeeeewwewweewwewweew", "11-15"},
};

void PrintTo(const ShotCase& c, std::ostream* out) {
  *out << c.name;
}

class Shots : public ::testing::TestWithParam<ShotCase> {};

TEST_P(Shots, AreFoundAsTheOnlyGoodMove) {
  const Position p = Read(GetParam().position);
  Engine engine;
  SearchLimits limits;
  limits.depth = 10;
  const SearchResult result = engine.Think(p, {}, limits);
  ASSERT_TRUE(result.hasMove);
  EXPECT_EQ(HubMoveText(result.best), GetParam().shot);
  EXPECT_GE(result.score, 150);
  // It is a sacrifice: the other side must take at once.
  EXPECT_TRUE(bitboard::HasCapture(bitboard::Played(p, result.best)));
  // Any other move leaves the side to move at least a man and a half worse off.
  MoveList moves;
  bitboard::GenerateMoves(p, Rules::Keth, moves);
  for (const Move& other : moves) {
    if (other.SameMove(result.best)) continue;
    const Position after = bitboard::Played(p, other);
    const SearchResult reply = engine.Think(after, {p}, limits);
    EXPECT_LE(-reply.score, result.score - 150) << HubMoveText(other);
  }
}

INSTANTIATE_TEST_SUITE_P(Search, Shots, ::testing::ValuesIn(kShots), [](const auto& info) {
  return test::CaseName(info.index, info.param.name);
});

TEST(Search, TheSameLimitsGiveTheSameMoveEveryTime) {
  std::mt19937 random(11);
  for (int game = 0; game < 6; ++game) {
    const std::vector<Position> line = test::RandomGame(random, Rules::Keth, 20 + 4 * game);
    const Position p = line.back();
    SearchLimits limits;
    limits.nodes = 20000 + 5000 * game;
    Engine first;
    Engine second;
    const SearchResult a = first.Think(p, {}, limits);
    first.Think(bitboard::StartPosition(), {}, limits);  // whatever it searched before
    const SearchResult b = first.Think(p, {}, limits);
    const SearchResult c = second.Think(p, {}, limits);
    ASSERT_EQ(a.hasMove, b.hasMove);
    if (!a.hasMove) continue;
    EXPECT_TRUE(a.best.SameMove(b.best));
    EXPECT_TRUE(a.best.SameMove(c.best));
    EXPECT_EQ(a.score, c.score);
    EXPECT_EQ(a.nodes, b.nodes);
    EXPECT_EQ(a.nodes, c.nodes);
    EXPECT_LE(a.nodes, limits.nodes);
  }
}

TEST(Search, AStopRequestedBeforeHandStillGivesALegalMove) {
  std::stop_source source;
  source.request_stop();
  Engine engine;
  SearchLimits limits;
  limits.infinite = true;
  const SearchResult result =
      engine.Think(bitboard::StartPosition(), {}, limits, source.get_token());
  ASSERT_TRUE(result.hasMove);
  EXPECT_TRUE(Legal(bitboard::StartPosition(), Rules::Keth, result.best));
}

TEST(Search, AnEndlessSearchEndsWhenStoppedFromAnotherThread) {
  Engine engine;
  SearchLimits limits;
  limits.infinite = true;
  int iterations = 0;
  SearchResult result;
  std::jthread thinker([&](std::stop_token stop) {
    result = engine.Think(bitboard::StartPosition(), {}, limits, stop,
                          [&](const SearchInfo&) { ++iterations; });
  });
  while (iterations < 3) std::this_thread::yield();
  thinker.request_stop();
  thinker.join();
  ASSERT_TRUE(result.hasMove);
  EXPECT_TRUE(Legal(bitboard::StartPosition(), Rules::Keth, result.best));
  EXPECT_GE(result.depth, 3);
}

TEST(Search, TwoEnginesMaySearchAtOnce) {
  SearchLimits limits;
  limits.depth = 9;
  Engine alone;
  const SearchResult expected = alone.Think(bitboard::StartPosition(), {}, limits);
  SearchResult results[2];
  {
    std::jthread a([&] {
      Engine e;
      results[0] = e.Think(bitboard::StartPosition(), {}, limits);
    });
    std::jthread b([&] {
      Engine e;
      results[1] = e.Think(bitboard::StartPosition(), {}, limits);
    });
  }
  for (const SearchResult& r : results) {
    EXPECT_TRUE(r.best.SameMove(expected.best));
    EXPECT_EQ(r.nodes, expected.nodes);
  }
}

TEST(Search, ARepetitionIsTakenAsADraw) {
  // Black's lone king against three: lost. The game went 1 (king on 1, White to move),
  // 30-26, 1-5, 26-30: back to 1 is a repetition, so the engine takes it.
  const Position q = MakeBoard(Side::White, {}, {1}, {}, {30, 31, 32});
  const Position r = MakeBoard(Side::Black, {}, {1}, {}, {26, 31, 32});
  const Position s = MakeBoard(Side::White, {}, {5}, {}, {26, 31, 32});
  const Position p = MakeBoard(Side::Black, {}, {5}, {}, {30, 31, 32});
  Engine engine;
  SearchLimits limits;
  limits.depth = 6;
  const SearchResult fresh = engine.Think(p, {}, limits);
  EXPECT_LT(fresh.score, -150);
  const SearchResult repeated = engine.Think(p, {q, r, s}, limits);
  EXPECT_EQ(HubMoveText(repeated.best), "5-1");
  EXPECT_EQ(repeated.score, 0);
}

TEST(Search, FindsAForcedWinWithoutTables) {
  // Two kings against one cornered king: a win the search sees to its end.
  const Position p = MakeBoard(Side::Black, {}, {23, 28}, {}, {32});
  Engine engine;
  SearchLimits limits;
  limits.depth = 12;
  const SearchResult result = engine.Think(p, {}, limits);
  EXPECT_GT(result.score, kMateBound);
}

TEST(Search, NodeLimitsAreKept) {
  Engine engine;
  for (std::uint64_t nodes : {1ull, 100ull, 5000ull, 123456ull}) {
    SearchLimits limits;
    limits.nodes = nodes;
    const SearchResult result = engine.Think(bitboard::StartPosition(), {}, limits);
    ASSERT_TRUE(result.hasMove);
    EXPECT_LE(result.nodes, nodes);
    EXPECT_TRUE(Legal(bitboard::StartPosition(), Rules::Keth, result.best));
  }
}

TEST(Search, ASideWithoutMovesHasNoMove) {
  Engine engine;
  SearchLimits limits;
  limits.depth = 4;
  EXPECT_FALSE(engine.Think(MakeBoard(Side::Black, {5}, {}, {9, 14}, {}), {}, limits).hasMove);
  EXPECT_FALSE(engine.Think(MakeBoard(Side::Black, {}, {}, {9}, {}), {}, limits).hasMove);
}

TEST(Search, EveryStrengthPlaysLegalMovesUnderBothRules) {
  std::mt19937 random(3);
  for (int strength = kWeakestStrength; strength <= kTopStrength; ++strength) {
    for (Rules rules : {Rules::Keth, Rules::English}) {
      Engine engine;
      engine.SetStrength(strength);
      engine.SetRules(rules);
      const std::vector<Position> line = test::RandomGame(random, rules, 30);
      SearchLimits limits;
      limits.nodes = 3000;
      const SearchResult result = engine.Think(line.back(), {}, limits);
      if (!result.hasMove) continue;
      EXPECT_TRUE(Legal(line.back(), rules, result.best)) << strength;
    }
  }
}

TEST(Evaluation, SeesBothSidesAlike) {
  std::mt19937 random(9);
  const EvalWeights weights;
  for (int i = 0; i < 3000; ++i) {
    const Position p = test::RandomBoard(random, 1 + i % 12);
    EXPECT_EQ(Evaluate(p, weights), Evaluate(bitboard::Mirrored(p), weights))
        << bitboard::PositionText(p);
  }
  EXPECT_EQ(Evaluate(bitboard::StartPosition(), weights), weights.weights[2 * kSideToMove]);
  // A man ahead is about a man ahead.
  const Position up = MakeBoard(Side::Black, {1, 2, 3, 9}, {}, {30, 31, 32}, {});
  EXPECT_GT(Evaluate(up, weights), 50);
  Position theirTurn = up;
  theirTurn.toMove = Side::White;
  EXPECT_LT(Evaluate(theirTurn, weights), -50);
}

TEST(Evaluation, IsTheWeightedSumOfItsFeatures) {
  std::mt19937 random(10);
  const EvalWeights weights;
  for (int i = 0; i < 3000; ++i) {
    const Position p = test::RandomBoard(random, 1 + i % 12);
    const EvalFeatures features = Features(p);
    int early = 0;
    int late = 0;
    for (const auto& [term, count] : features.counts) {
      ASSERT_GE(term, 0);
      ASSERT_LT(term, kTermCount);
      early += weights.weights[2 * term] * count;
      late += weights.weights[2 * term + 1] * count;
    }
    EXPECT_EQ(Evaluate(p, weights), (early * features.middle + late * (20 - features.middle)) / 20)
        << bitboard::PositionText(p);
  }
}

}  // namespace
}  // namespace keth::engine

namespace keth::engine {
namespace {

TEST(TranspositionTable, AFreshSearchFindsNothingOfEarlierOnes) {
  TranspositionTable table(1);
  table.NewSearch(true);
  table.Store(42, 100, 5, Bound::Exact, 3);
  ASSERT_NE(table.Find(42), nullptr);
  EXPECT_EQ(table.Find(42)->move, 4);
  EXPECT_EQ(table.Find(43), nullptr);
  table.NewSearch(false);
  EXPECT_NE(table.Find(42), nullptr);  // a game's next move may use what was found
  table.NewSearch(true);
  EXPECT_EQ(table.Find(42), nullptr);  // a search under fixed limits starts from nothing
  // Many searches later the numbering wraps; old entries still stay hidden.
  table.Store(7, 1, 1, Bound::Lower, -1);
  for (int i = 0; i < 70000; ++i) table.NewSearch(false);
  table.NewSearch(true);
  EXPECT_EQ(table.Find(7), nullptr);
  EXPECT_GE(table.bytes(), 512u * 1024);
  EXPECT_LE(table.bytes(), 1024u * 1024);
}

}  // namespace
}  // namespace keth::engine
