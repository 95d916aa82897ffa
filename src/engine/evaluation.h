// The static evaluation of a quiet position: material, kings, the back rank, the centre,
// mobility, runaway men, advancement and tempo, and trading down when ahead, each with a
// weight that can be changed (the match runner's tuning does).
#pragma once

#include <array>
#include <string>

#include "bitboard/position.h"

namespace keth::engine {

struct EvalWeights {
  int man = 100;
  int king = 140;
  int kingEndgame = 150;        // a king's worth once few men are left
  int tradeWhenAhead = 300;     // material lead times this over the pieces left
  int backRankMan = 10;         // a man still guarding the own back rank (while useful)
  int backRankBridge = 20;      // both bridge squares held
  int centreMan = 8;            // a man on one of the four centre squares
  int nearCentreMan = 3;        // on one of the squares around them
  int centreKing = 12;          // a king in the centre
  int edgeKing = -8;            // a king on the board's edge
  int trappedKing = -25;        // a king with no move
  int edgeMan = -3;             // a man on the left or right edge
  int mobility = 3;             // each plain step the side could make
  int advanceOpening = 1;       // each row a man has advanced, early
  int advanceEndgame = 6;       // the same, late
  int runaway = 180;            // a man nothing can stop from crowning, less 15 a row to go
  int dogHole = -10;            // a man stuck in front of the other side's corner man
  int kingsOnlyChase = 4;       // ahead in kings alone: for each square nearer the other's
  int sideToMove = 4;
  int tempoBalance = 0;         // each row of advancement ahead of the other side, early
};

// The named weights, for the tuner and for printing.
std::array<int*, 20> WeightList(EvalWeights& weights);
std::array<const char*, 20> WeightNames();

// The score of the position for its side to move, in hundredths of a man. Meant for
// positions without a capture for the side to move.
int Evaluate(const bitboard::Position& position, const EvalWeights& weights);

}  // namespace keth::engine
