// The framed prompt box at the bottom left that shows every question and message and
// waits for one key; Esc there ends the program.
#pragma once

#include <string>
#include <utility>

namespace keth {

struct Game;

// Shows `text` in `colour`, waits for a key, restores the screen and returns the key
// (a one-character key with a..z in capitals). Does not return when the key is Esc.
std::string AskKey(Game& game, const std::string& text, int colour);
void DrawPromptFrame(Game& game);

// The first and second line the prompt box shows for a text.
std::pair<std::string, std::string> SplitPromptText(const std::string& text);

}  // namespace keth
