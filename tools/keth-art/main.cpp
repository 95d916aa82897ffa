// keth-art: makes the game's picture files (image files, glyph sheets, screen strips)
// from PNG pictures, turns them back into PNGs and tells what a file holds.
#include <iostream>

#include "art_commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return keth::art::RunKethArt(args, std::cout, std::cerr);
}
