// Move generation on the bit layout: plain steps by shifting whole sets at once, captures
// by following each capturing piece hop by hop with the pieces it has taken set aside.
#include "bitboard/moves.h"

namespace keth::bitboard {

namespace {

// The four diagonal directions: 0 and 1 toward the higher squares (Black's forward),
// 2 and 3 toward the lower ones (White's forward).
template <int D>
constexpr Bits Step(Bits bits) {
  if constexpr (D == 0) return bits << 4;
  if constexpr (D == 1) return bits << 5;
  if constexpr (D == 2) return bits >> 4;
  return bits >> 5;
}
template <int D>
constexpr Bits StepBack(Bits bits) {
  return Step<D ^ 2>(bits);
}

template <Side S>
struct Forward {
  static constexpr int kA = S == Side::Black ? 0 : 2;
  static constexpr int kB = S == Side::Black ? 1 : 3;
  static constexpr int kBackA = kA ^ 2;
  static constexpr int kBackB = kB ^ 2;
  static constexpr Bits kCrownRow = S == Side::Black ? kBlackCrownRow : kWhiteCrownRow;
};

// The pieces of `movers` that can jump in direction D.
template <int D>
Bits JumpersTo(Bits movers, Bits opponents, Bits empty) {
  return StepBack<D>(StepBack<D>(empty) & opponents) & movers;
}

template <Side S>
Bits Jumpers(const Position& position) {
  using F = Forward<S>;
  const Bits opponents = position.Pieces(Other(S));
  const Bits empty = position.Empty();
  const Bits all = position.Pieces(S);
  Bits jumpers = JumpersTo<F::kA>(all, opponents, empty) | JumpersTo<F::kB>(all, opponents, empty);
  const Bits kings = position.Kings(S);
  if (kings != 0) {
    jumpers |= JumpersTo<F::kBackA>(kings, opponents, empty) |
               JumpersTo<F::kBackB>(kings, opponents, empty);
  }
  return jumpers;
}

// Follows the captures of one piece. Counting walks only count the sequences; listing
// walks add each whole move to the list, folding sequences that give the same move.
template <Side S, Rules R, bool kCountOnly>
class CaptureWalk {
 public:
  CaptureWalk(const Position& position, MoveList* list)
      : list_(list), kings_(position.kings), opponents_(position.Pieces(Other(S))) {}

  std::uint64_t count() const { return count_; }

  void FromSquare(Bits piece, Bits empty) {
    from_ = static_cast<std::uint8_t>(LowestSquare(piece));
    king_ = (kings_ & piece) != 0;
    firstOfPiece_ = list_ != nullptr ? list_->size() : 0;
    captured_ = 0;
    hops_ = 0;
    empty_ = empty | piece;  // the piece has left its square
    if (king_) {
      Extend<true>(piece);
    } else {
      Extend<false>(piece);
    }
  }

 private:
  template <bool kKing>
  void Extend(Bits at) {
    using F = Forward<S>;
    bool any = Hop<F::kA, kKing>(at);
    any |= Hop<F::kB, kKing>(at);
    if constexpr (kKing) {
      any |= Hop<F::kBackA, kKing>(at);
      any |= Hop<F::kBackB, kKing>(at);
    }
    if (!any) Finish(false);
  }

  template <int D, bool kKing>
  bool Hop(Bits at) {
    const Bits over = Step<D>(at) & opponents_ & ~captured_;
    if (over == 0) return false;
    const Bits land = Step<D>(over) & empty_;
    if (land == 0) return false;
    captured_ |= over;
    path_[hops_++] = static_cast<std::uint8_t>(LowestSquare(land));
    const bool onCrownRow = (land & Forward<S>::kCrownRow) != 0;
    if (!kKing && onCrownRow) {
      Finish(true);
    } else if (kKing && onCrownRow && R == Rules::Keth) {
      Finish(false);
    } else {
      Extend<kKing>(land);
    }
    --hops_;
    captured_ &= ~over;
    return true;
  }

  void Finish(bool crowned) {
    if constexpr (kCountOnly) {
      ++count_;
    } else {
      Move move;
      move.from = from_;
      move.to = path_[hops_ - 1];
      move.captured = captured_;
      move.capturedKings = captured_ & kings_;
      move.flags =
          static_cast<std::uint8_t>((king_ ? Move::kMovesKing : 0) | (crowned ? Move::kCrowns : 0));
      move.hops = static_cast<std::uint8_t>(hops_);
      for (int i = 0; i + 1 < hops_; ++i) move.via[i] = path_[i];
      // Only a king going round a loop (four hops or more) can reach the same move twice.
      if (king_ && hops_ >= 4) {
        for (std::size_t i = firstOfPiece_; i < list_->size(); ++i) {
          if ((*list_)[i].SameMove(move)) {
            ++(*list_)[i].paths;
            return;
          }
        }
      }
      list_->push_back(move);
    }
  }

  MoveList* list_;
  Bits kings_;
  Bits opponents_;
  Bits empty_ = 0;
  Bits captured_ = 0;
  std::uint64_t count_ = 0;
  std::size_t firstOfPiece_ = 0;
  int hops_ = 0;
  bool king_ = false;
  std::uint8_t from_ = 0;
  std::array<std::uint8_t, kMaxHops> path_{};
};

template <int D>
void AddSteps(Bits movers, Bits empty, Bits crownRow, std::uint8_t flags, MoveList& list) {
  for (Bits targets = Step<D>(movers) & empty; targets != 0; targets &= targets - 1) {
    const Bits to = targets & (~targets + 1);
    Move move;
    move.from = static_cast<std::uint8_t>(LowestSquare(StepBack<D>(to)));
    move.to = static_cast<std::uint8_t>(LowestSquare(to));
    move.flags = static_cast<std::uint8_t>(flags | ((to & crownRow) != 0 ? Move::kCrowns : 0));
    move.hops = 1;
    list.push_back(move);
  }
}

template <Side S, Rules R>
std::size_t Generate(const Position& position, MoveList& list) {
  using F = Forward<S>;
  list.clear();
  const Bits empty = position.Empty();
  const Bits jumpers = Jumpers<S>(position);
  if (jumpers != 0) {
    CaptureWalk<S, R, false> walk(position, &list);
    for (Bits rest = jumpers; rest != 0; rest &= rest - 1)
      walk.FromSquare(rest & (~rest + 1), empty);
    return list.size();
  }
  const Bits men = position.Men(S);
  AddSteps<F::kA>(men, empty, F::kCrownRow, 0, list);
  AddSteps<F::kB>(men, empty, F::kCrownRow, 0, list);
  const Bits kings = position.Kings(S);
  if (kings != 0) {
    AddSteps<0>(kings, empty, 0, Move::kMovesKing, list);
    AddSteps<1>(kings, empty, 0, Move::kMovesKing, list);
    AddSteps<2>(kings, empty, 0, Move::kMovesKing, list);
    AddSteps<3>(kings, empty, 0, Move::kMovesKing, list);
  }
  return list.size();
}

template <Side S, Rules R>
std::uint64_t Count(const Position& position) {
  using F = Forward<S>;
  const Bits empty = position.Empty();
  const Bits jumpers = Jumpers<S>(position);
  if (jumpers != 0) {
    CaptureWalk<S, R, true> walk(position, nullptr);
    for (Bits rest = jumpers; rest != 0; rest &= rest - 1)
      walk.FromSquare(rest & (~rest + 1), empty);
    return walk.count();
  }
  const Bits all = position.Pieces(S);
  const Bits kings = position.Kings(S);
  int count = bitboard::Count(Step<F::kA>(all) & empty) + bitboard::Count(Step<F::kB>(all) & empty);
  if (kings != 0) {
    count += bitboard::Count(Step<F::kBackA>(kings) & empty) +
             bitboard::Count(Step<F::kBackB>(kings) & empty);
  }
  return static_cast<std::uint64_t>(count);
}

}  // namespace

std::size_t GenerateMoves(const Position& position, Rules rules, MoveList& moves) {
  const bool black = position.toMove == Side::Black;
  if (rules == Rules::Keth) {
    return black ? Generate<Side::Black, Rules::Keth>(position, moves)
                 : Generate<Side::White, Rules::Keth>(position, moves);
  }
  return black ? Generate<Side::Black, Rules::English>(position, moves)
               : Generate<Side::White, Rules::English>(position, moves);
}

bool HasCapture(const Position& position) {
  return position.toMove == Side::Black ? Jumpers<Side::Black>(position) != 0
                                        : Jumpers<Side::White>(position) != 0;
}

bool ThreatensCapture(const Position& position) {
  return position.toMove == Side::Black ? Jumpers<Side::White>(position) != 0
                                        : Jumpers<Side::Black>(position) != 0;
}

std::uint64_t CountMoves(const Position& position, Rules rules) {
  const bool black = position.toMove == Side::Black;
  if (rules == Rules::Keth) {
    return black ? Count<Side::Black, Rules::Keth>(position)
                 : Count<Side::White, Rules::Keth>(position);
  }
  return black ? Count<Side::Black, Rules::English>(position)
               : Count<Side::White, Rules::English>(position);
}

}  // namespace keth::bitboard
