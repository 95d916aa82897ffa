// Pieces of artwork shared by the board and bubble pictures: the velvet background, wood
// mouldings, gilt portrait frames and the game's disc-shaped pieces.
#pragma once

#include "canvas.h"

namespace keth::draw {

// A repeatable pseudo-random value 0..255 for a pixel, for textures.
int Noise(int x, int y, int seed);

// Dark blue velvet over the whole rectangle.
void Velvet(Canvas& canvas, const Rect& r);

// A wooden moulding filling `outer` minus `inner`, lit from the top left, with a gilt
// bead halfway; the inside of `inner` is left alone.
void WoodFrame(Canvas& canvas, const Rect& outer, const Rect& inner);

// Gilt rings around a portrait rectangle (the portrait itself is left black).
void PortraitFrame(Canvas& canvas, const Rect& portrait);

// A dim head-and-shoulders figure filling a portrait rectangle, where no portrait is
// drawn yet.
void ShadowFigure(Canvas& canvas, const Rect& portrait);

// A raised grey panel with a bevel, or a recessed black well.
void RaisedPanel(Canvas& canvas, const Rect& r);
void Well(Canvas& canvas, const Rect& r);

// A draughts piece as the game draws one: body colour, black rim and inner ring.
void Piece(Canvas& canvas, int cx, int cy, int body, bool king);

}  // namespace keth::draw
