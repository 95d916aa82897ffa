// The engine's settings, the handicaps of the weaker strengths, the opening book against
// a clock, and one search per Think.
#include "engine/engine.h"

#include <algorithm>

#include "engine/opening_book.h"

namespace keth::engine {

Handicap HandicapOf(int strength) {
  Handicap handicap;
  // After clamping, only the top strength reaches the default case and keeps the values a new
  // Handicap starts with.
  switch (std::clamp(strength, kWeakestStrength, kTopStrength)) {
    case 1:
      handicap = {1, 0, 120, false};
      break;
    case 2:
      handicap = {2, 0, 60, false};
      break;
    case 3:
      handicap = {4, 0, 30, false};
      break;
    case 4:
      handicap = {6, 0, 12, true};
      break;
    case 5:
      handicap = {10, 200000, 0, true};
      break;
    default:
      break;
  }
  return handicap;
}

Engine::Engine(const EngineOptions& options) : options_(options), table_(options.hashMegabytes) {
  options_.strength = std::clamp(options_.strength, kWeakestStrength, kTopStrength);
}

void Engine::SetRules(bitboard::Rules rules) {
  // Results found under one rule set do not hold under another, but setting the same rules again
  // keeps them.
  if (rules != options_.rules) table_.Clear();
  options_.rules = rules;
}

void Engine::SetHashSize(std::size_t megabytes) {
  options_.hashMegabytes = megabytes;
  table_.Resize(megabytes);
}

void Engine::SetStrength(int strength) {
  options_.strength = std::clamp(strength, kWeakestStrength, kTopStrength);
}

void Engine::SetWeights(const EvalWeights& weights) {
  options_.weights = weights;
  // Stored scores were computed with the old weights and would mix with new ones.
  table_.Clear();
}

void Engine::SetTables(bitboard::Rules rules, std::shared_ptr<const EndgameTables> tables) {
  // Tables of other rules are ignored and those already held stay. Null passes this test and
  // empties the slot.
  if (tables && tables->rules() != rules) return;
  tables_[rules == bitboard::Rules::Keth ? 0 : 1] = std::move(tables);
}

const EndgameTables* Engine::Tables() const {
  // The pointer carries no ownership, so replacing the tables of these rules through SetTables may
  // free what it points to.
  return tables_[options_.rules == bitboard::Rules::Keth ? 0 : 1].get();
}

void Engine::NewGame() {
  table_.Clear();
}

SearchResult Engine::Think(const bitboard::Position& position,
                           const std::vector<bitboard::Position>& history,
                           const SearchLimits& limits, std::stop_token stop, const InfoSink& info) {
  // The book needs strength 5 or 6 and a clock. Searches limited only by depth or nodes, and
  // infinite ones, always go on to the search.
  if (options_.useBook && options_.strength >= kTopStrength - 1 && limits.TimeLimited() &&
      !limits.infinite) {
    // Without a book move for the position, control falls through to the normal search.
    if (const std::optional<bitboard::Move> move = BookMove(position, options_.rules)) {
      SearchResult result;
      result.hasMove = true;
      result.best = *move;
      result.fromBook = true;
      result.pv = {*move};
      // The sink may be empty, as it is by default, and calling an empty std::function would
      // throw.
      if (info) info({0, 0, 0, 0, 0, result.pv});
      return result;
    }
  }
  // The flag is true only when neither a clock nor an infinite search applies, the case for which
  // Think promises repeatable moves.
  table_.NewSearch(!limits.TimeLimited() && !limits.infinite);
  SearchSetup setup;
  setup.rules = options_.rules;
  setup.weights = options_.weights;
  // The handicap is worked out anew for each search, so a changed strength takes effect at the
  // next Think.
  setup.handicap = HandicapOf(options_.strength);
  setup.tables = Tables();
  setup.quiescenceThreats = options_.quiescenceThreats;
  Searcher searcher(table_, setup);
  return searcher.Run(position, history, limits, std::move(stop), info);
}

}  // namespace keth::engine
