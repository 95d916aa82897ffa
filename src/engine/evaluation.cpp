// The evaluation terms, counted once for Black and once for White (squares seen from each
// side's own end of the board) by one walk that either sums weights or lists the counts.
#include "engine/evaluation.h"

#include <algorithm>
#include <map>

namespace keth::engine {

using bitboard::Bits;
using bitboard::Position;
using bitboard::Side;
using bitboard::SquareBit;

namespace {

// A square's place: y the row counted from Black's side (0 for squares 1-4), x the column
// 1..8 as Black sees the board.
struct Place {
  int y;
  int x;
};
constexpr Place PlaceOf(int square) {
  const int y = square / 4;
  const int k = square % 4;
  return {y, y % 2 == 0 ? 7 - 2 * k : 8 - 2 * k};
}

constexpr Bits Squares(std::initializer_list<int> numbers) {
  Bits bits = 0;
  for (int n : numbers) bits |= SquareBit(n - 1);
  return bits;
}

constexpr Bits kBlackBridge = Squares({1, 3});
constexpr Bits kWhiteBridge = Squares({30, 32});

struct Tables {
  // The squares from which a piece of the other side could stop a man before it crowns.
  std::array<Bits, 32> blackCone{};
  std::array<Bits, 32> whiteCone{};
  std::array<std::array<int, 32>, 32> distance{};  // king steps between two squares
};

constexpr Tables MakeTables() {
  Tables t;
  for (int s = 0; s < 32; ++s) {
    const Place a = PlaceOf(s);
    for (int o = 0; o < 32; ++o) {
      const Place b = PlaceOf(o);
      const int dy = b.y - a.y;
      const int dx = b.x > a.x ? b.x - a.x : a.x - b.x;
      if (dy > 0 && dx <= dy) t.blackCone[s] |= SquareBit(o);
      if (dy < 0 && dx <= -dy) t.whiteCone[s] |= SquareBit(o);
      t.distance[s][o] = std::max(dx, dy > 0 ? dy : -dy);
    }
  }
  return t;
}
constexpr Tables kTables = MakeTables();

template <Side S>
constexpr Bits Ahead(Bits bits, int shift) {
  return S == Side::Black ? bits << shift : bits >> shift;
}
template <Side S>
constexpr Bits Behind(Bits bits, int shift) {
  return S == Side::Black ? bits >> shift : bits << shift;
}

// The terms of one side, added to `sink` with `sign` (+1 Black, -1 White).
template <Side S, typename Sink>
void SideTerms(const Position& p, Bits empty, Sink& sink) {
  constexpr int sign = S == Side::Black ? 1 : -1;
  constexpr Side O = bitboard::Other(S);
  const Bits men = p.Men(S);
  const Bits kings = p.Kings(S);
  const Bits all = men | kings;
  const Bits other = p.Pieces(O);
  const bool otherHasKings = p.Kings(O) != 0;
  for (Bits rest = men; rest != 0; rest &= rest - 1) {
    const int s = bitboard::LowestSquare(rest);
    const int own = S == Side::Black ? s : 31 - s;
    sink.Add(kManOnSquare + own, sign);
    const Bits cone = S == Side::Black ? kTables.blackCone[s] : kTables.whiteCone[s];
    if (!otherHasKings && (cone & other) == 0) sink.Add(kRunaway + 6 - own / 4, sign);
  }
  for (Bits rest = kings; rest != 0; rest &= rest - 1) {
    const Bits king = rest & (~rest + 1);
    const int s = bitboard::LowestSquare(king);
    sink.Add(kKingOnSquare + (S == Side::Black ? s : 31 - s), sign);
    if (((king << 4 | king << 5 | king >> 4 | king >> 5) & empty) == 0) sink.Add(kTrappedKing, sign);
  }
  const int steps = bitboard::Count(Ahead<S>(all, 4) & empty) + bitboard::Count(Ahead<S>(all, 5) & empty) +
                    bitboard::Count(Behind<S>(kings, 4) & empty) + bitboard::Count(Behind<S>(kings, 5) & empty);
  sink.Add(kMobility, sign * steps);
  if (p.Men(O) != 0) {
    const Bits bridge = S == Side::Black ? kBlackBridge : kWhiteBridge;
    if ((men & bridge) == bridge) sink.Add(kBridge, sign);
  }
  // A man in the other side's single corner hole, held there by the man on the corner.
  const Bits hole = S == Side::Black ? SquareBit(27) : SquareBit(4);
  const Bits corner = S == Side::Black ? SquareBit(31) : SquareBit(0);
  if ((men & hole) && (p.Men(O) & corner)) sink.Add(kDogHole, sign);
  // Men with no empty square diagonally behind them cannot be jumped from in front.
  const Bits backed = men & ~Ahead<S>(empty, 4) & ~Ahead<S>(empty, 5);
  sink.Add(kBackedMan, sign * bitboard::Count(backed));
}

// With the other side down to kings and this side ahead, how close this side's kings are.
template <Side S>
int Chase(const Position& p) {
  const Bits targets = p.Pieces(bitboard::Other(S));
  int closeness = 0;
  for (Bits rest = p.Kings(S); rest != 0; rest &= rest - 1) {
    const int s = bitboard::LowestSquare(rest);
    int nearest = 7;
    for (Bits t = targets; t != 0; t &= t - 1) {
      nearest = std::min(nearest, kTables.distance[s][bitboard::LowestSquare(t)]);
    }
    closeness += 7 - nearest;
  }
  return closeness;
}

// Every term of the position, from Black's side.
template <typename Sink>
void Terms(const Position& p, Sink& sink) {
  const Bits empty = p.Empty();
  SideTerms<Side::Black>(p, empty, sink);
  SideTerms<Side::White>(p, empty, sink);
  const int blackMen = bitboard::Count(p.Men(Side::Black));
  const int whiteMen = bitboard::Count(p.Men(Side::White));
  const int lead = 2 * (blackMen - whiteMen) + 3 * (bitboard::Count(p.Kings(Side::Black)) -
                                                    bitboard::Count(p.Kings(Side::White)));
  sink.Add(kTrade, lead * 32 / (p.PieceCount() + 2));
  if (lead > 1 && whiteMen == 0) sink.Add(kChase, Chase<Side::Black>(p));
  if (lead < -1 && blackMen == 0) sink.Add(kChase, -Chase<Side::White>(p));
}

int Middle(const Position& p) {
  return std::clamp(p.PieceCount() - 4, 0, 20);
}

struct Scorer {
  const int* w;
  int early = 0;
  int late = 0;
  void Add(int term, int count) {
    early += w[2 * term] * count;
    late += w[2 * term + 1] * count;
  }
};

struct Counter {
  std::map<int, int> counts;
  void Add(int term, int count) { counts[term] += count; }
};

// The fitted weights, early then late for each term in order (bench/tune.cpp fitted them
// to the results of 30 000 games of the engine against itself, from a man worth 100 and a
// king 140 with small bonuses for the centre and the back rank).
constexpr std::array<int, 2 * kTermCount> kFittedWeights = {
    202, 151, 202, 183, 139, 183, 72, 150,  // man-on-1, man-on-2, man-on-3, man-on-4
    175, 181, 191, 148, 176, 161, 86, 188,  // man-on-5, man-on-6, man-on-7, man-on-8
    114, 151, 175, 143, 41, 195, 57, 207,  // man-on-9, man-on-10, man-on-11, man-on-12
    76, 204, 110, 158, 122, 160, 27, 208,  // man-on-13, man-on-14, man-on-15, man-on-16
    96, 181, 59, 179, 27, 193, 64, 203,  // man-on-17, man-on-18, man-on-19, man-on-20
    174, 146, 94, 175, -70, 244, -41, 201,  // man-on-21, man-on-22, man-on-23, man-on-24
    121, 179, 133, 193, 82, 202, 95, 166,  // man-on-25, man-on-26, man-on-27, man-on-28
    104, 139, 107, 142, 107, 142, 107, 142,  // man-on-29, man-on-30, man-on-31, man-on-32
    179, 134, 292, 147, 170, 57, 239, 109,  // king-on-1, king-on-2, king-on-3, king-on-4
    178, 116, 10, 184, 248, 113, 191, 104,  // king-on-5, king-on-6, king-on-7, king-on-8
    1, 176, 184, 133, 167, 165, 34, 104,  // king-on-9, king-on-10, king-on-11, king-on-12
    261, 106, 206, 161, 227, 147, 180, 121,  // king-on-13, king-on-14, king-on-15, king-on-16
    187, 113, 307, 132, 46, 154, 147, 106,  // king-on-17, king-on-18, king-on-19, king-on-20
    265, 91, 178, 100, 176, 124, 82, 150,  // king-on-21, king-on-22, king-on-23, king-on-24
    253, 92, 135, 137, 87, 152, 13, 137,  // king-on-25, king-on-26, king-on-27, king-on-28
    182, 103, 232, 125, 174, 147, 84, 130,  // king-on-29, king-on-30, king-on-31, king-on-32
    14, 10, 42, 2, 113, 26, 83, 18,  // mobility, trade, runaway-1-to-go, runaway-2-to-go
    -13, 1, -37, -7, -85, -12, -87, -10,  // runaway-3-to-go, runaway-4-to-go, runaway-5-to-go, runaway-6-to-go
    153, 68, 2, 64, -32, -12, -28, -44,  // runaway-7-to-go, bridge, trapped-king, dog-hole
    -1, -9, 0, 22, -1, 1,  // chase, backed-man, side-to-move
};

}  // namespace

EvalWeights::EvalWeights() : weights(kFittedWeights) {}

int Evaluate(const Position& p, const EvalWeights& weights) {
  Scorer scorer{weights.weights.data()};
  Terms(p, scorer);
  if (p.toMove == Side::White) {
    scorer.early = -scorer.early;
    scorer.late = -scorer.late;
  }
  scorer.Add(kSideToMove, 1);
  const int middle = Middle(p);
  return (scorer.early * middle + scorer.late * (20 - middle)) / 20;
}

EvalFeatures Features(const Position& p) {
  Counter counter;
  Terms(p, counter);
  EvalFeatures features;
  features.middle = Middle(p);
  const int sign = p.toMove == Side::Black ? 1 : -1;
  for (const auto& [term, count] : counter.counts) {
    if (count != 0) features.counts.emplace_back(term, sign * count);
  }
  features.counts.emplace_back(kSideToMove, 1);
  return features;
}

std::string TermName(int term) {
  if (term >= kManOnSquare && term < kManOnSquare + 32) return "man-on-" + std::to_string(term - kManOnSquare + 1);
  if (term >= kKingOnSquare && term < kKingOnSquare + 32) return "king-on-" + std::to_string(term - kKingOnSquare + 1);
  if (term >= kRunaway && term < kRunaway + 7) return "runaway-" + std::to_string(term - kRunaway + 1) + "-to-go";
  switch (term) {
    case kMobility: return "mobility";
    case kTrade: return "trade";
    case kBridge: return "bridge";
    case kTrappedKing: return "trapped-king";
    case kDogHole: return "dog-hole";
    case kChase: return "chase";
    case kBackedMan: return "backed-man";
    case kSideToMove: return "side-to-move";
    default: break;
  }
  return "term-" + std::to_string(term);
}

}  // namespace keth::engine
