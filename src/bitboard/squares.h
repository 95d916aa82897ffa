// The board as bits: the 32 dark squares in English draughts numbering, laid out with a
// blank bit after every eight squares so that each diagonal direction is one fixed shift.
#pragma once

#include <bit>
#include <cstdint>

namespace keth::bitboard {

// A set of squares. Square s (0..31, English number s + 1) is bit s + s / 8; bits 8, 17
// and 26 and everything from bit 35 up are never set. Black's men start on squares 1-12
// and move toward the higher numbers (shifts +4 and +5), White's start on 21-32 and move
// toward the lower ones (-4 and -5).
using Bits = std::uint64_t;

constexpr int kSquares = 32;

constexpr int BitOfSquare(int square) {
  return square + square / 8;
}
constexpr int SquareOfBit(int bit) {
  return bit - bit / 9;
}
constexpr Bits SquareBit(int square) {
  return Bits{1} << BitOfSquare(square);
}

constexpr Bits SquaresBetween(int first, int last) {
  Bits bits = 0;
  for (int s = first; s <= last; ++s) bits |= SquareBit(s);
  return bits;
}

constexpr Bits kAllSquares = SquaresBetween(0, 31);
// The row where each side's men are crowned: squares 29-32 for Black, 1-4 for White.
constexpr Bits kBlackCrownRow = SquaresBetween(28, 31);
constexpr Bits kWhiteCrownRow = SquaresBetween(0, 3);

// The number of squares in a set. Written out rather than std::popcount: without a
// processor-specific build that is a library call, and this is several times faster.
inline int Count(Bits bits) {
  bits = bits - ((bits >> 1) & 0x5555555555555555ULL);
  bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((bits * 0x0101010101010101ULL) >> 56);
}
inline int LowestBit(Bits bits) {
  return std::countr_zero(bits);
}
inline int LowestSquare(Bits bits) {
  return SquareOfBit(std::countr_zero(bits));
}
// The row of a square counted from Black's side: 0 for squares 1-4, 7 for 29-32.
constexpr int RowOfSquare(int square) {
  return square / 4;
}

// Mirrors a set of squares through the centre of the board: square s becomes 31 - s.
// In this layout that is reversing the 35 bits.
inline Bits Mirrored(Bits bits) {
  bits = ((bits >> 1) & 0x5555555555555555ULL) | ((bits & 0x5555555555555555ULL) << 1);
  bits = ((bits >> 2) & 0x3333333333333333ULL) | ((bits & 0x3333333333333333ULL) << 2);
  bits = ((bits >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((bits & 0x0F0F0F0F0F0F0F0FULL) << 4);
  bits = __builtin_bswap64(bits);
  return bits >> (64 - 35);
}

}  // namespace keth::bitboard
