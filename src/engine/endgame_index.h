// How the endgame tables number positions: one slice per material, the side to move
// seen as Black, a number for each placement of the four groups of pieces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bitboard/position.h"

namespace keth::engine {

// The pieces of a position from the side to move's view.
struct Material {
  int moverMen = 0;
  int moverKings = 0;
  int otherMen = 0;
  int otherKings = 0;

  int Pieces() const { return moverMen + moverKings + otherMen + otherKings; }
  int Men() const { return moverMen + otherMen; }
  // The material of the positions after a move that changes neither: the other side's.
  Material Swapped() const { return {otherMen, otherKings, moverMen, moverKings}; }
  bool operator==(const Material&) const = default;
  std::string Name() const;  // "2 men 1 king v 1 king"
};

// The position with the side to move as Black: the position itself, or its mirror image.
bitboard::Position MoverAsBlack(const bitboard::Position& position);
Material MaterialOf(const bitboard::Position& moverAsBlack);

// The numbering of one slice. Black's men stand on squares 1-28 and White's on 5-32 (a man
// on its far row would be a king), numbered as two sets; Black's kings are numbered among
// the squares the men leave free, White's among those the men and Black's kings leave
// free. Numbers where a black and a white man would share a square name no position.
class SliceIndex {
 public:
  explicit SliceIndex(const Material& material);

  std::uint64_t size() const { return size_; }
  const Material& material() const { return material_; }

  // The number of a position of this material with Black to move.
  std::uint64_t IndexOf(const bitboard::Position& moverAsBlack) const;
  // The position a number names, Black to move; nothing for a number that names none.
  std::optional<bitboard::Position> PositionAt(std::uint64_t index) const;

 private:
  Material material_;
  std::uint64_t whiteMenCount_ = 0;
  std::uint64_t blackKingCount_ = 0;
  std::uint64_t whiteKingCount_ = 0;
  std::uint64_t size_ = 0;
};

// n over k, for n up to 32.
std::uint64_t Binomial(int n, int k);

}  // namespace keth::engine
