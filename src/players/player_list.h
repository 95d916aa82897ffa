// The player list dialog that chooses, adds, renames and deletes players, and the framed
// list box it shares with the BBS list.
#pragma once

#include <string>

namespace keth {

struct Game;

std::string SelectPlayer(Game& game, const std::string& prompt, int playerNumber);
void DrawListFrame(Game& game, int top, int left, int bottom, int right, int colour,
                   const std::string& title, const std::string& subtitle, int titleRow,
                   int titleColumn, int subtitleRow, int subtitleColumn);

}  // namespace keth
