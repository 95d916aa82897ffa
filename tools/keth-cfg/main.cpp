// keth-cfg: sets up the configuration file of a play-by-mail station in the game's drive
// folder, through the game's own record code.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cfg_commands.h"
#include "cfg_station.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return keth::cfg::RunOnStation(args, std::cout, std::cerr);
}
