// keth-engine: the game's computer player as a program of its own, for draughts GUIs that
// speak the Hub protocol and for perft, the endgame tables and benchmarks.
#include <iostream>
#include <string>
#include <vector>

#include "engine_tool.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return keth::hub::RunEngineTool(args, std::cin, std::cout, std::cerr);
}
