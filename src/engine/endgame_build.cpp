// Building the endgame tables by retrograde analysis, a material and the one with the sides
// swapped together, positions decided in order of their distance to the end.
#include <algorithm>
#include <array>
#include <stdexcept>

#include "bitboard/moves.h"
#include "engine/endgame_tables.h"

// A move that neither takes nor crowns leads from one of the pair to the other; captures
// and crownings lead into tables already built. A lost position makes every position
// before it won one ply later, and a position whose moves all lead to won positions for
// the other side is lost one ply after the last of them.

namespace keth::engine {

using bitboard::Bits;
using bitboard::Move;
using bitboard::MoveList;
using bitboard::Position;
using bitboard::Rules;
using bitboard::Side;

class TableBuilder {
 public:
  TableBuilder(EndgameTables& known, Rules rules, const Material& material)
      : known_(known), rules_(rules) {
    parts_.push_back(Part(material));
    if (!(material.Swapped() == material)) parts_.push_back(Part(material.Swapped()));
  }

  // Solves both materials and adds them to the known tables.
  void Solve() {
    for (int part = 0; part < static_cast<int>(parts_.size()); ++part) Start(part);
    for (int distance = 0; distance < kLevels; ++distance) {
      // Resolving at one distance only ever schedules further ones.
      for (std::size_t i = 0; i < levels_[distance].size(); ++i)
        Resolve(levels_[distance][i], distance);
      levels_[distance].clear();
      levels_[distance].shrink_to_fit();
    }
    for (Part& part : parts_) known_.Add({part.index, std::move(part.value)});
  }

 private:
  static constexpr int kLevels = 255;
  static constexpr std::uint8_t kNone = 255;
  static constexpr std::uint8_t kNames = 1;     // the number names a position
  static constexpr std::uint8_t kCaptures = 2;  // its side to move must capture
  static constexpr std::uint8_t kEscapes = 4;   // a capture or crowning draws or wins
  static constexpr std::uint8_t kResolved = 8;

  struct Part {
    explicit Part(const Material& material)
        : index(material),
          value(index.size(), 0),
          open(index.size(), 0),
          outWin(index.size(), kNone),
          outLoss(index.size(), 0),
          flags(index.size(), 0) {}
    SliceIndex index;
    std::vector<std::uint8_t> value;
    std::vector<std::uint8_t> open;     // moves into this pair of slices not yet decided
    std::vector<std::uint8_t> outWin;   // shortest win through a capture or crowning
    std::vector<std::uint8_t> outLoss;  // longest loss through them
    std::vector<std::uint8_t> flags;
  };

  static std::uint32_t Ref(int part, std::uint64_t index) {
    return static_cast<std::uint32_t>(index) | (static_cast<std::uint32_t>(part) << 31);
  }

  void Schedule(int part, std::uint64_t index, int distance) {
    if (distance >= kLevels) throw std::runtime_error("an endgame ends too far away to store");
    levels_[distance].push_back(Ref(part, index));
  }

  // The value of a position reached by a capture or crowning, for its side to move.
  TableValue Outside(const Position& after) const {
    const Position normal = MoverAsBlack(after);
    if (normal.black == 0) return {TableValue::Kind::Loss, 0};
    return known_.Probe(normal);
  }

  void Start(int p) {
    Part& part = parts_[p];
    MoveList moves;
    for (std::uint64_t i = 0; i < part.index.size(); ++i) {
      const std::optional<Position> position = part.index.PositionAt(i);
      if (!position) continue;
      part.flags[i] = kNames;
      bitboard::GenerateMoves(*position, rules_, moves);
      if (moves.empty()) {
        Schedule(p, i, 0);
        continue;
      }
      if (moves[0].IsCapture()) part.flags[i] |= kCaptures;
      int inside = 0;
      for (const Move& move : moves) {
        if (!move.IsCapture() && !move.Crowns()) {
          ++inside;
          continue;
        }
        const TableValue after = Outside(bitboard::Played(*position, move));
        if (after.kind == TableValue::Kind::Loss) {
          part.outWin[i] =
              static_cast<std::uint8_t>(std::min<int>(part.outWin[i], after.plies + 1));
          part.flags[i] |= kEscapes;
        } else if (after.kind == TableValue::Kind::Draw) {
          part.flags[i] |= kEscapes;
        } else {
          part.outLoss[i] =
              static_cast<std::uint8_t>(std::max<int>(part.outLoss[i], after.plies + 1));
        }
      }
      part.open[i] = static_cast<std::uint8_t>(inside);
      if (part.outWin[i] != kNone) {
        Schedule(p, i, part.outWin[i]);
      } else if (inside == 0 && (part.flags[i] & kEscapes) == 0) {
        Schedule(p, i, part.outLoss[i]);
      }
    }
  }

  void Resolve(std::uint32_t ref, int distance) {
    const int p = static_cast<int>(ref >> 31);
    const std::uint64_t i = ref & 0x7FFFFFFFu;
    Part& part = parts_[p];
    if (part.flags[i] & kResolved) return;
    part.flags[i] |= kResolved;
    part.value[i] = EncodeTableValue(
        {distance % 2 == 1 ? TableValue::Kind::Win : TableValue::Kind::Loss, distance});
    const bool lost = distance % 2 == 0;
    ForEachPredecessor(*part.index.PositionAt(i), [&](int q, std::uint64_t j) {
      Part& before = parts_[q];
      if ((before.flags[j] & (kResolved | kCaptures)) != 0) return;
      if (lost) {
        Schedule(q, j, distance + 1);
        return;
      }
      if (--before.open[j] != 0 || before.outWin[j] != kNone || (before.flags[j] & kEscapes))
        return;
      Schedule(q, j, std::max<int>(distance + 1, before.outLoss[j]));
    });
  }

  // The positions, White to move, from which a step of White's that neither captures nor
  // crowns leads to `position` (Black to move): a White king stepped to its square from
  // any empty neighbour, a White man from an empty square behind it.
  template <typename Visit>
  void ForEachPredecessor(const Position& position, Visit visit) {
    const Bits empty = position.Empty();
    const int q = parts_.size() == 1 ? 0 : 1 - PartOf(position);
    for (Bits pieces = position.white; pieces != 0; pieces &= pieces - 1) {
      const Bits at = pieces & (~pieces + 1);
      const bool king = (position.kings & at) != 0;
      const std::array<Bits, 4> from = {at << 4, at << 5, at >> 4, at >> 5};
      for (int d = 0; d < (king ? 4 : 2); ++d) {
        if ((from[d] & empty) == 0) continue;
        Position before = position;
        before.white ^= at | from[d];
        if (king) before.kings ^= at | from[d];
        before.toMove = Side::White;
        const Position normal = bitboard::Mirrored(before);
        visit(q, parts_[q].index.IndexOf(normal));
      }
    }
  }

  int PartOf(const Position& position) const {
    return MaterialOf(position) == parts_[0].index.material() ? 0 : 1;
  }

  EndgameTables& known_;
  Rules rules_;
  std::vector<Part> parts_;
  std::array<std::vector<std::uint32_t>, kLevels> levels_;
};

EndgameTables EndgameTables::Build(Rules rules, int pieces, const TableProgress& progress) {
  EndgameTables tables;
  tables.rules_ = rules;
  tables.pieces_ = std::clamp(pieces, 0, kMostPieces);
  const std::vector<Material> order = BuildOrder(tables.pieces_);
  int finished = 0;
  for (const Material& material : order) {
    if (tables.SliceFor(material) != nullptr) continue;
    TableBuilder(tables, rules, material).Solve();
    finished += material.Swapped() == material ? 1 : 2;
    if (progress) progress(material, finished, static_cast<int>(order.size()));
  }
  // Slices were added as they were solved; keep them in the order the files list them.
  std::vector<Slice> ordered;
  for (const Material& material : order) ordered.push_back(*tables.SliceFor(material));
  EndgameTables result;
  result.rules_ = rules;
  result.pieces_ = tables.pieces_;
  for (Slice& slice : ordered) result.Add(std::move(slice));
  return result;
}

}  // namespace keth::engine
