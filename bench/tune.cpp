// The evaluation tuner: self-play games at a small node limit ("play"), then the weights
// fitted to their results by gradient descent on a logistic prediction ("fit").
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bitboard/moves.h"
#include "engine/engine.h"
#include "engine/evaluation.h"
#include "engine/position_hash.h"
#include "weights_file.h"

namespace {

using keth::bitboard::MoveList;
using keth::bitboard::Position;
using keth::bitboard::Rules;
namespace engine = keth::engine;

struct Sample {
  std::string position;
  double blackScore;  // 1 Black won, 0.5 drawn, 0 White won
};

bool Quiet(const Position& p) {
  return !keth::bitboard::HasCapture(p) && !keth::bitboard::ThreatensCapture(p) &&
         p.PieceCount() > 4;
}

// One game from a random start; its quiet positions with the result.
std::vector<Sample> PlayGame(engine::Engine& engine, std::mt19937& random, std::uint64_t nodes,
                             Rules rules) {
  Position p = keth::bitboard::StartPosition();
  std::vector<Position> game{p};
  const int randomPlies = 2 + static_cast<int>(random() % 7);
  MoveList moves;
  for (int i = 0; i < randomPlies; ++i) {
    keth::bitboard::GenerateMoves(p, rules, moves);
    if (moves.empty()) return {};
    p = keth::bitboard::Played(p, moves[random() % moves.size()]);
    game.push_back(p);
  }
  engine.NewGame();
  engine::SearchLimits limits;
  limits.nodes = nodes;
  std::map<std::uint64_t, int> seen;
  int quiet = 0;
  double blackScore = 0.5;
  while (game.size() < 300) {
    keth::bitboard::GenerateMoves(p, rules, moves);
    if (moves.empty()) {
      blackScore = p.toMove == keth::bitboard::Side::Black ? 0 : 1;
      break;
    }
    const engine::SearchResult result =
        engine.Think(p, std::vector<Position>(game.begin(), game.end() - 1), limits);
    const Position next = keth::bitboard::Played(p, result.best);
    quiet = result.best.IsCapture() || !result.best.MovesKing() ? 0 : quiet + 1;
    game.push_back(next);
    p = next;
    if (++seen[engine::PositionKey(p)] >= 3 || quiet >= 80) break;
  }
  std::vector<Sample> samples;
  for (std::size_t i = randomPlies + 2; i < game.size(); ++i) {
    if (Quiet(game[i])) samples.push_back({keth::bitboard::PositionText(game[i]), blackScore});
  }
  return samples;
}

int Play(int argc, char** argv) {
  int games = 2000;
  std::uint64_t nodes = 3000;
  int threads = 4;
  std::string out = "tune-data.txt";
  std::string weightsPath;
  Rules rules = Rules::Keth;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--games") games = std::atoi(argv[i + 1]);
    if (arg == "--nodes") nodes = std::strtoull(argv[i + 1], nullptr, 10);
    if (arg == "--threads") threads = std::atoi(argv[i + 1]);
    if (arg == "--out") out = argv[i + 1];
    if (arg == "--weights") weightsPath = argv[i + 1];
    if (arg == "--rules")
      rules = std::string(argv[i + 1]) == "english" ? Rules::English : Rules::Keth;
  }
  engine::EvalWeights weights;
  if (!keth::bench::LoadWeightsOption(weightsPath, weights)) return 2;
  std::ofstream file(out);
  std::mutex lock;
  std::atomic<int> next = 0;
  long written = 0;
  auto worker = [&](int thread) {
    engine::EngineOptions options;
    options.rules = rules;
    options.hashMegabytes = 4;
    options.weights = weights;
    engine::Engine e(options);
    std::mt19937 random(7919 * (thread + 1));
    for (int g; (g = next++) < games;) {
      const std::vector<Sample> samples = PlayGame(e, random, nodes, rules);
      std::lock_guard guard(lock);
      for (const Sample& s : samples) file << s.position << " " << s.blackScore << "\n";
      written += static_cast<long>(samples.size());
      if (g % 50 == 0) std::fprintf(stderr, "\r%d/%d games, %ld positions   ", g, games, written);
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(worker, t);
  for (std::thread& t : pool) t.join();
  std::fprintf(stderr, "\n%ld positions in %s\n", written, out.c_str());
  return 0;
}

struct Row {
  std::vector<std::pair<int, int>> counts;
  int middle;
  double target;  // the result for the side to move
};

double Predict(const Row& row, const std::vector<double>& w, double k) {
  double early = 0;
  double late = 0;
  for (const auto& [term, count] : row.counts) {
    early += w[2 * term] * count;
    late += w[2 * term + 1] * count;
  }
  const double eval = (early * row.middle + late * (20 - row.middle)) / 20;
  return 1 / (1 + std::exp(-k * eval / 100));
}

double Loss(const std::vector<Row>& rows, const std::vector<double>& w, double k) {
  double sum = 0;
  for (const Row& row : rows) {
    const double e = row.target - Predict(row, w, k);
    sum += e * e;
  }
  return sum / static_cast<double>(rows.size());
}

int Fit(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string weightsPath;
  std::string out = "tuned-weights.txt";
  int epochs = 400;
  double rate = 0.5;
  double pull = 0;  // weight of a pull back toward the starting weights, per centi-man squared
  double patternPull = 0;  // the same for the pattern terms
  for (int i = 3; i + 1 < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) continue;
    if (arg == "--weights") weightsPath = argv[i + 1];
    if (arg == "--out") out = argv[i + 1];
    if (arg == "--epochs") epochs = std::atoi(argv[i + 1]);
    if (arg == "--rate") rate = std::atof(argv[i + 1]);
    if (arg == "--pull") pull = std::atof(argv[i + 1]);
    if (arg == "--pattern-pull") patternPull = std::atof(argv[i + 1]);
  }
  engine::EvalWeights start;
  if (!keth::bench::LoadWeightsOption(weightsPath, start)) return 2;
  auto load = [](const std::string& path, std::vector<Row>& into) {
    std::ifstream in(path);
    for (std::string text; in >> text;) {
      double blackScore = 0;
      in >> blackScore;
      const auto p = keth::bitboard::ReadPositionText(text);
      if (!p) continue;
      const engine::EvalFeatures f = engine::Features(*p);
      into.push_back({f.counts, f.middle,
                      p->toMove == keth::bitboard::Side::Black ? blackScore : 1 - blackScore});
    }
  };
  std::vector<Row> rows;
  for (int f = 2; f < argc && std::string(argv[f]).rfind("--", 0) != 0; ++f) load(argv[f], rows);
  std::vector<Row> check;  // positions kept apart to see whether the fit generalises
  for (int i = 3; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--validate") load(argv[i + 1], check);
  }
  std::fprintf(stderr, "%zu positions, %zu to validate\n", rows.size(), check.size());
  std::vector<double> w(start.weights.begin(), start.weights.end());
  // The scale of the logistic curve that fits the starting weights best.
  double k = 1;
  double best = 1e9;
  for (double c = 0.2; c <= 3; c += 0.05) {
    const double loss = Loss(rows, w, c);
    if (loss < best) {
      best = loss;
      k = c;
    }
  }
  std::fprintf(stderr, "k %.2f, loss %.6f, validation %.6f\n", k, best,
               check.empty() ? 0.0 : Loss(check, w, k));
  // Adam on the full set.
  std::vector<double> m(w.size(), 0), v(w.size(), 0), grad(w.size());
  for (int epoch = 1; epoch <= epochs; ++epoch) {
    std::fill(grad.begin(), grad.end(), 0);
    for (const Row& row : rows) {
      const double p = Predict(row, w, k);
      const double g = -2 * (row.target - p) * p * (1 - p) * k / 100;
      for (const auto& [term, count] : row.counts) {
        grad[2 * term] += g * count * row.middle / 20;
        grad[2 * term + 1] += g * count * (20 - row.middle) / 20;
      }
    }
    for (std::size_t i = 0; i < w.size(); ++i) {
      const double pullHere =
          i >= 2 * static_cast<std::size_t>(engine::kPattern) ? patternPull : pull;
      const double gi =
          grad[i] / static_cast<double>(rows.size()) + 2 * pullHere * (w[i] - start.weights[i]);
      m[i] = 0.9 * m[i] + 0.1 * gi;
      v[i] = 0.999 * v[i] + 0.001 * gi * gi;
      const double mh = m[i] / (1 - std::pow(0.9, epoch));
      const double vh = v[i] / (1 - std::pow(0.999, epoch));
      w[i] -= rate * mh / (std::sqrt(vh) + 1e-9);
    }
    if (epoch % 50 == 0) {
      std::fprintf(stderr, "epoch %d loss %.6f, validation %.6f\n", epoch, Loss(rows, w, k),
                   check.empty() ? 0.0 : Loss(check, w, k));
    }
  }
  engine::EvalWeights fitted;
  for (std::size_t i = 0; i < w.size(); ++i)
    fitted.weights[i] = static_cast<int>(std::lround(w[i]));
  std::ofstream(out) << keth::bench::WeightsText(fitted);
  std::fprintf(stderr, "weights in %s\n", out.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "play") return Play(argc, argv);
  if (argc >= 3 && std::string(argv[1]) == "fit") return Fit(argc, argv);
  std::fprintf(stderr,
               "Usage: bench_tune play [--games N] [--nodes N] [--threads N] [--rules R] "
               "[--weights FILE] [--out FILE]\n"
               "       bench_tune fit DATA... [--weights FILE] [--epochs N] [--rate R] [--pull P] "
               "[--out FILE]\n");
  return 2;
}
