// keth-mail: the play-by-mail companion of the game, working on one station's drive
// folder.
#include <iostream>
#include <string>
#include <vector>

#include "commands/mail_tool.h"

int main(int argc, char** argv) {
  return keth::mail::RunMailTool(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                 std::cerr);
}
