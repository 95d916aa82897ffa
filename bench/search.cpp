// The engine's search speed: positions a second at a fixed depth from three positions under
// both rule sets, and the depth a search of 0.1 s reaches.
#include <benchmark/benchmark.h>

#include <string>

#include "bitboard/position.h"
#include "engine/engine.h"

namespace {

using keth::bitboard::Rules;
namespace engine = keth::engine;

struct Case {
  const char* name;
  const char* position;
  int depth;
};

// The start; a middle game after 11-15 23-19 8-11 22-17 9-13 17-14 10x17 21x14; and an
// ending of three kings and a man against two kings and two men.
constexpr Case kCases[] = {
    {"start", "Bbbbbbbbbbbbbeeeeeeeewwwwwwwwwwww", 16},
    {"middle game", "Bbbbbbbbeeebbbwbeeeweeeewwwwwwwww", 15},
    {"ending", "BeeeeeeBeeBeeeeebeeeeeWweweeBeeWe", 17},
};

void BM_Search(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  const Rules rules = state.range(1) == 0 ? Rules::Keth : Rules::English;
  const auto position = keth::bitboard::ReadPositionText(c.position);
  if (!position) {
    state.SkipWithError("not a position");
    return;
  }
  engine::EngineOptions options;
  options.rules = rules;
  engine::Engine e(options);
  engine::SearchLimits limits;
  limits.depth = c.depth;
  engine::SearchResult result;
  for (auto _ : state) {
    result = e.Think(*position, {}, limits);
    benchmark::DoNotOptimize(result.nodes);
  }
  state.SetLabel(std::string(c.name) + ", depth " + std::to_string(c.depth));
  state.counters["nodes_per_second"] = benchmark::Counter(
      static_cast<double>(result.nodes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Search)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"position", "english"})
    ->Unit(benchmark::kMillisecond);

// One move at 0.1 s from the start, as the match figures play: the depth it reaches.
void BM_TenthOfASecond(benchmark::State& state) {
  engine::EngineOptions options;
  options.useBook = false;
  engine::Engine e(options);
  engine::SearchLimits limits;
  limits.moveTime = 0.1;
  engine::SearchResult result;
  for (auto _ : state) {
    result = e.Think(keth::bitboard::StartPosition(), {}, limits);
    benchmark::DoNotOptimize(result.nodes);
  }
  state.counters["depth"] = result.depth;
  state.counters["nodes"] = static_cast<double>(result.nodes);
}
BENCHMARK(BM_TenthOfASecond)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
