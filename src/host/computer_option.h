// keth --computer[=LEVEL]: a game against the computer. Only a sole argument of exactly
// that form counts; any other command line keeps its meaning (an artwork prefix for
// play by mail).
#pragma once

#include <optional>
#include <string>

namespace keth {

struct ComputerOption {
  int level = 0;                     // 1..6 when chosen; 0 when not
  std::optional<std::string> error;  // a level that is not one of 1..6
};

// The level that a sole --computer (the strongest) or --computer=LEVEL chooses.
ComputerOption ReadComputerOption(int argc, const char* const* argv);

}  // namespace keth
