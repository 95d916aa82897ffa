// Textures, frames and pieces for the bundled pictures, all in the 16 EGA colours.
#include "parts.h"

#include <algorithm>

namespace keth::draw {

int Noise(int x, int y, int seed) {
  unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u +
               static_cast<unsigned>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<int>((h ^ (h >> 16)) & 0xFF);
}

void Velvet(Canvas& canvas, const Rect& r) {
  canvas.FillPattern(r, [](int x, int y) {
    // Blue with a quiet trellis of dark diagonals (steeper across than down, so that on
    // the screen's tall pixels the diamonds look square) and a light dot in each.
    const int a = (x + 2 * y) % 24, b = (x - 2 * y + 2400) % 24;
    if (a == 0 || b == 0) return 0;
    if (a == 12 && b == 12) return 9;
    return 1;
  });
}

namespace {

// Grain of the wood: streaks along the bar, dark red-brown on brown.
int Grain(int along, int across, int seed) {
  const int streak = Noise(across, along / 9, seed) + Noise(across, along / 9 + 1, seed);
  return streak > 380 ? 4 : 6;
}

bool Inside(const Rect& r, int x, int y) {
  return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

// The colour of a moulding pixel `depth` pixels in from the outer edge of a bar that is
// `thickness` pixels wide; grain where no highlight or shadow line runs.
int Moulding(int depth, int thickness, bool lit, int grain) {
  if (depth == 0) return lit ? 14 : 4;
  if (depth == thickness - 1) return lit ? 0 : 14;
  if (depth == thickness / 2) return 14;
  return grain;
}

}  // namespace

void WoodFrame(Canvas& canvas, const Rect& outer, const Rect& inner) {
  for (int y = outer.y1; y <= outer.y2; ++y) {
    for (int x = outer.x1; x <= outer.x2; ++x) {
      if (Inside(inner, x, y)) continue;
      const int left = x - outer.x1, right = outer.x2 - x;
      const int top = y - outer.y1, bottom = outer.y2 - y;
      const int depth = std::min({left, right, top, bottom});
      const bool vertical = depth == left || depth == right;
      const int thickness = depth == left    ? inner.x1 - outer.x1
                            : depth == right ? outer.x2 - inner.x2
                            : depth == top   ? inner.y1 - outer.y1
                                             : outer.y2 - inner.y2;
      const bool lit = depth == left || depth == top;
      const int grain = vertical ? Grain(y, x, 3) : Grain(x, y, 5);
      canvas.Set(x, y, Moulding(depth, thickness, lit, grain));
    }
  }
}

void PortraitFrame(Canvas& canvas, const Rect& p) {
  canvas.Fill(p, 0);
  canvas.Box({p.x1 - 1, p.y1 - 1, p.x2 + 1, p.y2 + 1}, 0);
  canvas.Bevel({p.x1 - 2, p.y1 - 2, p.x2 + 2, p.y2 + 2}, 14, 6);
  canvas.Bevel({p.x1 - 3, p.y1 - 3, p.x2 + 3, p.y2 + 3}, 6, 4);
}

void ShadowFigure(Canvas& c, const Rect& p) {
  const int cx = (p.x2 - p.x1) / 2;
  Canvas figure(p.x2 - p.x1 + 1, p.y2 - p.y1 + 1, 0);
  figure.FillPattern({0, 0, figure.width() - 1, figure.height() - 1}, Ordered(0, 1, 4));
  figure.FillEllipse(cx, figure.height() + 6, 38, 24, 8);
  figure.Fill({cx - 6, 40, cx + 6, 56}, 8);
  figure.FillEllipse(cx, 30, 17, 18, 8);
  c.Paste(figure, p.x1, p.y1);
}

void RaisedPanel(Canvas& canvas, const Rect& r) {
  canvas.FillPattern(r, Ordered(8, 0, 3));
  canvas.Bevel(r, 7, 0);
  canvas.Box({r.x1 - 1, r.y1 - 1, r.x2 + 1, r.y2 + 1}, 0);
}

void Well(Canvas& canvas, const Rect& r) {
  canvas.Fill(r, 0);
  canvas.Bevel({r.x1 - 1, r.y1 - 1, r.x2 + 1, r.y2 + 1}, 0, 7);
}

void Piece(Canvas& canvas, int cx, int cy, int body, bool king) {
  canvas.FillEllipse(cx, cy, 14, 10, body);
  canvas.EllipseOutline(cx, cy, 14, 10, 0);
  canvas.EllipseOutline(cx, cy, 11, 8, 0);
  if (king) {
    canvas.FillEllipse(cx, cy, 10, 7, body - 8);
    canvas.FillEllipse(cx, cy, 7, 5, body);
    canvas.EllipseOutline(cx, cy, 7, 5, 0);
  }
}

}  // namespace keth::draw
