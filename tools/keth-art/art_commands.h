// The commands of the keth-art tool (import, export, glyphs, strips, info), callable
// in-process so that tests can run them without starting the program.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace keth::art {

// Runs keth-art with the arguments after the program name. Returns the exit status:
// 0 done, 1 bad input or a file that cannot be written, 2 a wrong command line.
int RunKethArt(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace keth::art
