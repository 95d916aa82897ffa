// The evaluation terms, counted once for Black and once for White (squares seen from each
// side's own end of the board) by one walk that either sums weights or lists the counts.
#include "engine/evaluation.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "evaluation_weights_text.h"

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

// A set of up to 8 squares as a number in base 3, square i giving digit i.
constexpr std::array<int, 256> MakeTernary() {
  std::array<int, 256> table{};
  for (int bits = 0; bits < 256; ++bits) {
    int value = 0;
    for (int i = 7; i >= 0; --i) value = value * 3 + ((bits >> i) & 1);
    table[bits] = value;
  }
  return table;
}
constexpr std::array<int, 256> kTernary = MakeTernary();

// The 8 squares of rows k and k + 1 (squares 4k .. 4k + 7) of a set, as 8 bits. For odd k
// the blank bit of the layout lies between the two rows.
int RowPair(Bits bits, int k) {
  const Bits window = bits >> bitboard::BitOfSquare(4 * k);
  if (k % 2 == 0) return static_cast<int>(window & 0xFF);
  return static_cast<int>((window & 0xF) | ((window >> 5 & 0xF) << 4));
}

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
    if (((king << 4 | king << 5 | king >> 4 | king >> 5) & empty) == 0)
      sink.Add(kTrappedKing, sign);
  }
  const int steps =
      bitboard::Count(Ahead<S>(all, 4) & empty) + bitboard::Count(Ahead<S>(all, 5) & empty) +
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
  // The patterns of pieces on neighbouring rows, from this side's own end.
  const Bits ownSide = S == Side::Black ? all : bitboard::Mirrored(all);
  const Bits otherSide = S == Side::Black ? other : bitboard::Mirrored(other);
  for (int k = 0; k < kPatternRegions; ++k) {
    const int pattern = kTernary[RowPair(ownSide, k)] + 2 * kTernary[RowPair(otherSide, k)];
    sink.Add(kPattern + k * kPatternsPerRegion + pattern, sign);
  }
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

// The fitted weights, read once from the text the build put into the program.
const std::vector<int>& FittedWeights() {
  static const std::vector<int> fitted = [] {
    std::string error;
    std::optional<EvalWeights> read = ReadWeightsText(kEvaluationWeightsText, error);
    return read ? read->weights : std::vector<int>(2 * kTermCount, 0);
  }();
  return fitted;
}

}  // namespace

EvalWeights::EvalWeights() : weights(FittedWeights()) {}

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
  if (term >= kPattern && term < kTermCount) {
    return "pattern-" + std::to_string((term - kPattern) / kPatternsPerRegion + 1) + "-" +
           std::to_string((term - kPattern) % kPatternsPerRegion);
  }
  if (term >= kManOnSquare && term < kManOnSquare + 32)
    return "man-on-" + std::to_string(term - kManOnSquare + 1);
  if (term >= kKingOnSquare && term < kKingOnSquare + 32)
    return "king-on-" + std::to_string(term - kKingOnSquare + 1);
  if (term >= kRunaway && term < kRunaway + 7)
    return "runaway-" + std::to_string(term - kRunaway + 1) + "-to-go";
  switch (term) {
    case kMobility:
      return "mobility";
    case kTrade:
      return "trade";
    case kBridge:
      return "bridge";
    case kTrappedKing:
      return "trapped-king";
    case kDogHole:
      return "dog-hole";
    case kChase:
      return "chase";
    case kBackedMan:
      return "backed-man";
    case kSideToMove:
      return "side-to-move";
    default:
      break;
  }
  return "term-" + std::to_string(term);
}

}  // namespace keth::engine

namespace keth::engine {

int TermOfName(const std::string& name) {
  if (name.rfind("pattern-", 0) == 0) {
    int region = 0;
    int index = 0;
    const char* at = name.data() + 8;
    const char* end = name.data() + name.size();
    auto [afterRegion, e1] = std::from_chars(at, end, region);
    if (e1 != std::errc() || afterRegion == end || *afterRegion != '-') return -1;
    auto [afterIndex, e2] = std::from_chars(afterRegion + 1, end, index);
    if (e2 != std::errc() || afterIndex != end) return -1;
    if (region < 1 || region > kPatternRegions || index < 0 || index >= kPatternsPerRegion)
      return -1;
    return kPattern + (region - 1) * kPatternsPerRegion + index;
  }
  for (int term = 0; term < kPattern; ++term) {
    if (TermName(term) == name) return term;
  }
  return -1;
}

std::optional<EvalWeights> ReadWeightsText(std::string_view text, std::string& error) {
  EvalWeights weights(std::vector<int>(2 * kTermCount, 0));
  int number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    int early = 0;
    int late = 0;
    const int term =
        first == std::string_view::npos ? -1 : TermOfName(std::string(line.substr(0, first)));
    const bool numbers =
        second != std::string_view::npos &&
        std::from_chars(line.data() + first + 1, line.data() + second, early).ec == std::errc() &&
        std::from_chars(line.data() + second + 1, line.data() + line.size(), late).ec ==
            std::errc();
    if (term < 0 || !numbers) {
      error = "line " + std::to_string(number) + " is not \"name early late\"";
      return std::nullopt;
    }
    weights.Early(term) = early;
    weights.Late(term) = late;
  }
  return weights;
}

}  // namespace keth::engine
