// Endgame tables: for each position of a few pieces, the result with best play and the
// plies until the game ends; built by retrograde analysis, saved as bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bitboard/position.h"
#include "engine/endgame_index.h"

namespace keth::engine {

struct TableValue {
  enum class Kind : std::uint8_t { Draw, Win, Loss };
  Kind kind = Kind::Draw;
  int plies = 0;  // a win or a loss: plies until the loser has no move, both playing best
  bool operator==(const TableValue&) const = default;
};

// Called while tables are built: the material just finished, and how many of all are.
using TableProgress = std::function<void(const Material& done, int finished, int total)>;

class EndgameTables {
 public:
  // The most pieces any table may hold: slice numbers must fit in 31 bits.
  static constexpr int kMostPieces = 5;

  EndgameTables() = default;

  // Every table of 2 to `pieces` pieces (at most kMostPieces) under `rules`.
  static EndgameTables Build(bitboard::Rules rules, int pieces, const TableProgress& progress = {});

  bitboard::Rules rules() const { return rules_; }
  int pieces() const { return pieces_; }
  bool empty() const { return slices_.empty(); }
  std::uint64_t PositionCount() const;  // numbers of all slices, including those that name none

  // Whether the position is in the tables: both sides have pieces, together no more than
  // pieces(). Positions with one side bare are not stored: that side has lost.
  bool Covers(const bitboard::Position& position) const;
  // The value of a covered position for its side to move.
  TableValue Probe(const bitboard::Position& position) const;

  // The tables as bytes: a header naming the rules and the pieces, each slice's values in
  // a fixed order, and a checksum.
  std::string Serialize() const;
  // Reads bytes written by Serialize for these rules and pieces; nothing (with `error`
  // saying why) when they are anything else.
  static std::optional<EndgameTables> Deserialize(std::string_view bytes, bitboard::Rules rules,
                                                  int pieces, std::string& error);

  // The materials of all slices of 2..pieces pieces, in the order they are built: fewer
  // pieces first, then fewer men (a material and its swapped one fall in the same group).
  static std::vector<Material> BuildOrder(int pieces);

 private:
  friend class TableBuilder;
  struct Slice {
    SliceIndex index;
    std::vector<std::uint8_t> values;  // 0 a draw; 1 + plies for a win (odd) or loss (even)
  };

  static int Key(const Material& material);
  const Slice* SliceFor(const Material& material) const;
  void Add(Slice slice);

  bitboard::Rules rules_ = bitboard::Rules::Keth;
  int pieces_ = 0;
  std::vector<Slice> slices_;
  std::vector<int> sliceOfKey_;  // index into slices_ by Key, -1 for none
};

// The value byte of the tables for a value, and back.
std::uint8_t EncodeTableValue(const TableValue& value);
TableValue DecodeTableValue(std::uint8_t byte);

}  // namespace keth::engine
