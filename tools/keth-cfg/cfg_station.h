// The station keth-cfg works on: the drive folder from --drive, KETH_DRIVE or the default,
// with the game's machine on it so that every record goes through the game's file code.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace keth::cfg {

// The whole program: options, drive, then the command. Returns the exit status: 0 done,
// 1 a file operation failed, 2 a bad command, value or drive.
int RunOnStation(std::vector<std::string> args, std::ostream& out, std::ostream& err);

}  // namespace keth::cfg
