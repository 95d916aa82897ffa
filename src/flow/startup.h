// The program's entry steps and the full-screen pictures.
#pragma once

#include <string>

#include "flow/step.h"

namespace keth {

struct Game;

Step StartUp(Game& game);
Step PrepareGame(Game& game);

void LoadArtwork(Game& game);
void DrawFourStrips(Game& game, const std::string& file1, const std::string& file2,
                    const std::string& file3, const std::string& file4);
void ShowBubble(Game& game);

}  // namespace keth
