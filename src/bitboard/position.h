// A draughts position as three sets of squares and the side to move, the starting
// position, the colour-swapped mirror image, and the position as a line of text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bitboard/squares.h"

namespace keth::bitboard {

enum class Side : std::uint8_t { Black = 0, White = 1 };

constexpr Side Other(Side side) {
  return side == Side::Black ? Side::White : Side::Black;
}

// Which rules decide a capture sequence. Both: men move and capture forward only, kings
// one square in every direction, capturing is compulsory with a free choice among the
// captures, and a piece goes on capturing while it can. A man that reaches the far row
// is crowned and its move ends. Keth: any piece that lands on the far row while
// capturing ends its move there, a king too. English: a king captures on from there.
enum class Rules : std::uint8_t { Keth, English };

struct Position {
  Bits black = 0;  // Black's pieces
  Bits white = 0;  // White's pieces
  Bits kings = 0;  // which of them are kings
  Side toMove = Side::Black;

  Bits Pieces(Side side) const { return side == Side::Black ? black : white; }
  Bits Occupied() const { return black | white; }
  Bits Empty() const { return kAllSquares & ~(black | white); }
  Bits Men(Side side) const { return Pieces(side) & ~kings; }
  Bits Kings(Side side) const { return Pieces(side) & kings; }
  int PieceCount() const { return Count(black | white); }
  bool operator==(const Position&) const = default;
};

// Black's men on 1-12, White's on 21-32, Black to move.
Position StartPosition();

// The same game seen from the other side: colours swapped and the board turned half
// round, with the other side to move. Mirrored twice gives the position back.
Position Mirrored(const Position& position);

// Whether the sets are consistent: no square held twice, kings only where pieces stand,
// nothing off the board, and no man on the row where it would have been crowned.
bool IsValid(const Position& position);

// The position as text: the side to move ("B" or "W") and squares 1 to 32, each "b" "w"
// (men), "B" "W" (kings) or "e" (empty). Black starts "Bbbbbbbbbbbbbeeeeeeeewwwwwwwwwwww".
std::string PositionText(const Position& position);
// Reads that text (exactly 33 characters); nothing when it is not one, or is not a
// valid position.
std::optional<Position> ReadPositionText(std::string_view text);

}  // namespace keth::bitboard
