// The program's entry point: runs the game on the host the environment asks for and
// exits with the status that says how the run ended.
#include "host/host_setup.h"

int main(int argc, char** argv) {
  return keth::RunProgram(keth::JoinArguments(argc, argv));
}
