// keth-cfg's commands: showing and changing a station's configuration records through the
// game's record code, every value checked before anything is written.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace keth {
struct Game;
}

namespace keth::cfg {

// Runs one command (the arguments after the program name and the drive option) on the
// station of `game`. Returns the exit status: 0 done, 2 a refused value or a bad command.
int RunCfgCommand(Game& game, const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err);

// The usage text of --help.
std::string UsageText();

}  // namespace keth::cfg
