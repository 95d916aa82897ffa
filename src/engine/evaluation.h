// The static evaluation of a quiet position: a sum of weighted terms, each weight a pair
// (early, late in the game) blended by the pieces left; the weights are fitted.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bitboard/position.h"

// The terms: a man and a king on each square, mobility, trading down when ahead, runaway
// men, the back-rank bridge, trapped kings, men held in a corner hole, men backed from
// behind, kings closing in on a side that has only kings, the side to move, and the
// pattern of pieces on each pair of neighbouring rows. The weights were fitted to the
// results of the engine's own games (bench/tune.cpp) and are built into the program.

namespace keth::engine {

// The terms, each with an early and a late weight (weights[2 * term], [2 * term + 1]).
enum EvalTerm : int {
  kManOnSquare = 0,    // 32 terms: a man on square s, seen from its own side
  kKingOnSquare = 32,  // 32 terms
  kMobility = 64,      // each plain step the side could make
  kTrade = 65,         // the material lead over the pieces left
  kRunaway = 66,       // 7 terms: a man nothing can stop, by the rows it still has to go
  kBridge = 73,        // both bridge squares of the back rank held while the other has men
  kTrappedKing = 74,   // a king with no square to go to
  kDogHole = 75,       // a man stuck in front of the other side's corner man
  kChase = 76,         // the other side has only kings: closeness of the kings to them
  kBackedMan = 77,     // a man that cannot be jumped from in front
  kSideToMove = 78,
  // 7 * 6561 terms: the pieces on two neighbouring rows, seen from a side's own end (rows
  // 1-2, 2-3, ... 7-8), each of the 8 squares empty, own or the other side's.
  kPattern = 79,
  kTermCount = kPattern + 7 * 6561
};
constexpr int kPatternRegions = 7;
constexpr int kPatternsPerRegion = 6561;

struct EvalWeights {
  std::vector<int> weights;  // 2 * kTermCount
  EvalWeights();             // the fitted weights
  explicit EvalWeights(std::vector<int> values) : weights(std::move(values)) {}
  int& Early(int term) { return weights[2 * term]; }
  int& Late(int term) { return weights[2 * term + 1]; }
};

// The score of the position for its side to move, in hundredths of a man. Meant for
// positions without a capture for the side to move.
int Evaluate(const bitboard::Position& position, const EvalWeights& weights);

// The same terms as counts for the side to move (its own minus the other side's), for the
// tuner; `middle` is 20 at the start and 0 with four pieces left, the blend of early and
// late weights. Evaluate is sum(count * (early * middle + late * (20 - middle))) / 20.
struct EvalFeatures {
  std::vector<std::pair<int, int>> counts;  // (term, count), terms in any order
  int middle = 0;
};
EvalFeatures Features(const bitboard::Position& position);

// A readable name of each term: "man-on-14", "mobility", "pattern-3-1234"; and back, -1
// for a name that is none.
std::string TermName(int term);
int TermOfName(const std::string& name);

// Reads weights written as lines "name early late" (terms not named are 0); nothing, with
// `error` saying where, when a line is not one.
std::optional<EvalWeights> ReadWeightsText(std::string_view text, std::string& error);

}  // namespace keth::engine
