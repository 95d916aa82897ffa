// Editing one fixed-width line of text on the text grid.
#pragma once

#include <string>

namespace keth {

struct Game;

// Results in game.edit.EditBuffer and game.edit.EditExitStatus. caseMode 1 keeps small
// letters; any other value turns a typed a..z into capitals.
void EditField(Game& game, int row, int column, int width, const std::string& text, int caseMode);

}  // namespace keth
