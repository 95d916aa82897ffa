// The one turn of a run by mail: the choice by message status and the local user's move.
#pragma once

#include "flow/step.h"

namespace keth {

struct Game;

Step MailDispatch(Game& game);
Step MailTurn(Game& game);

}  // namespace keth
