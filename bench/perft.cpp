// Perft speed: the game's move generator (built on its rule checks), a plain array-based
// generator of the same rules and the engine's bitboard rules core, with the leaf counts
// next to the published ones.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bitboard/perft.h"
#include "rules/board_model.h"
#include "rules/move_generator.h"

namespace {

// ---- A simple array-based generator, for comparison only. ----
// 64 squares, index 8 * row + column (0-based, row 0 at the top), held from the side to
// move: its men are 1 and kings 2, the other side's -1 and -2, and it moves toward row 0.
// Same rules: forced capture with a free choice, men forward only, kings one square in
// all directions, a sequence goes on while the piece can capture, and a hop onto row 0
// ends the move (a man is crowned; with `kingsGoOn` a king may capture on from there,
// as standard English draughts has it).
using ArrayBoard = std::array<std::int8_t, 64>;

constexpr int kDirections[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

bool OnBoard(int row, int column) {
  return row >= 0 && row < 8 && column >= 0 && column < 8;
}

// The position turned round for the other side.
ArrayBoard Turned(const ArrayBoard& board) {
  ArrayBoard turned;
  for (int i = 0; i < 64; ++i) turned[63 - i] = static_cast<std::int8_t>(-board[i]);
  return turned;
}

bool CanJump(const ArrayBoard& b, int row, int column, int d) {
  const int overRow = row + kDirections[d][0];
  const int overCol = column + kDirections[d][1];
  const int landRow = row + 2 * kDirections[d][0];
  const int landCol = column + 2 * kDirections[d][1];
  return OnBoard(landRow, landCol) && b[8 * overRow + overCol] < 0 && b[8 * landRow + landCol] == 0;
}

int DirectionsOf(std::int8_t piece) {
  return piece == 2 ? 4 : 2;
}

bool PieceCanJump(const ArrayBoard& b, int row, int column) {
  for (int d = 0; d < DirectionsOf(b[8 * row + column]); ++d) {
    if (CanJump(b, row, column, d)) return true;
  }
  return false;
}

// Walks the moves of a position `depth` moves deep on one board, making and taking back
// each hop; the last level is counted without making plain steps.
struct ArrayPerft {
  bool kingsGoOn = false;

  std::uint64_t Count(ArrayBoard b, int depth) {
    bool capture = false;
    for (int i = 0; i < 64 && !capture; ++i) capture = b[i] > 0 && PieceCanJump(b, i / 8, i % 8);
    std::uint64_t leaves = 0;
    for (int i = 0; i < 64; ++i) {
      if (b[i] <= 0) continue;
      leaves += capture ? Jumps(b, i / 8, i % 8, depth) : Steps(b, i / 8, i % 8, depth);
    }
    return leaves;
  }

  // The move is complete on `b`: one leaf, or the tree below it from the other side.
  std::uint64_t Done(const ArrayBoard& b, int depth) {
    return depth == 1 ? 1 : Count(Turned(b), depth - 1);
  }

  std::uint64_t Jumps(ArrayBoard& b, int row, int column, int depth) {
    const std::int8_t piece = b[8 * row + column];
    std::uint64_t leaves = 0;
    for (int d = 0; d < DirectionsOf(piece); ++d) {
      if (!CanJump(b, row, column, d)) continue;
      const int over = 8 * (row + kDirections[d][0]) + column + kDirections[d][1];
      const int landRow = row + 2 * kDirections[d][0];
      const int landCol = column + 2 * kDirections[d][1];
      const std::int8_t taken = b[over];
      b[over] = 0;
      b[8 * row + column] = 0;
      const bool crowned = landRow == 0 && piece == 1;
      b[8 * landRow + landCol] = crowned ? 2 : piece;
      const bool ends = crowned || (landRow == 0 && !kingsGoOn);
      leaves += !ends && PieceCanJump(b, landRow, landCol) ? Jumps(b, landRow, landCol, depth)
                                                           : Done(b, depth);
      b[8 * landRow + landCol] = 0;
      b[8 * row + column] = piece;
      b[over] = taken;
    }
    return leaves;
  }

  std::uint64_t Steps(ArrayBoard& b, int row, int column, int depth) {
    const std::int8_t piece = b[8 * row + column];
    std::uint64_t leaves = 0;
    for (int d = 0; d < DirectionsOf(piece); ++d) {
      const int toRow = row + kDirections[d][0];
      const int toCol = column + kDirections[d][1];
      if (!OnBoard(toRow, toCol) || b[8 * toRow + toCol] != 0) continue;
      if (depth == 1) {
        ++leaves;
        continue;
      }
      b[8 * row + column] = 0;
      b[8 * toRow + toCol] = toRow == 0 ? 2 : piece;
      leaves += Done(b, depth);
      b[8 * toRow + toCol] = 0;
      b[8 * row + column] = piece;
    }
    return leaves;
  }
};

std::uint64_t CountArrayPerft(const ArrayBoard& board, int depth, bool kingsGoOn) {
  ArrayPerft perft;
  perft.kingsGoOn = kingsGoOn;
  return depth <= 0 ? 1 : perft.Count(board, depth);
}

ArrayBoard ArrayStart() {
  ArrayBoard board{};
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      if ((row + column) % 2 == 0) continue;
      if (row < 3) board[8 * row + column] = -1;
      if (row > 4) board[8 * row + column] = 1;
    }
  }
  return board;
}

// ---- Benchmarks. ----

// Published leaf counts of English draughts from the starting position, by depth.
constexpr std::uint64_t kPublished[] = {1,       7,        49,       302,       1469,
                                        7361,    36768,    179740,   845931,    3963680,
                                        18391564, 85242128, 388623673};

// The exact counts go into the label, the rate into a counter.
void ReportLeaves(benchmark::State& state, std::uint64_t leaves, int depth) {
  state.SetLabel("leaves " + std::to_string(leaves) + ", published " +
                 std::to_string(kPublished[depth]) +
                 (leaves == kPublished[depth] ? " (same)" : " (DIFFERENT)"));
  state.counters["leaves_per_second"] = benchmark::Counter(
      static_cast<double>(leaves), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PerftGame(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  keth::BoardState start;
  keth::InitBoard(start);
  std::uint64_t leaves = 0;
  for (auto _ : state) {
    leaves = keth::Perft(start, 1, depth);
    benchmark::DoNotOptimize(leaves);
  }
  ReportLeaves(state, leaves, depth);
}
BENCHMARK(BM_PerftGame)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerftGame)->Arg(9)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PerftArray(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  std::uint64_t leaves = 0;
  for (auto _ : state) {
    leaves = CountArrayPerft(ArrayStart(), depth, false);
    benchmark::DoNotOptimize(leaves);
  }
  ReportLeaves(state, leaves, depth);
}
BENCHMARK(BM_PerftArray)->Arg(6)->Arg(8)->Arg(10)->Unit(benchmark::kMillisecond);

// The bitboard rules core (src/bitboard), make and take back on one position, the last
// level counted in bulk; argument 2 is the depth, argument 1 the rules (0 Keth, 1 English).
void BM_PerftBitboard(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const auto rules = state.range(1) == 0 ? keth::bitboard::Rules::Keth : keth::bitboard::Rules::English;
  std::uint64_t leaves = 0;
  for (auto _ : state) {
    leaves = keth::bitboard::Perft(keth::bitboard::StartPosition(), rules, depth);
    benchmark::DoNotOptimize(leaves);
  }
  ReportLeaves(state, leaves, depth);
}
BENCHMARK(BM_PerftBitboard)
    ->ArgsProduct({{8, 10}, {0, 1}})
    ->ArgNames({"depth", "english"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerftBitboard)
    ->ArgsProduct({{11, 12}, {0, 1}})
    ->ArgNames({"depth", "english"})
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

// The array generator under both king rules, deeper than the published list above: where
// the counts part, a king's capture onto the far row has first made a difference.
void BM_PerftArrayKingRules(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  std::uint64_t stops = 0;
  std::uint64_t goesOn = 0;
  for (auto _ : state) {
    stops = CountArrayPerft(ArrayStart(), depth, false);
    goesOn = CountArrayPerft(ArrayStart(), depth, true);
    benchmark::DoNotOptimize(stops + goesOn);
  }
  state.SetLabel("king stops " + std::to_string(stops) + ", king goes on " +
                 std::to_string(goesOn) + (stops == goesOn ? " (same)" : " (DIFFERENT)"));
}
BENCHMARK(BM_PerftArrayKingRules)->DenseRange(11, 12)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

// With KETH_PERFT_DEEP set, depths 13 and 14 of the king rules are measured too (about
// half an hour on one core).
int main(int argc, char** argv) {
  if (std::getenv("KETH_PERFT_DEEP") != nullptr) {
    benchmark::RegisterBenchmark("BM_PerftArrayKingRules", BM_PerftArrayKingRules)
        ->DenseRange(13, 14)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
