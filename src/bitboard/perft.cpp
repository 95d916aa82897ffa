// Perft by make and take back on one position, the last level counted in bulk:
// each step of a position by counting bits, each capture sequence by walking it.
#include "bitboard/perft.h"

namespace keth::bitboard {

namespace {

std::uint64_t Walk(Position& position, Rules rules, int depth) {
  if (depth == 1) return CountMoves(position, rules);
  MoveList moves;
  GenerateMoves(position, rules, moves);
  std::uint64_t leaves = 0;
  for (const Move& move : moves) {
    MakeMove(position, move);
    leaves += move.paths * Walk(position, rules, depth - 1);
    UnmakeMove(position, move);
  }
  return leaves;
}

}  // namespace

std::uint64_t Perft(const Position& position, Rules rules, int depth) {
  if (depth <= 0) return 1;
  Position walked = position;
  return Walk(walked, rules, depth);
}

std::vector<DivideEntry> Divide(const Position& position, Rules rules, int depth) {
  std::vector<DivideEntry> entries;
  MoveList moves;
  GenerateMoves(position, rules, moves);
  for (const Move& move : moves) {
    entries.push_back({move, move.paths * Perft(Played(position, move), rules, depth - 1)});
  }
  return entries;
}

}  // namespace keth::bitboard
