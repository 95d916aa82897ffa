// Moves: every whole move of a position (a step, or a capture sequence to its end with the
// squares it lands on), playing a move and taking it back, and counting moves fast.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>

#include "bitboard/position.h"

namespace keth::bitboard {

// The most hops one move can make: a sequence takes at most the other side's 12 pieces.
constexpr int kMaxHops = 12;

struct Move {
  Bits captured = 0;       // the pieces taken
  Bits capturedKings = 0;  // those of them that were kings
  std::uint8_t from = 0;   // squares 0..31 (English number - 1)
  std::uint8_t to = 0;     // where the piece ends; a king's sequence may end where it began
  std::uint8_t flags = 0;
  std::uint8_t hops = 0;   // 1 for a step; the number of pieces taken for a capture
  std::uint8_t paths = 1;  // how many hop sequences lead from `from` to `to` taking exactly
                           // `captured`: they give the same position, so they are one move
  std::array<std::uint8_t, kMaxHops - 1> via{};  // the squares landed on before `to`

  static constexpr std::uint8_t kMovesKing = 1;
  static constexpr std::uint8_t kCrowns = 2;

  bool IsCapture() const { return captured != 0; }
  bool MovesKing() const { return (flags & kMovesKing) != 0; }
  bool Crowns() const { return (flags & kCrowns) != 0; }
  // The square of hop i's landing (0 <= i < hops).
  int Landing(int i) const { return i + 1 == hops ? to : via[i]; }
  // The same move: same piece, same end, same pieces taken.
  bool SameMove(const Move& other) const {
    return from == other.from && to == other.to && captured == other.captured;
  }
};

// The moves of one position. Large enough for any position that can arise; should a
// made-up one have more, the rest are left out and `overflow` is set.
class MoveList {
 public:
  static constexpr std::size_t kCapacity = 256;

  MoveList() {}
  MoveList(const MoveList&) = delete;
  MoveList& operator=(const MoveList&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Move& operator[](std::size_t i) const { return data()[i]; }
  Move& operator[](std::size_t i) { return data()[i]; }
  const Move* begin() const { return data(); }
  const Move* end() const { return data() + size_; }
  Move* begin() { return data(); }
  Move* end() { return data() + size_; }
  bool overflow() const { return overflow_; }

  void clear() {
    size_ = 0;
    overflow_ = false;
  }
  void push_back(const Move& move) {
    if (size_ < kCapacity) {
      new (storage_ + size_ * sizeof(Move)) Move(move);
      ++size_;
    } else {
      overflow_ = true;
    }
  }

 private:
  // Raw storage: the slots are made as moves are added, so a new list costs nothing.
  Move* data() { return std::launder(reinterpret_cast<Move*>(storage_)); }
  const Move* data() const { return std::launder(reinterpret_cast<const Move*>(storage_)); }

  alignas(Move) unsigned char storage_[kCapacity * sizeof(Move)];
  std::size_t size_ = 0;
  bool overflow_ = false;
};

// Every legal move of the side to move, captures only when there is one. Hop sequences
// that give the same move are listed once (Move::paths counts them). Returns the count.
std::size_t GenerateMoves(const Position& position, Rules rules, MoveList& moves);

// Whether the side to move has a capture (and so must capture).
bool HasCapture(const Position& position);
// Whether the side not to move would have a capture if it were its turn.
bool ThreatensCapture(const Position& position);

// The number of hop sequences the side to move may play, each path of a capture counted:
// the number of leaves one move deep, without playing any move.
std::uint64_t CountMoves(const Position& position, Rules rules);

namespace detail {
// What a move of `mover` does to the men, the turn aside. Every change is an exclusive or,
// so the same toggle plays the move and takes it back.
inline void ToggleMove(Position& position, const Move& move, Side mover) {
  const Bits fromTo = SquareBit(move.from) ^ SquareBit(move.to);
  Bits& us = mover == Side::Black ? position.black : position.white;
  Bits& them = mover == Side::Black ? position.white : position.black;
  us ^= fromTo;
  them ^= move.captured;
  position.kings ^= move.capturedKings;
  if (move.MovesKing()) {
    position.kings ^= fromTo;
  } else if (move.Crowns()) {
    position.kings ^= SquareBit(move.to);
  }
}
}  // namespace detail

// Plays a move of the side to move in place, and takes it back again.
inline void MakeMove(Position& position, const Move& move) {
  detail::ToggleMove(position, move, position.toMove);
  position.toMove = Other(position.toMove);
}
inline void UnmakeMove(Position& position, const Move& move) {
  position.toMove = Other(position.toMove);
  detail::ToggleMove(position, move, position.toMove);
}
// The position after a move.
inline Position Played(Position position, const Move& move) {
  MakeMove(position, move);
  return position;
}

}  // namespace keth::bitboard
