// The computer player as one object: rules, hash size, strength, tables, and Think, which
// searches within limits and can be stopped from another thread. Instances share nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <stop_token>
#include <vector>

#include "engine/endgame_tables.h"
#include "engine/search.h"

namespace keth::engine {

// Playing strengths: 1 plays like a beginner, kTopStrength as well as the engine can.
constexpr int kWeakestStrength = 1;
constexpr int kTopStrength = 6;

// What a strength gives up: a shallower search, noise in the evaluation, no tables.
Handicap HandicapOf(int strength);

struct EngineOptions {
  bitboard::Rules rules = bitboard::Rules::Keth;
  std::size_t hashMegabytes = 64;
  int strength = kTopStrength;
  EvalWeights weights;
  bool useBook = true;            // play the opening book's moves in searches against a clock
  bool quiescenceThreats = true;  // see SearchSetup
};

class Engine {
 public:
  explicit Engine(const EngineOptions& options = {});

  const EngineOptions& options() const { return options_; }
  void SetRules(bitboard::Rules rules);
  void SetHashSize(std::size_t megabytes);
  void SetStrength(int strength);  // clamped to kWeakestStrength..kTopStrength
  void SetWeights(const EvalWeights& weights);
  void SetBook(bool use) { options_.useBook = use; }
  // Tables for one rule set; those of the rules in force are used. Null forgets them.
  void SetTables(bitboard::Rules rules, std::shared_ptr<const EndgameTables> tables);
  const EndgameTables* Tables() const;

  // Forgets what earlier searches found.
  void NewGame();

  // The move for `position`; `history` holds the game's earlier positions, oldest first.
  // Against a clock (move time or the game's time) the best strengths play the opening
  // book's move at once where it has one.
  // Under depth and node limits alone earlier searches are not consulted, so the same position,
  // history and limits always give the same move.
  SearchResult Think(const bitboard::Position& position,
                     const std::vector<bitboard::Position>& history, const SearchLimits& limits,
                     std::stop_token stop = {}, const InfoSink& info = {});

 private:
  EngineOptions options_;
  TranspositionTable table_;
  std::shared_ptr<const EndgameTables> tables_[2];
};

}  // namespace keth::engine
