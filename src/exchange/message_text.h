// The game message text: lines separated by ":", with keyed sections for the status,
// notes, players, board, kings and last move.
#pragma once

#include <string>
#include <vector>

namespace keth {

struct Game;

// Cuts the text into MessageLines and sets MessageLineCount.
void SplitMessageText(Game& game, const std::string& text);

// The same cut into `lines` (index 0 unused, lines 1 to 1000, every line after the text's
// last one empty); returns the line count. For readers of a message outside a game.
int SplitMessageLines(const std::string& text, std::vector<std::string>& lines);

}  // namespace keth
