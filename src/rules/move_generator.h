// Every legal move from a position, each a whole move (one hop, or a capture sequence to
// its end) with the position after it, found through the game's own rule checks; perft.
#pragma once

#include <cstdint>
#include <vector>

#include "game/board_state.h"
#include "rules/board_model.h"

namespace keth {

// One hop of a move, in grid squares of the mover's side.
struct Hop {
  int fromRow = 0;
  int fromCol = 0;
  int toRow = 0;
  int toCol = 0;
  int CaptureDirection = 0;  // 0 a plain step; 1..4 the capture (the square jumped over)
  bool operator==(const Hop&) const = default;
};

// The square a capturing hop jumps over; row and column 0 for a plain step.
GridSquare JumpedSquare(const Hop& hop);

struct LegalMove {
  std::vector<Hop> hops;  // one plain hop, or the capturing hops of a sequence in order
  BoardState after;       // the grids once the move is complete, before the board is turned
  bool Captures() const { return !hops.empty() && hops.front().CaptureDirection != 0; }
};

// Every whole move the player to move may make, in the order the squares are scanned
// (rows 1 to 8, columns 1 to 8, then the hop's landing square the same way). Each hop
// is one the rule checks accept, carried out by the rules; a sequence goes on exactly
// while the continuation rule says so. Empty when the side has no legal move.
std::vector<LegalMove> LegalMoves(const BoardState& board, int currentPlayer);

// The number of moves LegalMoves gives, found by the same walk without keeping the
// positions after plain hops.
std::size_t CountLegalMoves(const BoardState& board, int currentPlayer);

// The grids after the first `count` hops of `hops`, carried out on `board` by the rules.
BoardState PositionAfterHops(const BoardState& board, const std::vector<Hop>& hops,
                             std::size_t count);

// The number of leaves of the move tree `depth` moves deep (1 for depth 0). After every
// move the board is turned and the other player moves; a side without a legal move ends
// its branch. The last level is counted with CountLegalMoves.
std::uint64_t Perft(const BoardState& board, int currentPlayer, int depth);

}  // namespace keth
