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

// The starting weights the tuner began from: a man worth 100 and a king 140 early and
// 150 late, with small bonuses for the centre, advancing late and the back rank early.
void StartingWeights(EvalWeights& w) {
  for (int s = 0; s < 32; ++s) {
    const int row = s / 4;
    const Place place = PlaceOf(s);
    const bool centre = s == 13 || s == 14 || s == 17 || s == 18;
    const bool edge = place.x == 1 || place.x == 8;
    w.Early(kManOnSquare + s) = 100 + row + (centre ? 8 : 0) + (edge ? -3 : 0) + (row == 0 ? 10 : 0);
    w.Late(kManOnSquare + s) = 100 + 6 * row + (edge ? -3 : 0);
    const bool rim = edge || row == 0 || row == 7;
    w.Early(kKingOnSquare + s) = 140 + (centre ? 12 : 0) + (rim ? -8 : 0);
    w.Late(kKingOnSquare + s) = 150 + (centre ? 12 : 0) + (rim ? -8 : 0);
  }
  for (int d = 0; d < 7; ++d) w.Early(kRunaway + d) = w.Late(kRunaway + d) = 165 - 15 * d;
  w.Early(kMobility) = w.Late(kMobility) = 3;
  w.Early(kTrade) = w.Late(kTrade) = 3;
  w.Early(kBridge) = 20;
  w.Late(kBridge) = 0;
  w.Early(kTrappedKing) = w.Late(kTrappedKing) = -25;
  w.Early(kDogHole) = w.Late(kDogHole) = -10;
  w.Early(kChase) = w.Late(kChase) = 4;
  w.Early(kBackedMan) = w.Late(kBackedMan) = 2;
  w.Early(kSideToMove) = w.Late(kSideToMove) = 4;
}

}  // namespace

EvalWeights::EvalWeights() : weights{} {
  StartingWeights(*this);
}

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
