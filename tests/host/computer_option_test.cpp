// keth --computer[=LEVEL]: only a sole argument of exactly that form chooses the game
// against the computer; a level outside 1..6 is refused with a message.
#include "host/computer_option.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keth {
namespace {

struct ComputerCase {
  const char* name;
  std::vector<std::string> args;  // after the program name
  int level;                      // 0: not chosen
  bool refused;
};

class ComputerArgument : public ::testing::TestWithParam<ComputerCase> {};

TEST_P(ComputerArgument, ChoosesALevelOnlyWhenSoleAndExact) {
  std::vector<const char*> argv = {"keth"};
  for (const std::string& arg : GetParam().args) argv.push_back(arg.c_str());
  const ComputerOption option = ReadComputerOption(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(option.level, GetParam().level);
  EXPECT_EQ(option.error.has_value(), GetParam().refused);
  if (option.error) {
    EXPECT_EQ(*option.error, GetParam().args[0] + ": the level is a number from 1 to 6");
  }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ComputerArgument,
    ::testing::Values(ComputerCase{"Bare", {"--computer"}, 6, false},
                      ComputerCase{"LowestLevel", {"--computer=1"}, 1, false},
                      ComputerCase{"MiddleLevel", {"--computer=4"}, 4, false},
                      ComputerCase{"HighestLevel", {"--computer=6"}, 6, false},
                      ComputerCase{"LevelZero", {"--computer=0"}, 0, true},
                      ComputerCase{"LevelSeven", {"--computer=7"}, 0, true},
                      ComputerCase{"LevelTwelve", {"--computer=12"}, 0, true},
                      ComputerCase{"LevelMissing", {"--computer="}, 0, true},
                      ComputerCase{"LevelAWord", {"--computer=six"}, 0, true},
                      ComputerCase{"LevelWithBlank", {"--computer= 3"}, 0, true},
                      ComputerCase{"NoArguments", {}, 0, false},
                      ComputerCase{"InCapitals", {"--COMPUTER"}, 0, false},
                      ComputerCase{"WithMore", {"--computer", "x"}, 0, false},
                      ComputerCase{"Plural", {"--computers"}, 0, false},
                      ComputerCase{"DosPrefix", {"C:\\ART\\"}, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keth
