// Positions for the tests of the rules core and the engine: written by square numbers,
// drawn at random (men never on their crowning row), and met along random games.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "bitboard/moves.h"
#include "bitboard/position.h"

namespace keth::test {

// A position from English square numbers 1..32.
inline bitboard::Position MakeBoard(bitboard::Side toMove, std::initializer_list<int> blackMen,
                                    std::initializer_list<int> blackKings,
                                    std::initializer_list<int> whiteMen,
                                    std::initializer_list<int> whiteKings) {
  bitboard::Position p;
  p.toMove = toMove;
  for (int n : blackMen) p.black |= bitboard::SquareBit(n - 1);
  for (int n : blackKings)
    p.black |= bitboard::SquareBit(n - 1), p.kings |= bitboard::SquareBit(n - 1);
  for (int n : whiteMen) p.white |= bitboard::SquareBit(n - 1);
  for (int n : whiteKings)
    p.white |= bitboard::SquareBit(n - 1), p.kings |= bitboard::SquareBit(n - 1);
  return p;
}

// A number below `n` from the generator, the same on every platform.
inline int Below(std::mt19937& random, int n) {
  return static_cast<int>(random() % static_cast<std::uint32_t>(n));
}

// A position with 1..most pieces a side on random squares; about one piece in `kingShare`
// a king. A man never stands on its crowning row.
inline bitboard::Position RandomBoard(std::mt19937& random, int most, int kingShare = 3) {
  bitboard::Position p;
  p.toMove = Below(random, 2) == 0 ? bitboard::Side::Black : bitboard::Side::White;
  for (int side = 0; side < 2; ++side) {
    const int count = 1 + Below(random, most);
    for (int placed = 0; placed < count;) {
      const int square = Below(random, 32);
      const bitboard::Bits bit = bitboard::SquareBit(square);
      if ((p.black | p.white) & bit) continue;
      bool king = Below(random, kingShare) == 0;
      if (side == 0 && square >= 28) king = true;
      if (side == 1 && square < 4) king = true;
      (side == 0 ? p.black : p.white) |= bit;
      if (king) p.kings |= bit;
      ++placed;
    }
  }
  return p;
}

// The positions of a random game from the start, until a side has no move or `plies`.
inline std::vector<bitboard::Position> RandomGame(std::mt19937& random, bitboard::Rules rules,
                                                  int plies) {
  std::vector<bitboard::Position> game{bitboard::StartPosition()};
  bitboard::MoveList moves;
  while (static_cast<int>(game.size()) <= plies) {
    bitboard::GenerateMoves(game.back(), rules, moves);
    if (moves.empty()) break;
    game.push_back(
        bitboard::Played(game.back(), moves[Below(random, static_cast<int>(moves.size()))]));
  }
  return game;
}

}  // namespace keth::test
