// The starting position, the mirror image (colours swapped, board turned) and the text
// form of a position, read with every square checked.
#include "bitboard/position.h"

namespace keth::bitboard {

Position StartPosition() {
  Position start;
  start.black = SquaresBetween(0, 11);
  start.white = SquaresBetween(20, 31);
  return start;
}

Position Mirrored(const Position& position) {
  Position mirror;
  mirror.black = bitboard::Mirrored(position.white);
  mirror.white = bitboard::Mirrored(position.black);
  mirror.kings = bitboard::Mirrored(position.kings);
  mirror.toMove = Other(position.toMove);
  return mirror;
}

bool IsValid(const Position& position) {
  const Bits pieces = position.black | position.white;
  if ((position.black & position.white) != 0) return false;
  if ((pieces & ~kAllSquares) != 0 || (position.kings & ~pieces) != 0) return false;
  if ((position.Men(Side::Black) & kBlackCrownRow) != 0) return false;
  return (position.Men(Side::White) & kWhiteCrownRow) == 0;
}

std::string PositionText(const Position& position) {
  std::string text(1, position.toMove == Side::Black ? 'B' : 'W');
  for (int square = 0; square < kSquares; ++square) {
    const Bits bit = SquareBit(square);
    char c = 'e';
    if (position.black & bit) c = 'b';
    if (position.white & bit) c = 'w';
    if (position.kings & bit) c = static_cast<char>(c - 'a' + 'A');
    text += c;
  }
  return text;
}

std::optional<Position> ReadPositionText(std::string_view text) {
  if (text.size() != 1 + kSquares) return std::nullopt;
  Position position;
  if (text[0] == 'W') {
    position.toMove = Side::White;
  } else if (text[0] != 'B') {
    return std::nullopt;
  }
  for (int square = 0; square < kSquares; ++square) {
    const Bits bit = SquareBit(square);
    switch (text[1 + square]) {
      case 'B':
        position.kings |= bit;
        [[fallthrough]];
      case 'b':
        position.black |= bit;
        break;
      case 'W':
        position.kings |= bit;
        [[fallthrough]];
      case 'w':
        position.white |= bit;
        break;
      case 'e':
        break;
      default:
        return std::nullopt;
    }
  }
  if (!IsValid(position)) return std::nullopt;
  return position;
}

}  // namespace keth::bitboard
