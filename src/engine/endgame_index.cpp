// Ranking and unranking the placements of a slice of the endgame tables, by the
// combinatorial number system over the squares each group may stand on.
#include "engine/endgame_index.h"

#include <array>

namespace keth::engine {

using bitboard::Bits;
using bitboard::Position;
using bitboard::Side;

namespace {

// Pascal's triangle. Entries with k > n stay 0, and both RankOf and SetAt rely on that for members
// with too few places below them.
constexpr std::array<std::array<std::uint64_t, 33>, 33> MakeBinomials() {
  std::array<std::array<std::uint64_t, 33>, 33> table{};
  for (int n = 0; n <= 32; ++n) {
    table[n][0] = 1;
    for (int k = 1; k <= n; ++k)
      table[n][k] = table[n - 1][k - 1] + (k <= n - 1 ? table[n - 1][k] : 0);
  }
  return table;
}
constexpr auto kBinomials = MakeBinomials();

// Squares 0..31 as a compact 32-bit set (bit s for square s).
std::uint32_t Compact(Bits bits) {
  // Each round handles the lowest set bit and then clears it. The squares must lie below 32, or
  // the shift of a 32-bit one would be undefined.
  std::uint32_t compact = 0;
  for (; bits != 0; bits &= bits - 1) compact |= 1u << bitboard::LowestSquare(bits);
  return compact;
}
Bits Spread(std::uint32_t compact) {
  Bits bits = 0;
  for (; compact != 0; compact &= compact - 1)
    bits |= bitboard::SquareBit(std::countr_zero(compact));
  return bits;
}

// The rank of a set among the sets of its size, its members numbered by `places` (the
// position of each member among the allowed squares).
std::uint64_t RankOf(std::uint32_t members, std::uint32_t allowed) {
  // Takes the members from the lowest up and adds, for the i-th, the binomial of its place over i.
  // With all low squares allowed, the set {0, 2, 5} gets C(0,1) + C(2,2) + C(5,3) = 0 + 1 + 10 =
  // 11.
  std::uint64_t rank = 0;
  int i = 1;
  for (; members != 0; members &= members - 1, ++i) {
    // Isolates the lowest member and subtracts one, giving a mask of all squares below it.
    // Counting the allowed squares under that mask gives the member's place.
    const std::uint32_t below = (members & (~members + 1)) - 1;
    rank += kBinomials[std::popcount(allowed & below)][i];
  }
  return rank;
}

// The set of `count` squares among `allowed` with that rank.
std::uint32_t SetAt(std::uint64_t rank, int count, std::uint32_t allowed) {
  // The places are positions in this ascending list of allowed squares, the same numbering RankOf
  // gets by counting.
  std::array<int, 32> squares{};
  int n = 0;
  for (std::uint32_t rest = allowed; rest != 0; rest &= rest - 1)
    squares[n++] = std::countr_zero(rest);
  std::uint32_t members = 0;
  int place = n - 1;
  // Undoes RankOf greedily from the highest member down, each time taking the largest place whose
  // binomial still fits. Rank 11 with three members takes place 5 (10, leaving 1), place 2 (1,
  // leaving 0) and place 0. Stepping down after each pick keeps the members distinct.
  for (int i = count; i >= 1; --i) {
    while (place >= 0 && kBinomials[place][i] > rank) --place;
    // The places run out when more squares are asked for than are allowed; the answer is then the
    // empty set.
    if (place < 0) return 0;
    rank -= kBinomials[place][i];
    members |= 1u << squares[place];
    --place;
  }
  return members;
}

// Bit 0 is square 1. Each mask has 28 squares, which is where the 28 in the SliceIndex constructor
// comes from; the two must change together.
constexpr std::uint32_t kBlackMenSquares = 0x0FFFFFFFu;  // squares 1-28
constexpr std::uint32_t kWhiteMenSquares = 0xFFFFFFF0u;  // squares 5-32
constexpr std::uint32_t kAll = 0xFFFFFFFFu;

std::string Group(int men, int kings) {
  std::string text;
  if (men > 0) text = std::to_string(men) + (men == 1 ? " man" : " men");
  if (kings > 0) {
    if (!text.empty()) text += " ";
    text += std::to_string(kings) + (kings == 1 ? " king" : " kings");
  }
  return text.empty() ? "nothing" : text;
}

}  // namespace

std::uint64_t Binomial(int n, int k) {
  // Out-of-range arguments give 0, so a material with more pieces than squares gets a slice of
  // size 0 rather than a read outside the table.
  if (n < 0 || k < 0 || n > 32 || k > n) return 0;
  return kBinomials[n][k];
}

std::string Material::Name() const {
  return Group(moverMen, moverKings) + " v " + Group(otherMen, otherKings);
}

Position MoverAsBlack(const Position& position) {
  return position.toMove == Side::Black ? position : bitboard::Mirrored(position);
}

Material MaterialOf(const Position& p) {
  return {bitboard::Count(p.Men(Side::Black)), bitboard::Count(p.Kings(Side::Black)),
          bitboard::Count(p.Men(Side::White)), bitboard::Count(p.Kings(Side::White))};
}

SliceIndex::SliceIndex(const Material& material) : material_(material) {
  // The king counts assume that all men stand on different squares, which gives each digit of the
  // index a fixed base. One man v one man gives 28 * 28 = 784 numbers, of which the 24 with both
  // men on one of squares 5-28 name no position.
  const int men = material.moverMen + material.otherMen;
  whiteMenCount_ = Binomial(28, material.otherMen);
  blackKingCount_ = Binomial(32 - men, material.moverKings);
  whiteKingCount_ = Binomial(32 - men - material.moverKings, material.otherKings);
  size_ = Binomial(28, material.moverMen) * whiteMenCount_ * blackKingCount_ * whiteKingCount_;
}

std::uint64_t SliceIndex::IndexOf(const Position& p) const {
  const std::uint32_t blackMen = Compact(p.Men(Side::Black));
  const std::uint32_t whiteMen = Compact(p.Men(Side::White));
  const std::uint32_t blackKings = Compact(p.Kings(Side::Black));
  const std::uint32_t whiteKings = Compact(p.Kings(Side::White));
  const std::uint32_t freeOfMen = kAll & ~(blackMen | whiteMen);
  // The index is a mixed-radix number with the black men as the highest digit and the white kings
  // as the lowest. PositionAt takes the digits off in reverse, so the order here, the counts and
  // the square sets must match there. Tables already saved depend on it too.
  std::uint64_t index = RankOf(blackMen, kBlackMenSquares);
  index = index * whiteMenCount_ + RankOf(whiteMen, kWhiteMenSquares);
  index = index * blackKingCount_ + RankOf(blackKings, freeOfMen);
  return index * whiteKingCount_ + RankOf(whiteKings, freeOfMen & ~blackKings);
}

std::optional<Position> SliceIndex::PositionAt(std::uint64_t index) const {
  if (index >= size_) return std::nullopt;
  // Division by zero cannot happen: a zero count would make size_ zero, and the test above would
  // have returned.
  const std::uint64_t whiteKingRank = index % whiteKingCount_;
  index /= whiteKingCount_;
  const std::uint64_t blackKingRank = index % blackKingCount_;
  index /= blackKingCount_;
  const std::uint64_t whiteMenRank = index % whiteMenCount_;
  const std::uint64_t blackMenRank = index / whiteMenCount_;
  const std::uint32_t blackMen = SetAt(blackMenRank, material_.moverMen, kBlackMenSquares);
  const std::uint32_t whiteMen = SetAt(whiteMenRank, material_.otherMen, kWhiteMenSquares);
  if ((blackMen & whiteMen) != 0) return std::nullopt;
  // The men must be placed before the kings, because the king ranks count only squares the men
  // leave free.
  const std::uint32_t freeOfMen = kAll & ~(blackMen | whiteMen);
  const std::uint32_t blackKings = SetAt(blackKingRank, material_.moverKings, freeOfMen);
  const std::uint32_t whiteKings =
      SetAt(whiteKingRank, material_.otherKings, freeOfMen & ~blackKings);
  Position p;
  p.black = Spread(blackMen | blackKings);
  p.white = Spread(whiteMen | whiteKings);
  p.kings = Spread(blackKings | whiteKings);
  p.toMove = Side::Black;
  return p;
}

}  // namespace keth::engine
