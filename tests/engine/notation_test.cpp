// Tests of move texts: steps and captures written the Hub way and the PDN way, and read
// back in either form, with the errors for texts that name no move or several.
#include "engine/notation.h"

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/draughts_positions.h"

namespace keth::engine {
namespace {

using bitboard::Position;
using bitboard::Rules;
using bitboard::Side;
using test::MakeBoard;

// Black's man on 14 can take 18 then 27 (to 32), or 19 alone... written out below.
const Position kDouble = MakeBoard(Side::Black, {14}, {}, {18, 27}, {});
// The king's loop on 10 round 14, 15, 22 and 23: one move, two ways round.
const Position kLoop = MakeBoard(Side::Black, {}, {10}, {14, 15, 22, 23}, {});
// Two captures from 15 that end on the same square: over 18 and 26 or over 19 and 27.
const Position kTwoWays = MakeBoard(Side::Black, {}, {15}, {19, 27, 18, 26}, {});

TEST(MoveText, StepsAndCapturesInBothForms) {
  bitboard::MoveList moves;
  bitboard::GenerateMoves(kDouble, Rules::Keth, moves);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(HubMoveText(moves[0]), "14x32x18x27");
  EXPECT_EQ(PdnMoveText(moves[0]), "14x23x32");
  bitboard::GenerateMoves(bitboard::StartPosition(), Rules::Keth, moves);
  EXPECT_EQ(HubMoveText(moves[0]), PdnMoveText(moves[0]));
  EXPECT_NE(HubMoveText(moves[0]).find('-'), std::string::npos);
  bitboard::GenerateMoves(MakeBoard(Side::Black, {14}, {}, {18}, {}), Rules::Keth, moves);
  EXPECT_EQ(HubMoveText(moves[0]), "14x23x18");
  EXPECT_EQ(PdnMoveText(moves[0]), "14x23");
}

struct ReadCase {
  std::string name;
  Position position;
  std::string text;
  std::string move;   // the move read, PDN form; "" when refused
  std::string error;  // part of the refusal
};

const ReadCase kReadCases[] = {
    {"a step", bitboard::StartPosition(), "11-15", "11-15", ""},
    {"a step of White",
     bitboard::Played(bitboard::StartPosition(),
                      [] {
                        bitboard::MoveList m;
                        bitboard::GenerateMoves(bitboard::StartPosition(), Rules::Keth, m);
                        return m[0];
                      }()),
     "22-18", "22-18", ""},
    {"a step that is not there", bitboard::StartPosition(), "11-14", "", "not a legal move"},
    {"a capture by its landings", kDouble, "14x23x32", "14x23x32", ""},
    {"a capture the Hub way", kDouble, "14x32x18x27", "14x23x32", ""},
    {"the squares taken in any order", kDouble, "14x32x27x18", "14x23x32", ""},
    {"a capture by its two ends", kDouble, "14x32", "14x23x32", ""},
    {"a capture cut short", kDouble, "14x23", "", "not a legal move"},
    {"a step where a capture is compulsory", kDouble, "14-17", "", "compulsory"},
    {"a capture written with a dash", kDouble, "14-32", "14x23x32", ""},
    {"two ways round one loop", kLoop, "10x10x14x15x22x23", "10x17x26x19x10", ""},
    {"either way round by landings", kLoop, "10x19x26x17x10", "10x17x26x19x10", ""},
    {"two captures with the same ends", kTwoWays, "15x31", "", "several moves"},
    {"one of them by its landings", kTwoWays, "15x24x31", "15x24x31", ""},
    {"the other the Hub way", kTwoWays, "15x31x18x26", "15x22x31", ""},
    {"letters", bitboard::StartPosition(), "c3-d4", "", "not a move"},
    {"a square past 32", bitboard::StartPosition(), "11-33", "", "not a move"},
    {"square 0", bitboard::StartPosition(), "0-4", "", "not a move"},
    {"nothing", bitboard::StartPosition(), "", "", "not a move"},
    {"one square", bitboard::StartPosition(), "11", "", "not a move"},
    {"dash and cross", kDouble, "14x23-32", "", "not a move"},
    {"a trailing dash", bitboard::StartPosition(), "11-", "", "not a move"},
};

void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadMoveText : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadMoveText, NamesOneLegalMoveOrSaysWhyNot) {
  const ReadCase& c = GetParam();
  const ReadMoveResult result = ReadMove(c.position, Rules::Keth, c.text);
  if (c.move.empty()) {
    EXPECT_FALSE(result.move.has_value()) << PdnMoveText(*result.move);
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
  } else {
    ASSERT_TRUE(result.move.has_value()) << result.error;
    EXPECT_EQ(PdnMoveText(*result.move), c.move);
    // What is written reads back as the same move.
    EXPECT_TRUE(
        ReadMove(c.position, Rules::Keth, HubMoveText(*result.move)).move->SameMove(*result.move));
  }
}

INSTANTIATE_TEST_SUITE_P(Notation, ReadMoveText, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) {
                           return test::CaseName(info.index, info.param.name);
                         });

TEST(MoveText, EveryMoveOfRandomGamesReadsBackInBothForms) {
  std::mt19937 random(21);
  for (int game = 0; game < 30; ++game) {
    const Rules rules = game % 2 ? Rules::English : Rules::Keth;
    for (const Position& p : test::RandomGame(random, rules, 100)) {
      bitboard::MoveList moves;
      bitboard::GenerateMoves(p, rules, moves);
      for (const bitboard::Move& move : moves) {
        for (const std::string& text : {HubMoveText(move), PdnMoveText(move)}) {
          const ReadMoveResult read = ReadMove(p, rules, text);
          if (read.move) {
            EXPECT_TRUE(read.move->SameMove(move)) << bitboard::PositionText(p) << " " << text;
          } else {
            // Only a capture by its ends alone can be ambiguous, and the Hub form never is.
            EXPECT_NE(text, HubMoveText(move)) << read.error;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace keth::engine
