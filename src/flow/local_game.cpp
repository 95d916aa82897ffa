// Two players at one keyboard. Until the local game is built, its first step ends the
// program.
#include "flow/local_game.h"

#include "flow/game.h"

namespace keth {

Step EnterPlayerNames(Game& game) { game.m.EndProgram(); }

}  // namespace keth
