// The evaluation terms, each counted for Black and for White from masks of squares and
// tables made once from the board's geometry, then seen from the side to move.
#include "engine/evaluation.h"

#include <algorithm>
#include <cstdlib>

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

constexpr Bits kCentre = Squares({14, 15, 18, 19});
constexpr Bits kNearCentre = Squares({10, 11, 22, 23});
constexpr Bits kSideEdges = Squares({4, 12, 20, 28, 5, 13, 21, 29});
constexpr Bits kAllEdges = kSideEdges | Squares({1, 2, 3, 30, 31, 32});
constexpr Bits kBlackBackRank = Squares({1, 2, 3, 4});
constexpr Bits kWhiteBackRank = Squares({29, 30, 31, 32});
constexpr Bits kBlackBridge = Squares({1, 3});
constexpr Bits kWhiteBridge = Squares({30, 32});

struct Tables {
  // The squares from which a piece of the other side could stop a man on a square before
  // it crowns, for a Black man and a White man.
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

Bits Neighbours(Bits bits) {
  return (bits << 4) | (bits << 5) | (bits >> 4) | (bits >> 5);
}

int Mobility(const Position& p, Side side, Bits empty) {
  const Bits all = p.Pieces(side);
  const Bits kings = p.Kings(side);
  int steps = 0;
  if (side == Side::Black) {
    steps = bitboard::Count((all << 4) & empty) + bitboard::Count((all << 5) & empty) +
            bitboard::Count((kings >> 4) & empty) + bitboard::Count((kings >> 5) & empty);
  } else {
    steps = bitboard::Count((all >> 4) & empty) + bitboard::Count((all >> 5) & empty) +
            bitboard::Count((kings << 4) & empty) + bitboard::Count((kings << 5) & empty);
  }
  return steps;
}

// Terms that only depend on one side's men (with the other side's pieces where needed).
int MenTerms(const Position& p, Side side, const EvalWeights& w, int middle) {
  const bool black = side == Side::Black;
  const Bits men = p.Men(side);
  const Bits other = p.Pieces(bitboard::Other(side));
  const Bits otherMen = p.Men(bitboard::Other(side));
  int score = bitboard::Count(men & kCentre) * w.centreMan +
              bitboard::Count(men & kNearCentre) * w.nearCentreMan +
              bitboard::Count(men & kSideEdges) * w.edgeMan;
  if (otherMen != 0) {
    const Bits backRank = black ? kBlackBackRank : kWhiteBackRank;
    const Bits bridge = black ? kBlackBridge : kWhiteBridge;
    int guard = bitboard::Count(men & backRank) * w.backRankMan;
    if ((men & bridge) == bridge) guard += w.backRankBridge;
    score += guard * middle / 20;
  }
  const int advanceWeight = (w.advanceOpening * middle + w.advanceEndgame * (20 - middle)) / 20;
  const bool otherHasKings = p.Kings(bitboard::Other(side)) != 0;
  for (Bits rest = men; rest != 0; rest &= rest - 1) {
    const int s = bitboard::LowestSquare(rest);
    const int rows = black ? s / 4 : 7 - s / 4;  // rows advanced
    score += rows * advanceWeight;
    const Bits cone = black ? kTables.blackCone[s] : kTables.whiteCone[s];
    if (!otherHasKings && (cone & other) == 0) score += w.runaway - 15 * (7 - rows);
  }
  // A man in the other side's single corner hole, held there by the man on its corner.
  if (black && (men & SquareBit(27)) && (otherMen & SquareBit(31))) score += w.dogHole;
  if (!black && (men & SquareBit(4)) && (otherMen & SquareBit(0))) score += w.dogHole;
  return score;
}

int KingTerms(const Position& p, Side side, const EvalWeights& w, Bits empty) {
  const Bits kings = p.Kings(side);
  int score = bitboard::Count(kings & kCentre) * w.centreKing +
              bitboard::Count(kings & kAllEdges) * w.edgeKing;
  for (Bits rest = kings; rest != 0; rest &= rest - 1) {
    const Bits king = rest & (~rest + 1);
    if ((Neighbours(king) & empty) == 0) score += w.trappedKing;
  }
  return score;
}

// Ahead with the other side down to kings: the stronger side's kings close in.
int Chase(const Position& p, Side strong, const EvalWeights& w) {
  const Bits targets = p.Pieces(bitboard::Other(strong));
  int score = 0;
  for (Bits rest = p.Kings(strong); rest != 0; rest &= rest - 1) {
    const int s = bitboard::LowestSquare(rest);
    int nearest = 7;
    for (Bits t = targets; t != 0; t &= t - 1) {
      nearest = std::min(nearest, kTables.distance[s][bitboard::LowestSquare(t)]);
    }
    score += (7 - nearest) * w.kingsOnlyChase;
  }
  return score;
}

}  // namespace

std::array<int*, 20> WeightList(EvalWeights& w) {
  return {&w.man,        &w.king,          &w.kingEndgame,    &w.tradeWhenAhead, &w.backRankMan,
          &w.backRankBridge, &w.centreMan, &w.nearCentreMan,  &w.centreKing,     &w.edgeKing,
          &w.trappedKing, &w.edgeMan,      &w.mobility,       &w.advanceOpening, &w.advanceEndgame,
          &w.runaway,    &w.dogHole,       &w.kingsOnlyChase, &w.sideToMove,     &w.tempoBalance};
}

std::array<const char*, 20> WeightNames() {
  return {"man",         "king",         "king-endgame",  "trade-when-ahead", "back-rank-man",
          "back-rank-bridge", "centre-man", "near-centre-man", "centre-king",  "edge-king",
          "trapped-king", "edge-man",     "mobility",      "advance-opening",  "advance-endgame",
          "runaway",     "dog-hole",     "kings-only-chase", "side-to-move",   "tempo-balance"};
}

int Evaluate(const Position& p, const EvalWeights& w) {
  const int pieces = p.PieceCount();
  const int middle = std::clamp(pieces - 4, 0, 20);  // 20 at the start, 0 with four left
  const int kingValue = (w.king * middle + w.kingEndgame * (20 - middle)) / 20;
  const Bits empty = p.Empty();
  const int blackMen = bitboard::Count(p.Men(Side::Black));
  const int whiteMen = bitboard::Count(p.Men(Side::White));
  const int blackKings = bitboard::Count(p.Kings(Side::Black));
  const int whiteKings = bitboard::Count(p.Kings(Side::White));
  const int blackMaterial = blackMen * w.man + blackKings * kingValue;
  const int whiteMaterial = whiteMen * w.man + whiteKings * kingValue;
  int score = blackMaterial - whiteMaterial;
  score += (blackMaterial - whiteMaterial) * w.tradeWhenAhead / (100 * (pieces + 2));
  score += MenTerms(p, Side::Black, w, middle) - MenTerms(p, Side::White, w, middle);
  score += KingTerms(p, Side::Black, w, empty) - KingTerms(p, Side::White, w, empty);
  score += (Mobility(p, Side::Black, empty) - Mobility(p, Side::White, empty)) * w.mobility;
  if (blackMaterial > whiteMaterial + w.man / 2 && whiteMen == 0) score += Chase(p, Side::Black, w);
  if (whiteMaterial > blackMaterial + w.man / 2 && blackMen == 0) score -= Chase(p, Side::White, w);
  if (w.tempoBalance != 0 && middle > 10) {
    int tempo = 0;
    for (Bits b = p.Men(Side::Black); b != 0; b &= b - 1) tempo += bitboard::LowestSquare(b) / 4;
    for (Bits b = p.Men(Side::White); b != 0; b &= b - 1) tempo -= 7 - bitboard::LowestSquare(b) / 4;
    score += tempo * w.tempoBalance;
  }
  const int forMover = p.toMove == Side::Black ? score : -score;
  return forMover + w.sideToMove;
}

}  // namespace keth::engine
