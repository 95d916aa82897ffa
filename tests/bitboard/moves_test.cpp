// Tests of the rules core's moves: hand-made positions under both rule sets, and over
// random positions make and take back, the mirror image and the bulk count.
#include "bitboard/moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "engine/notation.h"
#include "support/case_name.h"
#include "support/draughts_positions.h"

namespace keth::bitboard {
namespace {

using test::MakeBoard;

std::set<std::string> MoveTexts(const Position& position, Rules rules) {
  MoveList moves;
  GenerateMoves(position, rules, moves);
  std::set<std::string> texts;
  for (const Move& move : moves) texts.insert(engine::PdnMoveText(move));
  return texts;
}

struct MovesCase {
  std::string name;
  Position position;
  std::set<std::string> keth;     // every move under Keth's rules, PDN landing form
  std::set<std::string> english;  // and under English rules
};

const MovesCase kMovesCases[] = {
    {"start",
     StartPosition(),
     {"9-13", "9-14", "10-14", "10-15", "11-15", "11-16", "12-16"},
     {"9-13", "9-14", "10-14", "10-15", "11-15", "11-16", "12-16"}},
    {"White from the start",
     [] {
       Position p = StartPosition();
       p.toMove = Side::White;
       return p;
     }(),
     {"21-17", "22-17", "22-18", "23-18", "23-19", "24-19", "24-20"},
     {"21-17", "22-17", "22-18", "23-18", "23-19", "24-19", "24-20"}},
    {"a capture anywhere forbids every step",
     MakeBoard(Side::Black, {14, 1}, {}, {18}, {}),
     {"14x23"},
     {"14x23"}},
    {"a capture goes on to its end",
     MakeBoard(Side::Black, {14}, {}, {18, 27}, {}),
     {"14x23x32"},
     {"14x23x32"}},
    {"any capture may be chosen, short or long",
     MakeBoard(Side::Black, {14, 10}, {}, {18, 27, 15}, {}),
     {"14x23x32", "10x19"},
     {"14x23x32", "10x19"}},
    {"men capture forward only",
     MakeBoard(Side::Black, {18}, {}, {14}, {}),
     {"18-22", "18-23"},
     {"18-22", "18-23"}},
    {"kings capture backward", MakeBoard(Side::Black, {}, {18}, {14}, {}), {"18x9"}, {"18x9"}},
    {"a man crowned ends the move",
     MakeBoard(Side::Black, {23}, {}, {26, 25}, {}),
     {"23x30"},
     {"23x30"}},
    {"a king capturing onto the far row",
     MakeBoard(Side::Black, {}, {23}, {26, 25}, {}),
     {"23x30"},
     {"23x30x21"}},
    {"the same for White", MakeBoard(Side::White, {7, 8}, {}, {}, {10}), {"10x3"}, {"10x3x12"}},
    {"a blocked side has no move", MakeBoard(Side::Black, {5}, {}, {9, 14}, {}), {}, {}},
    {"kings step every way",
     MakeBoard(Side::Black, {}, {14}, {32}, {}),
     {"14-9", "14-10", "14-17", "14-18"},
     {"14-9", "14-10", "14-17", "14-18"}},
};

void PrintTo(const MovesCase& c, std::ostream* out) {
  *out << c.name;
}

class HandMadePositions : public ::testing::TestWithParam<MovesCase> {};

TEST_P(HandMadePositions, GiveExactlyTheirMoves) {
  const MovesCase& c = GetParam();
  ASSERT_TRUE(IsValid(c.position));
  EXPECT_EQ(MoveTexts(c.position, Rules::Keth), c.keth);
  EXPECT_EQ(MoveTexts(c.position, Rules::English), c.english);
}

INSTANTIATE_TEST_SUITE_P(Rules, HandMadePositions, ::testing::ValuesIn(kMovesCases),
                         [](const auto& info) {
                           return test::CaseName(info.index, info.param.name);
                         });

TEST(Moves, AKingsLoopTakenBothWaysIsOneMoveOfTwoPaths) {
  // The king on 10 takes 14, 22, 23 and 15 round the square and ends where it began,
  // clockwise or the other way.
  const Position p = MakeBoard(Side::Black, {}, {10}, {14, 15, 22, 23}, {});
  MoveList moves;
  ASSERT_EQ(GenerateMoves(p, Rules::Keth, moves), 1u);
  EXPECT_EQ(moves[0].paths, 2);
  EXPECT_EQ(moves[0].from, moves[0].to);
  EXPECT_EQ(Count(moves[0].captured), 4);
  EXPECT_EQ(CountMoves(p, Rules::Keth), 2u);
  const Position after = Played(p, moves[0]);
  EXPECT_EQ(after.white, 0u);
  EXPECT_EQ(after.black, p.black);
  EXPECT_EQ(after.kings, p.kings & p.black);
}

TEST(Moves, CrowningAndTakingKingsIsRecordedInTheMove) {
  MoveList moves;
  GenerateMoves(MakeBoard(Side::Black, {23}, {}, {26}, {25}), Rules::Keth, moves);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_TRUE(moves[0].Crowns());
  EXPECT_FALSE(moves[0].MovesKing());
  GenerateMoves(MakeBoard(Side::Black, {}, {14}, {}, {18}), Rules::Keth, moves);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_TRUE(moves[0].MovesKing());
  EXPECT_EQ(moves[0].capturedKings, SquareBit(17));
}

// Random positions and the positions of random games, under both rule sets.
std::vector<Position> SamplePositions() {
  std::mt19937 random(20241);
  std::vector<Position> positions;
  for (int i = 0; i < 3000; ++i) positions.push_back(test::RandomBoard(random, 1 + i % 12));
  for (int game = 0; game < 60; ++game) {
    for (const Position& p :
         test::RandomGame(random, game % 2 ? Rules::English : Rules::Keth, 120)) {
      positions.push_back(p);
    }
  }
  return positions;
}

Move MirroredMove(const Move& move) {
  Move mirror = move;
  mirror.from = static_cast<std::uint8_t>(31 - move.from);
  mirror.to = static_cast<std::uint8_t>(31 - move.to);
  mirror.captured = bitboard::Mirrored(move.captured);
  mirror.capturedKings = bitboard::Mirrored(move.capturedKings);
  for (int i = 0; i + 1 < move.hops; ++i)
    mirror.via[i] = static_cast<std::uint8_t>(31 - move.via[i]);
  return mirror;
}

TEST(Moves, MakeAndTakeBackRestoreEveryPosition) {
  for (const Position& p : SamplePositions()) {
    for (Rules rules : {Rules::Keth, Rules::English}) {
      MoveList moves;
      GenerateMoves(p, rules, moves);
      for (const Move& move : moves) {
        Position walked = p;
        MakeMove(walked, move);
        ASSERT_TRUE(IsValid(walked)) << PositionText(p) << " " << engine::PdnMoveText(move);
        EXPECT_EQ(walked.toMove, Other(p.toMove));
        EXPECT_EQ(Count(walked.Pieces(p.toMove)), Count(p.Pieces(p.toMove)));
        EXPECT_EQ(Count(walked.Pieces(Other(p.toMove))),
                  Count(p.Pieces(Other(p.toMove))) - Count(move.captured));
        UnmakeMove(walked, move);
        ASSERT_EQ(walked, p) << PositionText(p) << " " << engine::PdnMoveText(move);
      }
    }
  }
}

TEST(Moves, TheMirrorImageHasTheMirroredMoves) {
  for (const Position& p : SamplePositions()) {
    for (Rules rules : {Rules::Keth, Rules::English}) {
      MoveList moves;
      MoveList mirrored;
      GenerateMoves(p, rules, moves);
      GenerateMoves(Mirrored(p), rules, mirrored);
      ASSERT_EQ(moves.size(), mirrored.size()) << PositionText(p);
      std::set<std::string> expected;
      std::set<std::string> found;
      for (const Move& move : moves) {
        expected.insert(engine::PdnMoveText(MirroredMove(move)));
        EXPECT_EQ(Mirrored(Played(p, move)), Played(Mirrored(p), MirroredMove(move)));
      }
      for (const Move& move : mirrored) found.insert(engine::PdnMoveText(move));
      EXPECT_EQ(found, expected) << PositionText(p);
    }
  }
}

TEST(Moves, TheBulkCountIsThePathsOfTheListedMoves) {
  for (const Position& p : SamplePositions()) {
    for (Rules rules : {Rules::Keth, Rules::English}) {
      MoveList moves;
      GenerateMoves(p, rules, moves);
      ASSERT_FALSE(moves.overflow());
      std::uint64_t paths = 0;
      for (const Move& move : moves) paths += move.paths;
      EXPECT_EQ(CountMoves(p, rules), paths) << PositionText(p);
      EXPECT_EQ(HasCapture(p), !moves.empty() && moves[0].IsCapture());
      Position other = p;
      other.toMove = Other(p.toMove);
      EXPECT_EQ(ThreatensCapture(p), HasCapture(other));
    }
  }
}

TEST(Moves, EnglishKingsGoOnWhereKethKingsStop) {
  // Every English move is a Keth move, or goes on from one that ended with a king that had
  // captured onto the far row.
  for (const Position& p : SamplePositions()) {
    MoveList keth;
    MoveList english;
    GenerateMoves(p, Rules::Keth, keth);
    GenerateMoves(p, Rules::English, english);
    const Bits crownRow = p.toMove == Side::Black ? kBlackCrownRow : kWhiteCrownRow;
    auto prefixOf = [](const Move& shorter, const Move& longer) {
      if (shorter.from != longer.from || shorter.hops >= longer.hops) return false;
      for (int i = 0; i < shorter.hops; ++i) {
        if (shorter.Landing(i) != longer.Landing(i)) return false;
      }
      return (longer.captured & shorter.captured) == shorter.captured;
    };
    for (const Move& e : english) {
      const bool same =
          std::any_of(keth.begin(), keth.end(), [&](const Move& k) { return k.SameMove(e); });
      const bool extends = std::any_of(keth.begin(), keth.end(), [&](const Move& k) {
        return k.MovesKing() && (SquareBit(k.to) & crownRow) && prefixOf(k, e);
      });
      EXPECT_TRUE(same || extends) << PositionText(p) << " " << engine::PdnMoveText(e);
    }
    for (const Move& k : keth) {
      const bool same =
          std::any_of(english.begin(), english.end(), [&](const Move& e) { return k.SameMove(e); });
      const bool cut = std::any_of(english.begin(), english.end(),
                                   [&](const Move& e) { return prefixOf(k, e); });
      EXPECT_TRUE(same || cut) << PositionText(p) << " " << engine::PdnMoveText(k);
    }
  }
}

}  // namespace
}  // namespace keth::bitboard
