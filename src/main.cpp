// The program's entry point: answers a sole --help or --version, or else runs the game
// on the host the environment asks for and exits with the status that says how it ended.
#include <iostream>

#include "bundled_art.h"
#include "host/host_setup.h"
#include "host/information_options.h"
#include "window_icons.h"

int main(int argc, char** argv) {
  if (const auto status = keth::AnswerInformationOption(argc, argv, std::cout)) return *status;
  return keth::RunProgram(keth::JoinArguments(argc, argv), keth::BundledFiles(),
                          keth::WindowIcons());
}
