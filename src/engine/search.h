// The search: iterative deepening principal variation search with a transposition table,
// extensions, quiescence, move ordering, reductions, repetitions, and the endgame tables.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "bitboard/moves.h"
#include "engine/endgame_tables.h"
#include "engine/evaluation.h"
#include "engine/transposition.h"

// In detail: forced moves cost no depth; the quiescence search plays captures out and looks
// one move further when a capture threatens; killer and history moves are tried early;
// late quiet moves are searched shallower first; a repeated position is a draw; a position
// in the endgame tables has its exact score.

namespace keth::engine {

// Scores: hundredths of a man; a won game is kMate less the plies to its end.
constexpr int kMate = 30000;
constexpr int kMateBound = kMate - 1000;  // beyond this a score counts plies to the end
constexpr int kMaxPly = 96;

struct SearchLimits {
  int depth = 0;            // plies of the deepest iteration; 0 none
  std::uint64_t nodes = 0;  // stop once this many positions have been searched; 0 none
  double moveTime = 0;      // seconds for this move; 0 none
  double timeLeft = 0;      // the mover's clock in seconds (with movesToGo and increment)
  int movesToGo = 0;        // moves until the clock is next filled up; 0 the whole game
  double increment = 0;     // seconds added after each move
  bool infinite = false;    // until stopped (analysis)
  bool TimeLimited() const { return moveTime > 0 || timeLeft > 0; }
};

struct SearchInfo {
  int depth = 0;
  int selectiveDepth = 0;
  int score = 0;
  std::uint64_t nodes = 0;
  double seconds = 0;
  std::vector<bitboard::Move> pv;
};
using InfoSink = std::function<void(const SearchInfo&)>;

struct SearchResult {
  bool hasMove = false;  // false when the side to move has no legal move
  bitboard::Move best;
  bool hasPonder = false;
  bitboard::Move ponder;  // the reply expected
  int score = 0;
  int depth = 0;
  std::uint64_t nodes = 0;
  double seconds = 0;
  bool fromTables = false;  // the move was chosen by the endgame tables alone
  bool fromBook = false;    // the move is the opening book's
  std::vector<bitboard::Move> pv;
};

// How much worse than its best a weaker level plays.
struct Handicap {
  int maxDepth = 0;            // 0 none
  std::uint64_t maxNodes = 0;  // 0 none
  int noise = 0;               // evaluation noise, +- this, fixed for each position
  bool useTables = true;
};

struct SearchSetup {
  bitboard::Rules rules = bitboard::Rules::Keth;
  EvalWeights weights;
  Handicap handicap;
  const EndgameTables* tables = nullptr;  // tables of the same rules, or none
  bool quiescenceThreats = true;          // look one move on when a capture threatens
};

class Searcher {
 public:
  Searcher(TranspositionTable& table, const SearchSetup& setup);
  ~Searcher();

  // The best move for `root`. `history` holds the positions of the game before it, oldest
  // first (for repetitions). Returns when a limit is reached or `stop` is requested; with
  // only depth and node limits the same call always gives the same result.
  SearchResult Run(const bitboard::Position& root, const std::vector<bitboard::Position>& history,
                   const SearchLimits& limits, std::stop_token stop, const InfoSink& info = {});

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The score of a table value at `ply` plies from the root.
int TableScore(const TableValue& value, int ply);

}  // namespace keth::engine
