// The long checks (label "long", left out of the sanitizer pass): perft 11, perft 10 against
// the game's generator, the four-piece tables checked whole and their endings played out.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

#include "bitboard/perft.h"
#include "rules/board_model.h"
#include "rules/move_generator.h"
#include "engine/endgame_check.h"
#include "engine/engine.h"
#include "engine/game_bridge.h"
#include "engine/notation.h"

namespace keth {
namespace {

using bitboard::Position;
using bitboard::Rules;

// Cross-checks the bitboard move generator and the endgame tables against independent counts and
// actual play. The perft tests compare leaf counts with fixed numbers and, move by move, with the
// generator in rules/. The table tests share the sets held by Four: one runs the consistency check
// over them, the other probes sampled positions and lets PlayOut confirm each win or draw with the
// engine moving for both sides.
TEST(LongPerft, ElevenMovesDeepUnderBothRules) {
  EXPECT_EQ(bitboard::Perft(bitboard::StartPosition(), Rules::English, 11), 85242128u);
  EXPECT_EQ(bitboard::Perft(bitboard::StartPosition(), Rules::Keth, 11), 85242128u);
}

TEST(LongPerft, TenMovesDeepAgreesWithTheGamesGeneratorMoveByMove) {
  using Key = std::tuple<int, int, bitboard::Bits>;
  BoardState start;
  InitBoard(start);
  std::map<Key, std::uint64_t> game;
  for (const LegalMove& move : LegalMoves(start, 1)) {
    const auto m = engine::MoveOfHops(bitboard::StartPosition(), Rules::Keth, move.hops, 1);
    ASSERT_TRUE(m.has_value());
    BoardState after = move.after;
    TurnBoard(after);
    // The key leaves out the route, so hop lists that share from, to and captured squares add into
    // one entry. One move is already made, so depth 9 for side 2 completes the ten.
    game[{m->from, m->to, m->captured}] += Perft(after, 2, 9);
  }
  std::map<Key, std::uint64_t> ours;
  for (const bitboard::DivideEntry& e :
       bitboard::Divide(bitboard::StartPosition(), Rules::Keth, 10)) {
    ours[{e.move.from, e.move.to, e.move.captured}] = e.leaves;
  }
  EXPECT_EQ(ours, game);
  std::uint64_t total = 0;
  for (const auto& [key, leaves] : ours) total += leaves;
  EXPECT_EQ(total, 18391564u);
}

const engine::EndgameTables& Four(Rules rules) {
  // The first call builds both sets, whichever rules it asks for; later calls in the same process
  // reuse them.
  static const engine::EndgameTables keth = engine::EndgameTables::Build(Rules::Keth, 4);
  static const engine::EndgameTables english = engine::EndgameTables::Build(Rules::English, 4);
  return rules == Rules::Keth ? keth : english;
}

TEST(LongTables, FourPiecesAreConsistentUnderBothRules) {
  for (Rules rules : {Rules::Keth, Rules::English}) {
    const engine::TableCheck check = engine::CheckTables(Four(rules));
    EXPECT_EQ(check.problem, "");
    EXPECT_GT(check.positions, 6000000u);
    EXPECT_GT(check.wins, check.draws);
    EXPECT_LT(check.longestWin, 254);
  }
}

// Plays the position out, the engine with the tables on both sides, for at most `plies`.
// The side to move's result: 1 won, 0 not decided, -1 lost.
int PlayOut(const Position& start, Rules rules, int plies) {
  // Four's static object owns the tables, so the deleter does nothing; the default one would
  // delete a static.
  auto tables = std::shared_ptr<const engine::EndgameTables>(&Four(rules),
                                                             [](const engine::EndgameTables*) {});
  engine::EngineOptions options;
  options.rules = rules;
  options.hashMegabytes = 1;
  engine::Engine engine(options);
  engine.SetTables(rules, tables);
  engine::SearchLimits limits;
  limits.depth = 4;
  Position p = start;
  for (int ply = 0; ply <= plies; ++ply) {
    bitboard::MoveList moves;
    // The side without a move has lost. Even plies belong to the starter: a win in 3 finds the
    // opponent stuck at ply 3 and returns 1. The loop runs to `plies` inclusive so that this last
    // position is still tested.
    if (bitboard::GenerateMoves(p, rules, moves) == 0) return ply % 2 == 0 ? -1 : 1;
    if (ply == plies) break;
    p = bitboard::Played(p, engine.Think(p, {}, limits).best);
  }
  return 0;
}

TEST(LongTables, WonEndingsAreWonAndDrawnOnesNeverLost) {
  // The fixed seed repeats the same sample on each run.
  std::mt19937 random(12);
  for (Rules rules : {Rules::Keth, Rules::English}) {
    int won = 0;
    int drawn = 0;
    for (const engine::Material& material : engine::EndgameTables::BuildOrder(4)) {
      const engine::SliceIndex index(material);
      for (int n = 0; n < 6; ++n) {
        const auto p = index.PositionAt(random() % index.size());
        // An index may stand for no position; those draws are skipped, not replaced.
        if (!p) continue;
        const engine::TableValue value = Four(rules).Probe(*p);
        if (value.kind == engine::TableValue::Kind::Win) {
          // The winner wins within the distance the tables give, against best defence.
          EXPECT_EQ(PlayOut(*p, rules, value.plies), 1) << bitboard::PositionText(*p);
          ++won;
        } else if (value.kind == engine::TableValue::Kind::Draw) {
          EXPECT_EQ(PlayOut(*p, rules, 120), 0) << bitboard::PositionText(*p);
          ++drawn;
        }
      }
    }
    // Without these minimums, a sample with hardly any wins or draws would pass while testing
    // almost nothing.
    EXPECT_GT(won, 40);
    EXPECT_GT(drawn, 5);
  }
}

}  // namespace
}  // namespace keth
