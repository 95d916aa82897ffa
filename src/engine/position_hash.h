// A 64-bit key of a position for the transposition table and repetition checks: the
// three sets of squares and the side to move mixed so that nearby positions spread apart.
#pragma once

#include <cstdint>

#include "bitboard/position.h"

namespace keth::engine {

constexpr std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDULL;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ULL;
  x ^= x >> 33;
  return x;
}

inline std::uint64_t PositionKey(const bitboard::Position& position) {
  const std::uint64_t side = position.toMove == bitboard::Side::White ? 0x9E3779B97F4A7C15ULL : 0;
  return Mix(Mix(Mix(position.black + 0x5851F42D4C957F2DULL) ^ position.white) ^ position.kings) ^
         side;
}

}  // namespace keth::engine
