// Evaluation weights as a text file for the tuner and the match runner: one line per term,
// "name early late"; terms not in the file weigh nothing.
#pragma once

#include <cstdio>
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
  std::ostringstream text;
  text << in.rdbuf();
  std::string why;
  std::optional<engine::EvalWeights> weights = engine::ReadWeightsText(text.str(), why);
  if (!weights) error = path + ": " + why;
  return weights;
}

// Sets `weights` from the file of a --weights option; an empty path leaves them as they
// are. False, with the reason on stderr, when the file cannot be read.
inline bool LoadWeightsOption(const std::string& path, engine::EvalWeights& weights) {
  if (path.empty()) return true;
  std::string error;
  const std::optional<engine::EvalWeights> read = ReadWeights(path, error);
  if (!read) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  weights = *read;
  return true;
}

// The weights as that text, leaving out patterns that weigh nothing.
inline std::string WeightsText(const engine::EvalWeights& weights) {
  std::string text;
  for (int term = 0; term < engine::kTermCount; ++term) {
    const int early = weights.weights[2 * term];
    const int late = weights.weights[2 * term + 1];
    if (term >= engine::kPattern && early == 0 && late == 0) continue;
    text +=
        engine::TermName(term) + " " + std::to_string(early) + " " + std::to_string(late) + "\n";
  }
  return text;
}

}  // namespace keth::bench
