// The full-screen pictures, each drawn from its four strip files under the artwork prefix,
// and the pointer that ties the speech bubble to a player's portrait.
#pragma once

#include <string>

namespace keth {

struct Game;

void DrawFourStrips(Game& game, const std::string& file1, const std::string& file2,
                    const std::string& file3, const std::string& file4);
void ShowBubble(Game& game);
// Player 1 or 2; any other number draws nothing.
void DrawBubbleTail(Game& game, int player);

}  // namespace keth
