// Makes the opening book: from the start and each first move the engine's choice after a long
// search, then for every reply the same again, round after round (bench/book.md).
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bitboard/moves.h"
#include "engine/engine.h"
#include "engine/notation.h"
#include "weights_file.h"

namespace {

using keth::bitboard::MoveList;
using keth::bitboard::Position;
using keth::bitboard::Rules;
namespace engine = keth::engine;

}  // namespace

// The level holds the positions still to be searched. Each round searches all of it in parallel,
// then builds the next level in one thread from the chosen moves and every reply to them. A
// position therefore moves on two plies a round, and the side to move stays the same along each
// line.
int main(int argc, char** argv) {
  int rounds = 4;
  std::uint64_t nodes = 5000000;
  int threads = 4;
  std::string out = "opening_book.txt";
  std::string weightsPath;
  // Arguments are read in pairs of name and value, so a last name with no value after it is not
  // looked at.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--rounds") rounds = std::atoi(argv[i + 1]);
    if (arg == "--nodes") nodes = std::strtoull(argv[i + 1], nullptr, 10);
    if (arg == "--threads") threads = std::atoi(argv[i + 1]);
    if (arg == "--out") out = argv[i + 1];
    if (arg == "--weights") weightsPath = argv[i + 1];
  }
  engine::EngineOptions options;
  options.hashMegabytes = 64;
  if (!keth::bench::LoadWeightsOption(weightsPath, options.weights)) return 2;
  std::map<std::string, std::string> book;
  std::set<std::string> seen;
  std::vector<Position> level{keth::bitboard::StartPosition()};
  MoveList moves;
  keth::bitboard::GenerateMoves(level[0], Rules::Keth, moves);
  for (const auto& move : moves) level.push_back(keth::bitboard::Played(level[0], move));
  // The first level goes into the set too, or a later round could queue one of these positions
  // again.
  for (const Position& p : level) seen.insert(keth::bitboard::PositionText(p));
  for (int round = 0; round < rounds; ++round) {
    std::vector<std::string> chosen(level.size());
    std::atomic<std::size_t> next = 0;
    std::mutex lock;
    auto worker = [&] {
      engine::Engine e(options);
      engine::SearchLimits limits;
      limits.nodes = nodes;
      // The atomic counter hands each index to one worker, so the writes to chosen need no lock.
      // The mutex only keeps the progress lines whole.
      for (std::size_t i; (i = next++) < level.size();) {
        const engine::SearchResult result = e.Think(level[i], {}, limits);
        // An empty text marks a position without a move, which gets no book entry and no
        // successors.
        chosen[i] = result.hasMove ? engine::HubMoveText(result.best) : "";
        std::lock_guard guard(lock);
        std::fprintf(stderr, "\rround %d: %zu/%zu   ", round + 1, i + 1, level.size());
      }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
    // All workers must be done before chosen is read below.
    for (std::thread& t : pool) t.join();
    std::vector<Position> nextLevel;
    for (std::size_t i = 0; i < level.size(); ++i) {
      if (chosen[i].empty()) continue;
      book[keth::bitboard::PositionText(level[i])] = chosen[i];
      const Position after = keth::bitboard::Played(
          level[i], *engine::ReadMove(level[i], Rules::Keth, chosen[i]).move);
      keth::bitboard::GenerateMoves(after, Rules::Keth, moves);
      for (const auto& reply : moves) {
        const Position p = keth::bitboard::Played(after, reply);
        // Different move orders can reach the same position. Only its first insertion returns
        // true, so it is searched once over all rounds.
        if (seen.insert(keth::bitboard::PositionText(p)).second) nextLevel.push_back(p);
      }
    }
    std::fprintf(stderr, "\n");
    level = std::move(nextLevel);
  }
  std::ofstream file(out);
  file << "# The opening book: a position (side to move, then squares 1-32) and the move chosen "
          "for\n"
          "# it by a long search. Made by bench_book (bench/book.cpp); the figures are in "
          "bench/book.md.\n";
  // The map keeps its keys sorted, so the order of the lines does not depend on which thread
  // finished first.
  for (const auto& [position, move] : book) file << position << " " << move << "\n";
  std::fprintf(stderr, "%zu positions in %s\n", book.size(), out.c_str());
  return 0;
}
