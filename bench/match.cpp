// The match runner: the engine at different strengths, a fixed depth or random, over every
// 2-move opening played twice with colours swapped at a fixed time a move (bench/match.md).
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bitboard/moves.h"
#include "engine/engine.h"
#include "engine/position_hash.h"
#include "engine/table_store.h"
#include "weights_file.h"

namespace {

using keth::bitboard::Move;
using keth::bitboard::MoveList;
using keth::bitboard::Position;
using keth::bitboard::Rules;
namespace engine = keth::engine;

// "level6" (a strength at the match's time a move), "depth6", "nodes20000", "random".
// Any of them but random may end in "@FILE": evaluation weights read from FILE; and in
// "+nothreat" (no look past a threatened capture in the quiescence search) or "+nobook".
struct PlayerSpec {
  enum class Kind { Level, Depth, Nodes, Random } kind = Kind::Level;
  // The strength, depth or node count, as the kind has it. A random player does not use it.
  long value = engine::kTopStrength;
  // The whole text as given, suffixes included, so that the results tell apart players that differ
  // only in these.
  std::string name;
  // When empty, the engine keeps the weights its options start with.
  std::optional<engine::EvalWeights> weights;
  bool threats = true;
  bool book = true;
};

std::optional<PlayerSpec> ReadSpec(std::string text) {
  PlayerSpec spec;
  spec.name = text;
  for (const std::string flag : {"+nothreat", "+nobook"}) {
    if (const std::size_t at = text.find(flag); at != std::string::npos) {
      (flag == "+nothreat" ? spec.threats : spec.book) = false;
      text.erase(at, flag.size());
    }
  }
  if (const std::size_t at = text.find('@'); at != std::string::npos) {
    std::string error;
    spec.weights = keth::bench::ReadWeights(text.substr(at + 1), error);
    if (!spec.weights) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return std::nullopt;
    }
    text = text.substr(0, at);
  }
  // Accepts only a positive number that runs to the end of the text: "level6" gives 6, while
  // "level", "level0" and "level6x" give nothing. Callers pass 5 because each of the three words
  // has five letters.
  auto number = [&](std::size_t from) -> std::optional<long> {
    long value = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + from, text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value <= 0) return std::nullopt;
    return value;
  };
  std::optional<long> value;
  if (text == "random") {
    spec.kind = PlayerSpec::Kind::Random;
    return spec;
  } else if (text.rfind("level", 0) == 0) {
    spec.kind = PlayerSpec::Kind::Level;
    value = number(5);
  } else if (text.rfind("depth", 0) == 0) {
    spec.kind = PlayerSpec::Kind::Depth;
    value = number(5);
  } else if (text.rfind("nodes", 0) == 0) {
    spec.kind = PlayerSpec::Kind::Nodes;
    value = number(5);
  }
  // Still empty for an unknown word as well as for a bad number.
  if (!value) return std::nullopt;
  spec.value = *value;
  return spec;
}

struct Settings {
  Rules rules = Rules::Keth;
  double moveTime = 0.1;
  int threads = 4;
  int openings = 0;  // 0: all of them
  // One set shared by the engines of all threads; null when the tables are turned off.
  std::shared_ptr<const engine::EndgameTables> tables;
};

// One contestant with its own engine and random numbers, used by a single worker thread for game
// after game. It keeps a reference to the settings, which must outlive it.
class Player {
 public:
  Player(const PlayerSpec& spec, const Settings& settings, unsigned seed)
      : spec_(spec), settings_(settings), random_(seed) {
    engine::EngineOptions options;
    options.rules = settings.rules;
    options.hashMegabytes = 16;
    // Players by depth or nodes run at top strength, so that the limit set in Choose is what
    // defines them.
    options.strength =
        spec.kind == PlayerSpec::Kind::Level ? static_cast<int>(spec.value) : engine::kTopStrength;
    if (spec.weights) options.weights = *spec.weights;
    options.quiescenceThreats = spec.threats;
    options.useBook = spec.book;
    engine_ = std::make_unique<engine::Engine>(options);
    engine_->SetTables(settings.rules, settings.tables);
  }

  // The position must have a legal move: the random choice takes a remainder by the number of
  // moves, which must not be zero. Play checks this before it asks.
  Move Choose(const Position& position, const std::vector<Position>& history) {
    if (spec_.kind == PlayerSpec::Kind::Random) {
      MoveList moves;
      keth::bitboard::GenerateMoves(position, settings_.rules, moves);
      return moves[random_() % moves.size()];
    }
    engine::SearchLimits limits;
    if (spec_.kind == PlayerSpec::Kind::Level) limits.moveTime = settings_.moveTime;
    if (spec_.kind == PlayerSpec::Kind::Depth) limits.depth = static_cast<int>(spec_.value);
    if (spec_.kind == PlayerSpec::Kind::Nodes)
      limits.nodes = static_cast<std::uint64_t>(spec_.value);
    return engine_->Think(position, history, limits).best;
  }

  void NewGame() { engine_->NewGame(); }

 private:
  PlayerSpec spec_;
  const Settings& settings_;
  std::mt19937 random_;
  std::unique_ptr<engine::Engine> engine_;
};

// The positions after the first move of each side.
std::vector<std::vector<Position>> Openings(Rules rules) {
  // Each opening is kept as three positions, not just the last, so that Play can count them for
  // repetition and pass them on as history.
  std::vector<std::vector<Position>> openings;
  MoveList first;
  MoveList second;
  const Position start = keth::bitboard::StartPosition();
  keth::bitboard::GenerateMoves(start, rules, first);
  for (const Move& a : first) {
    const Position afterA = keth::bitboard::Played(start, a);
    keth::bitboard::GenerateMoves(afterA, rules, second);
    for (const Move& b : second)
      openings.push_back({start, afterA, keth::bitboard::Played(afterA, b)});
  }
  return openings;
}

// Tells whether a move was a king's move without a capture. The men of each side are its pieces
// less the kings, so a man that moves or is crowned changes them. The piece count is needed for a
// king taking a king, which leaves the men as they were.
bool Reversible(const Position& before, const Position& after) {
  return (before.black & ~before.kings) == (after.black & ~after.kings) &&
         (before.white & ~before.kings) == (after.white & ~after.kings) &&
         before.PieceCount() == after.PieceCount();
}

// +1 Black won, -1 White won, 0 drawn: by threefold repetition, 80 plies without a
// capture or a man's move, or 400 plies in all.
struct GameResult {
  int black = 0;
  // The number of positions in the game, with the start and the opening's two among them.
  int plies = 0;
};

// Takes the game by value, since it adds its own positions to the opening, which the swapped game
// needs unchanged.
GameResult Play(Player& black, Player& white, std::vector<Position> game, Rules rules) {
  black.NewGame();
  white.NewGame();
  int quiet = 0;
  std::map<std::uint64_t, int> seen;
  // The opening's positions count towards a threefold repetition as well.
  for (const Position& p : game) ++seen[engine::PositionKey(p)];
  while (game.size() < 400) {
    // This refers into the vector, so it must not be used after the push_back below, which may
    // move the elements. That is why the quiet count is worked out first.
    const Position& now = game.back();
    MoveList moves;
    keth::bitboard::GenerateMoves(now, rules, moves);
    // The side to move loses when it has no legal move.
    if (moves.empty())
      return {now.toMove == keth::bitboard::Side::Black ? -1 : 1, static_cast<int>(game.size())};
    // The history leaves out the current position, which Choose gets as an argument of its own.
    std::vector<Position> history(game.begin(), game.end() - 1);
    Player& mover = now.toMove == keth::bitboard::Side::Black ? black : white;
    const Position next = keth::bitboard::Played(now, mover.Choose(now, history));
    quiet = Reversible(now, next) ? quiet + 1 : 0;
    game.push_back(next);
    if (++seen[engine::PositionKey(next)] >= 3 || quiet >= 80) break;
  }
  return {0, static_cast<int>(game.size())};
}

// Totals seen from the first player of the pair, whichever colour it had.
struct MatchResult {
  int wins = 0;
  int draws = 0;
  int losses = 0;
  long plies = 0;
  int games() const { return wins + draws + losses; }
  // A draw counts half: 3 wins, 4 draws and 1 loss give (3 + 2) / 8 = 0.625. Without games it is
  // 0, which avoids a division by zero.
  double Score() const { return games() == 0 ? 0 : (wins + 0.5 * draws) / games(); }
};

// Worker threads take game numbers from a shared counter until none are left, each with its own
// pair of players. The totals are shared and change only under the lock.
MatchResult RunMatch(const PlayerSpec& a, const PlayerSpec& b, const Settings& settings) {
  std::vector<std::vector<Position>> openings = Openings(settings.rules);
  // Zero, or a number above what there is, keeps all the openings; otherwise the first ones are
  // kept.
  if (settings.openings > 0 && settings.openings < static_cast<int>(openings.size()))
    openings.resize(settings.openings);
  const int games = static_cast<int>(openings.size()) * 2;
  std::atomic<int> next = 0;
  std::mutex lock;
  MatchResult result;
  auto worker = [&](int thread) {
    // The seeds differ between threads and between the two players, so that random players do not
    // all draw the same sequence.
    Player pa(a, settings, 1000 + thread);
    Player pb(b, settings, 2000 + thread);
    for (int g; (g = next++) < games;) {
      // Two neighbouring numbers share an opening: games 6 and 7 both play opening 3, with A as
      // Black in game 6 and as White in game 7.
      const bool aBlack = g % 2 == 0;
      const GameResult r = aBlack ? Play(pa, pb, openings[g / 2], settings.rules)
                                  : Play(pb, pa, openings[g / 2], settings.rules);
      // Play reports from Black's side, so the sign turns when A had White.
      const int forA = aBlack ? r.black : -r.black;
      std::lock_guard guard(lock);
      result.wins += forA > 0;
      result.draws += forA == 0;
      result.losses += forA < 0;
      result.plies += r.plies;
      std::fprintf(stderr, "\r%s v %s: %d/%d games, +%d =%d -%d   ", a.name.c_str(), b.name.c_str(),
                   result.games(), games, result.wins, result.draws, result.losses);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < std::max(1, settings.threads); ++t) threads.emplace_back(worker, t);
  for (std::thread& t : threads) t.join();
  std::fprintf(stderr, "\n");
  return result;
}

// The Elo difference a score stands for, and its 95 % margin from the games' spread.
std::string EloText(const MatchResult& r) {
  const double n = r.games();
  const double score = r.Score();
  // At 0 or 1 the formula below has no finite value.
  if (score <= 0 || score >= 1) return score >= 1 ? "+inf" : "-inf";
  // An even score gives 0; 0.75 gives -400 * log10(1/3), about +191.
  const double elo = -400 * std::log10(1 / score - 1);
  const double w = r.wins / n, d = r.draws / n, l = r.losses / n;
  // The standard error of the score: the mean squared distance of the game results from the score,
  // divided by the number of games, under the root. With 50 wins and 50 draws the score is 0.75
  // and this is sqrt(0.0625 / 100) = 0.025.
  const double deviation = std::sqrt(
      (w * std::pow(1 - score, 2) + d * std::pow(0.5 - score, 2) + l * std::pow(0 - score, 2)) / n);
  // The bounds are held inside 0 and 1 so that both logarithms below stay finite.
  const double high = std::min(0.999, score + 1.96 * deviation);
  const double low = std::max(0.001, score - 1.96 * deviation);
  // The Elo curve is not straight, so the two bounds lie at unequal distances from the middle;
  // half the span between them is given. In the example above the bounds 0.799 and 0.701 stand for
  // about 240 and 148, which prints as "+191 +- 46".
  const double margin = (-400 * std::log10(1 / high - 1) - -400 * std::log10(1 / low - 1)) / 2;
  char text[64];
  std::snprintf(text, sizeof text, "%+.0f +- %.0f", elo, margin);
  return text;
}

void Usage() {
  std::fprintf(stderr,
               "Usage: bench_match [--rules keth|english] [--time SECONDS] [--threads N]\n"
               "                   [--openings N] [--no-tables] [A B]...\n"
               "Plays A against B for each pair (default: the whole suite of bench/match.md).\n"
               "A player is levelN (strength N at --time a move, default 0.1), depthN,\n"
               "nodesN or random. Games run on N threads (default 4).\n");
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  bool tables = true;
  std::vector<std::string> players;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that needs a value but comes last matches none of its branches and ends in the
    // usage text.
    const bool hasValue = i + 1 < argc;
    if (arg == "--rules" && hasValue) {
      // Any value other than "english" selects the Keth rules.
      settings.rules = std::string(argv[++i]) == "english" ? Rules::English : Rules::Keth;
    } else if (arg == "--time" && hasValue) {
      settings.moveTime = std::atof(argv[++i]);
    } else if (arg == "--threads" && hasValue) {
      settings.threads = std::atoi(argv[++i]);
    } else if (arg == "--openings" && hasValue) {
      settings.openings = std::atoi(argv[++i]);
    } else if (arg == "--no-tables") {
      tables = false;
    } else if (arg.rfind("--", 0) == 0) {
      Usage();
      return 2;
    } else {
      players.push_back(arg);
    }
  }
  if (players.empty()) {
    // Seven pairs, read two by two like those from the command line.
    players = {"level6", "random", "level6", "level5", "level5", "level4", "level4",
               "level3", "level3", "level2", "level2", "level1", "level6", "depth6"};
  }
  // Text that is not a number reads as a time of 0 and is turned away here too.
  if (players.size() % 2 != 0 || settings.moveTime <= 0) {
    Usage();
    return 2;
  }
  // Done after all arguments are read, because the tables depend on the rules, and once for all
  // matches.
  if (tables) {
    settings.tables =
        engine::LoadOrBuildTables(
            engine::DefaultTableFolder(), settings.rules, engine::kDefaultTablePieces,
            [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); })
            .tables;
  }
  std::printf(
      "| %s rules, %.2f s a move | games | won | drawn | lost | score | Elo difference | plies a "
      "game |\n",
      settings.rules == Rules::Keth ? "Keth" : "English", settings.moveTime);
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (std::size_t i = 0; i < players.size(); i += 2) {
    // A pair is read only when its turn comes, so a bad name ends the run after the rows of the
    // pairs before it are printed.
    const auto a = ReadSpec(players[i]);
    const auto b = ReadSpec(players[i + 1]);
    if (!a || !b) {
      Usage();
      return 2;
    }
    const MatchResult r = RunMatch(*a, *b, settings);
    std::printf("| %s v %s | %d | %d | %d | %d | %.1f %% | %s | %.0f |\n", a->name.c_str(),
                b->name.c_str(), r.games(), r.wins, r.draws, r.losses, 100 * r.Score(),
                EloText(r).c_str(), static_cast<double>(r.plies) / std::max(1, r.games()));
    // Shows each row as soon as its match ends, even when the output goes to a file or pipe.
    std::fflush(stdout);
  }
  return 0;
}
