// The program's entry point: answers a sole --help or --version, or else runs the game
// on the host the environment asks for (against the computer after --computer) and exits
// with the status that says how it ended.
#include <iostream>

#include "bundled_art.h"
#include "host/computer_option.h"
#include "host/host_setup.h"
#include "host/information_options.h"
#include "window_icons.h"

int main(int argc, char** argv) {
  if (const auto status = keth::AnswerInformationOption(argc, argv, std::cout)) return *status;
  const keth::ComputerOption computer = keth::ReadComputerOption(argc, argv);
  if (computer.error) {
    std::cerr << "keth: " << *computer.error << "\n";
    return keth::kStatusHostError;
  }
  const std::string commandLine = computer.level > 0 ? "" : keth::JoinArguments(argc, argv);
  return keth::RunProgram(commandLine, keth::BundledFiles(), keth::WindowIcons(), computer.level);
}
