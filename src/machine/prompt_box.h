// The framed prompt box at the bottom left that shows every question and message and
// waits for one key; Esc there ends the program.
#pragma once

#include <string>
#include <utility>

#include "machine/wait_hint.h"

namespace keth {

struct Game;

// Shows `text` in `colour`, waits for a key, restores the screen and returns the key
// (a one-character key with a..z in capitals). Does not return when the key is Esc.
// `hint` tells a host what the prompt is (a message, the question after TO, ...); left
// out, it is a question that only a typed key answers. The box is added to it.
std::string AskKey(Game& game, const std::string& text, int colour, WaitHint hint = {});
void DrawPromptFrame(Game& game);

// The first and second line the prompt box shows for a text.
std::pair<std::string, std::string> SplitPromptText(const std::string& text);

}  // namespace keth
