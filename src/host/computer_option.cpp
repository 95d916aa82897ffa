// Reading --computer and --computer=LEVEL.
#include "host/computer_option.h"

#include <string_view>

#include "flow/computer_player.h"

namespace keth {

ComputerOption ReadComputerOption(int argc, const char* const* argv) {
  if (argc != 2) return {};
  const std::string_view argument = argv[1];
  constexpr std::string_view kOption = "--computer";
  if (argument == kOption) return {kHighestComputerLevel, std::nullopt};
  if (!argument.starts_with(std::string(kOption) + "=")) return {};
  const std::string_view level = argument.substr(kOption.size() + 1);
  if (level.size() == 1 && level[0] >= '0' + kLowestComputerLevel &&
      level[0] <= '0' + kHighestComputerLevel) {
    return {level[0] - '0', std::nullopt};
  }
  return {0, std::string(argument) + ": the level is a number from " +
                 std::to_string(kLowestComputerLevel) + " to " +
                 std::to_string(kHighestComputerLevel)};
}

}  // namespace keth
