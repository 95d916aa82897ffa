// Tests of the legal-move generator: the published perft counts from the starting position,
// agreement with the rule checks over many random games and positions, and hand-made
// positions for captures, crowning, the king's capture onto row 1 and a blocked side.
#include "rules/move_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "rules/board_model.h"
#include "rules/rules.h"
#include "support/screen_text.h"

namespace keth {
namespace {

using test::kNoKings;
using test::MakePosition;

BoardState Start() {
  BoardState board;
  InitBoard(board);
  return board;
}

// Leaf counts of English draughts from the starting position, as independent engines
// publish them.
struct PerftCase {
  int depth;
  std::uint64_t leaves;
};
constexpr PerftCase kPublishedPerft[] = {{1, 7},    {2, 49},    {3, 302},    {4, 1469},
                                         {5, 7361}, {6, 36768}, {7, 179740}, {8, 845931}};

TEST(Perft, MatchesThePublishedCountsToDepthEight) {
  const BoardState start = Start();
  for (const PerftCase& c : kPublishedPerft) {
    EXPECT_EQ(Perft(start, 1, c.depth), c.leaves) << "depth " << c.depth;
  }
}

TEST(Perft, PlayerTwoFromItsOwnSideCountsTheSame) {
  BoardState start = Start();
  for (int row = 1; row <= 8; ++row) {
    for (char& c : start.PieceGrid[row]) c = c == '2' ? '1' : c == '1' ? '2' : c;
  }
  for (int depth = 1; depth <= 6; ++depth) {
    EXPECT_EQ(Perft(start, 2, depth), kPublishedPerft[depth - 1].leaves) << "depth " << depth;
  }
}

TEST(Perft, DepthZeroIsOneLeafAndAnEmptySideHasNone) {
  BoardState empty = MakePosition({"........", "........", "........", ".1......", "........",
                                   "........", "........", "........"},
                                  kNoKings);
  EXPECT_EQ(Perft(empty, 1, 0), 1u);
  EXPECT_EQ(Perft(empty, 1, 3), 0u);
}

// ---- Agreement with the rule checks. ----

// Every whole move as move entry would have it made: every FROM and TO square put to the
// chain check and the rule checks, accepted hops carried out, and the sequence continued
// exactly when the hop captured, another capture may follow and the piece can capture.
void AllMovesByTheChecks(const BoardState& board, int player, int chainRow, int chainCol,
                         std::vector<Hop>& path, std::vector<LegalMove>& found) {
  for (int from = 0; from < 64; ++from) {
    for (int to = 0; to < 64; ++to) {
      MoveState move;
      move.FromRow = from / 8 + 1;
      move.FromCol = from % 8 + 1;
      move.ToRow = to / 8 + 1;
      move.ToCol = to % 8 + 1;
      if (!CheckChain(move, chainRow, chainCol).empty()) continue;
      const HopVerdict verdict = CheckMove(board, move, player);
      if (!verdict.accepted()) continue;
      BoardState next = board;
      ApplyMove(next, move, verdict.CaptureDirection);
      path.push_back(
          Hop{move.FromRow, move.FromCol, move.ToRow, move.ToCol, verdict.CaptureDirection});
      const bool goesOn = verdict.CaptureDirection != 0 && verdict.ChainAllowed == 1 &&
                          FindFurtherCapture(next, move.ToRow, move.ToCol) == 1;
      if (goesOn) {
        AllMovesByTheChecks(next, player, move.ToRow, move.ToCol, path, found);
      } else {
        found.push_back(LegalMove{path, next});
      }
      path.pop_back();
    }
  }
}

std::vector<LegalMove> AllMovesByTheChecks(const BoardState& board, int player) {
  std::vector<Hop> path;
  std::vector<LegalMove> found;
  AllMovesByTheChecks(board, player, 0, 0, path, found);
  return found;
}

// A move written out: its hops, then both grids after it.
std::string MoveKey(const LegalMove& move) {
  std::string key;
  for (const Hop& h : move.hops) {
    key += std::to_string(h.fromRow) + std::to_string(h.fromCol) + std::to_string(h.toRow) +
           std::to_string(h.toCol) + "/" + std::to_string(h.CaptureDirection) + " ";
  }
  for (int row = 1; row <= 8; ++row) key += "|" + move.after.PieceGrid[row];
  for (int row = 1; row <= 8; ++row) key += "|" + move.after.KingGrid[row];
  return key;
}

std::vector<std::string> SortedKeys(const std::vector<LegalMove>& moves) {
  std::vector<std::string> keys;
  for (const LegalMove& m : moves) keys.push_back(MoveKey(m));
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::string Describe(const BoardState& board, int player) {
  std::string text = "player " + std::to_string(player) + " to move\n";
  for (int row = 1; row <= 8; ++row)
    text += board.PieceGrid[row] + "  " + board.KingGrid[row] + "\n";
  return text;
}

// What the compared positions held, so that the test shows it saw the cases that matter.
struct Seen {
  long positions = 0;
  long moves = 0;
  long sequences = 0;          // moves of two hops or more
  long choiceOfCaptures = 0;   // positions with more than one capturing move
  long crowningCaptures = 0;   // a man's capture onto row 1 that ends the move
  long kingStopsOnRowOne = 0;  // a king's capture onto row 1 where it could capture on
  long blocked = 0;            // pieces, but no legal move
};

bool HasPieces(const BoardState& board, int player) {
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 8; ++column) {
      if (ReadSquare(board.PieceGrid, row, column) == MoverMark(player)) return true;
    }
  }
  return false;
}

void Tally(Seen& seen, const BoardState& board, int player, const std::vector<LegalMove>& moves) {
  ++seen.positions;
  seen.moves += static_cast<long>(moves.size());
  if (moves.empty() && HasPieces(board, player)) ++seen.blocked;
  long captures = 0;
  for (const LegalMove& m : moves) {
    if (m.Captures()) ++captures;
    if (m.hops.size() > 1) ++seen.sequences;
    const Hop& last = m.hops.back();
    if (last.CaptureDirection == 0 || last.toRow != 1) continue;
    const BoardState before = PositionAfterHops(board, m.hops, m.hops.size() - 1);
    if (!IsKing(before, last.fromRow, last.fromCol)) {
      ++seen.crowningCaptures;
    } else if (FindFurtherCapture(m.after, last.toRow, last.toCol) == 1) {
      ++seen.kingStopsOnRowOne;
    }
  }
  if (captures > 1) ++seen.choiceOfCaptures;
}

// Compares the generator with the checks on one position; returns the checks' moves.
void Report(const Seen& seen) {
  std::printf(
      "compared %ld positions, %ld moves: %ld sequences, %ld positions with a choice of "
      "captures, %ld crowning captures, %ld king captures stopped on row 1, %ld blocked\n",
      seen.positions, seen.moves, seen.sequences, seen.choiceOfCaptures, seen.crowningCaptures,
      seen.kingStopsOnRowOne, seen.blocked);
}

std::vector<LegalMove> Compare(const BoardState& board, int player, Seen& seen) {
  const std::vector<LegalMove> byChecks = AllMovesByTheChecks(board, player);
  const std::vector<LegalMove> generated = LegalMoves(board, player);
  EXPECT_EQ(SortedKeys(generated), SortedKeys(byChecks)) << Describe(board, player);
  EXPECT_EQ(CountLegalMoves(board, player), byChecks.size()) << Describe(board, player);
  Tally(seen, board, player, byChecks);
  return byChecks;
}

TEST(MoveGenerator, AgreesWithTheRuleChecksOverRandomGames) {
  std::mt19937 random(20260307);
  Seen seen;
  for (int game = 0; game < 300 && !testing::Test::HasFailure(); ++game) {
    BoardState board = Start();
    int player = 1;
    for (int ply = 0; ply < 300 && !testing::Test::HasFailure(); ++ply) {
      const std::vector<LegalMove> moves = Compare(board, player, seen);
      if (moves.empty()) break;
      board = moves[std::uniform_int_distribution<std::size_t>(0, moves.size() - 1)(random)].after;
      TurnBoard(board);
      player = player == 1 ? 2 : 1;
    }
  }
  Report(seen);
  EXPECT_GT(seen.positions, 15000);
  EXPECT_GT(seen.sequences, 400);
  EXPECT_GT(seen.choiceOfCaptures, 400);
  EXPECT_GT(seen.crowningCaptures, 200);
  EXPECT_GT(seen.blocked, 5);
}

// A position as the board can hold it after a restore or in a game: light squares "W" or
// blank, pieces of both sides with kings among them, and now and then a king mark that
// is stale (on an empty square, or the other side's digit under a piece).
BoardState RandomPosition(std::mt19937& random) {
  BoardState board = Start();
  auto chance = [&](int percent) {
    return std::uniform_int_distribution<int>(0, 99)(random) < percent;
  };
  const int density = std::uniform_int_distribution<int>(10, 60)(random);
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 8; ++column) {
      char& piece = Square(board.PieceGrid, row, column);
      char& king = Square(board.KingGrid, row, column);
      if ((row + column) % 2 == 0) {
        piece = chance(50) ? 'W' : ' ';
        continue;
      }
      piece = chance(density) ? (chance(50) ? '1' : '2') : ' ';
      king = chance(50) ? 'N' : '0';
      if (piece != ' ' && chance(35)) king = piece;
      if (chance(4)) king = chance(50) ? '1' : '2';
    }
  }
  return board;
}

TEST(MoveGenerator, AgreesWithTheRuleChecksOnRandomPositions) {
  std::mt19937 random(1994);
  Seen seen;
  for (int n = 0; n < 16000 && !testing::Test::HasFailure(); ++n) {
    const BoardState board = RandomPosition(random);
    Compare(board, n % 2 + 1, seen);
  }
  Report(seen);
  EXPECT_GT(seen.sequences, 1000);
  EXPECT_GT(seen.crowningCaptures, 500);
  EXPECT_GT(seen.kingStopsOnRowOne, 30);
  EXPECT_GT(seen.blocked, 40);
}

// ---- Positions made by hand. Player one ("2") moves toward row 1. ----

// The hops of each move as "FROM row, FROM column, TO row, TO column", moves sorted.
std::vector<std::vector<std::string>> HopTexts(const std::vector<LegalMove>& moves) {
  std::vector<std::vector<std::string>> texts;
  for (const LegalMove& m : moves) {
    std::vector<std::string> hops;
    for (const Hop& h : m.hops) {
      hops.push_back(std::to_string(h.fromRow) + std::to_string(h.fromCol) +
                     std::to_string(h.toRow) + std::to_string(h.toCol));
    }
    texts.push_back(hops);
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

struct PositionCase {
  const char* name;
  std::array<const char*, 8> pieces;
  std::array<const char*, 8> kings;
  int player;
  std::vector<std::vector<std::string>> moves;  // sorted
};

const PositionCase kPositionCases[] = {
    {"forced capture leaves no step",
     {"........", "........", "........", "........", ".....1..", "2.....2.", "........",
      "........"},
     kNoKings,
     1,
     {{"6745"}}},
    {"free choice between a short and a long capture",
     {"........", "........", ".1......", "........", ".1...1..", "2.....2.", "........",
      "........"},
     kNoKings,
     1,
     {{"6143", "4321"}, {"6745"}}},
    {"a sequence branches",
     {"........", "........", "........", "..1...1.", "........", "..1.1...", "...2....",
      "........"},
     kNoKings,
     1,
     {{"7452", "5234"}, {"7456", "5638"}}},
    {"a man crowned by a capture stops although it could take on as a king",
     {"........", "..1.1...", ".2......", "........", "........", "........", "........",
      "........"},
     kNoKings,
     1,
     {{"3214"}}},
    {"a king that captures onto row 1 stops there",
     {"........", "..1.1...", ".2......", "........", "........", "........", "........",
      "........"},
     {"........", "........", ".2......", "........", "........", "........", "........",
      "........"},
     1,
     {{"3214"}}},
    {"a king captures backwards and on",
     {"........", "........", "........", "..2.....", "...1....", "........", "...1....",
      "........"},
     {"........", "........", "........", "..2.....", "........", "........", "........",
      "........"},
     1,
     {{"4365", "6583"}}},
    {"a king steps both ways",
     {"........", "........", "........", "..2.....", "........", "........", "........",
      ".......1"},
     {"........", "........", "........", "..2.....", "........", "........", "........",
      "........"},
     1,
     {{"4332"}, {"4334"}, {"4352"}, {"4354"}}},
    {"a blocked side has no move",
     {"........", "........", "........", "........", ".1...1..", "..1.1...", "...2....",
      "........"},
     kNoKings,
     1,
     {}},
    {"player two moves its own men from its own side",
     {"........", "........", "........", "........", "........", "........", "........",
      "1......."},
     kNoKings,
     2,
     {{"8172"}}},
};

TEST(MoveGenerator, HandMadePositions) {
  for (const PositionCase& c : kPositionCases) {
    SCOPED_TRACE(c.name);
    const BoardState board = MakePosition(c.pieces, c.kings);
    EXPECT_EQ(HopTexts(LegalMoves(board, c.player)), c.moves);
    EXPECT_EQ(CountLegalMoves(board, c.player), c.moves.size());
  }
}

TEST(MoveGenerator, PositionAfterIsTheRulesOwnAndTheBoardIsNotTurned) {
  const BoardState start = Start();
  const std::vector<LegalMove> moves = LegalMoves(start, 1);
  ASSERT_EQ(moves.size(), 7u);
  const LegalMove& first = moves.front();  // row 5 first: (6, 1) to (5, 2)
  ASSERT_EQ(first.hops.size(), 1u);
  EXPECT_EQ(first.hops[0], (Hop{6, 1, 5, 2, 0}));
  EXPECT_EQ(first.after.PieceGrid[6], " W2W2W2W");
  EXPECT_EQ(first.after.PieceGrid[5], "W2W W W ");
  EXPECT_EQ(first.after.KingGrid[6], "00N0N0N0");
  EXPECT_EQ(PositionAfterHops(start, first.hops, 1).PieceGrid, first.after.PieceGrid);
  EXPECT_EQ(PositionAfterHops(start, first.hops, 0).PieceGrid, start.PieceGrid);
}

TEST(MoveGenerator, JumpedSquareIsBetweenTheEndsOfACapture) {
  EXPECT_EQ(JumpedSquare(Hop{6, 1, 4, 3, 2}).row, 5);
  EXPECT_EQ(JumpedSquare(Hop{6, 1, 4, 3, 2}).column, 2);
  EXPECT_EQ(JumpedSquare(Hop{6, 1, 5, 2, 0}).row, 0);
}

}  // namespace
}  // namespace keth
