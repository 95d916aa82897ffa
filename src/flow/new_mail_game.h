// The first step of every run by mail: a new game set up through the player and BBS
// lists, or the message of a game in progress cut into lines.
#pragma once

#include <string>

namespace keth {

struct Game;

void StartMailGame(Game& game);
std::string SelectBbs(Game& game);

}  // namespace keth
