// Evaluation weights as a text file for the tuner and the match runner: one line per term,
// "name early late"; terms not in the file keep the engine's own weights.
#pragma once

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/evaluation.h"

namespace keth::bench {

inline std::optional<engine::EvalWeights> ReadWeights(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  engine::EvalWeights weights;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name;
    int early = 0;
    int late = 0;
    if (!(words >> name >> early >> late)) {
      error = path + ":" + std::to_string(number) + ": not \"name early late\"";
      return std::nullopt;
    }
    int term = 0;
    while (term < engine::kTermCount && engine::TermName(term) != name) ++term;
    if (term == engine::kTermCount) {
      error = path + ":" + std::to_string(number) + ": no term " + name;
      return std::nullopt;
    }
    weights.Early(term) = early;
    weights.Late(term) = late;
  }
  return weights;
}

inline std::string WeightsText(const engine::EvalWeights& weights) {
  std::string text;
  for (int term = 0; term < engine::kTermCount; ++term) {
    text += engine::TermName(term) + " " + std::to_string(weights.weights[2 * term]) + " " +
            std::to_string(weights.weights[2 * term + 1]) + "\n";
  }
  return text;
}

}  // namespace keth::bench
