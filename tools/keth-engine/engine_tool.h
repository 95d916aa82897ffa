// keth-engine's command line: the Hub session, perft, building the endgame tables, a
// search benchmark, --help and --version.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace keth::hub {

// Runs the command `args` (without the program name); returns the exit status.
int RunEngineTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err);

std::string EngineUsageText();

}  // namespace keth::hub
