// The game message text: lines separated by ":", with keyed sections for the status,
// notes, players, board, kings and last move.
#pragma once

#include <string>

namespace keth {

struct Game;

void SplitMessageText(Game& game, const std::string& text);

}  // namespace keth
