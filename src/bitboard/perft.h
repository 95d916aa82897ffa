// Perft: the number of leaves of the move tree to a depth, every hop sequence one branch,
// counted without playing the moves of the last level.
#pragma once

#include <cstdint>
#include <vector>

#include "bitboard/moves.h"

namespace keth::bitboard {

// 1 at depth 0; a side without a legal move ends its branch (no leaves below it).
std::uint64_t Perft(const Position& position, Rules rules, int depth);

// The leaves below each move of the position, in the order GenerateMoves lists them
// (each counted for all its hop sequences).
struct DivideEntry {
  Move move;
  std::uint64_t leaves = 0;
};
std::vector<DivideEntry> Divide(const Position& position, Rules rules, int depth);

}  // namespace keth::bitboard
