// One person against the computer at one keyboard: the names, the turns of both sides,
// the hint and take-back keys, and a side that cannot move.
#pragma once

#include "flow/step.h"

namespace keth {

struct Game;

// The person's name as player one, or, left empty, as player two with the computer
// moving first.
Step EnterNamesAgainstComputer(Game& game);
Step ComputerGameTurn(Game& game);

}  // namespace keth
