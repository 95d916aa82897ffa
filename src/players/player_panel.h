// The right-hand panel: portraits, glyph-letter names and the turn marker.
#pragma once

#include <string>

namespace keth {

struct Game;

void DrawPortraits(Game& game);
void DrawGlyphText(Game& game, int x, int y, const std::string& text);
void MarkActivePlayer(Game& game);
void ClearActivePlayer(Game& game);

}  // namespace keth
