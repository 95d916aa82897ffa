// Drawing on a palette picture; every operation clips at the canvas edge.
#include "canvas.h"

#include <cmath>
#include <cstdlib>

#include "machine/font.h"

namespace keth::draw {

Canvas::Canvas(int width, int height, int colour)
    : image_{width, height,
             std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height,
                                       static_cast<std::uint8_t>(colour))} {}

int Canvas::Get(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return -1;
  return image_.at(x, y);
}

void Canvas::Set(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  image_.pixels[static_cast<std::size_t>(y) * width() + x] = static_cast<std::uint8_t>(colour & 15);
}

void Canvas::Fill(const Rect& r, int colour) {
  for (int y = r.y1; y <= r.y2; ++y) {
    for (int x = r.x1; x <= r.x2; ++x) Set(x, y, colour);
  }
}

void Canvas::FillPattern(const Rect& r, const Pattern& pattern) {
  for (int y = r.y1; y <= r.y2; ++y) {
    for (int x = r.x1; x <= r.x2; ++x) Set(x, y, pattern(x, y));
  }
}

void Canvas::Box(const Rect& r, int colour) {
  Bevel(r, colour, colour);
}

void Canvas::Bevel(const Rect& r, int light, int dark) {
  for (int x = r.x1; x <= r.x2; ++x) {
    Set(x, r.y1, light);
    Set(x, r.y2, dark);
  }
  for (int y = r.y1; y <= r.y2; ++y) {
    Set(r.x1, y, light);
    Set(r.x2, y, dark);
  }
}

void Canvas::Line(int x1, int y1, int x2, int y2, int colour) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    Set(x1, y1, colour);
    if (x1 == x2 && y1 == y2) return;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y1 += sy;
    }
  }
}

void Canvas::FillEllipse(int cx, int cy, int rx, int ry, int colour) {
  for (int y = -ry; y <= ry; ++y) {
    const double t = static_cast<double>(y) / (ry + 0.5);
    const int half = static_cast<int>(std::floor((rx + 0.5) * std::sqrt(std::max(0.0, 1 - t * t))));
    for (int x = -half; x <= half; ++x) Set(cx + x, cy + y, colour);
  }
}

// The outline is every pixel of the filled ellipse that has a 4-neighbour outside it,
// so the ring is closed for a fill that spreads through 4-neighbours.
void Canvas::EllipseOutline(int cx, int cy, int rx, int ry, int colour) {
  Canvas mask(2 * rx + 5, 2 * ry + 5, 0);
  mask.FillEllipse(rx + 2, ry + 2, rx, ry, 1);
  for (int y = 0; y < mask.height(); ++y) {
    for (int x = 0; x < mask.width(); ++x) {
      if (mask.Get(x, y) != 1) continue;
      const bool edge = mask.Get(x - 1, y) != 1 || mask.Get(x + 1, y) != 1 ||
                        mask.Get(x, y - 1) != 1 || mask.Get(x, y + 1) != 1;
      if (edge) Set(cx + x - rx - 2, cy + y - ry - 2, colour);
    }
  }
}

void Canvas::Text(int x, int y, const std::string& text, int colour, int scale) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto& glyph = kFont8x14[static_cast<unsigned char>(text[i])];
    const int left = x + static_cast<int>(i) * 8 * scale;
    for (int row = 0; row < 14; ++row) {
      for (int col = 0; col < 8; ++col) {
        if (glyph[row] & (0x80 >> col)) {
          Fill({left + col * scale, y + row * scale, left + col * scale + scale - 1,
                y + row * scale + scale - 1},
               colour);
        }
      }
    }
  }
}

void Canvas::TextCentred(int centreX, int y, const std::string& text, int colour, int scale) {
  Text(centreX - TextWidth(text, scale) / 2, y, text, colour, scale);
}

void Canvas::EngravedText(int x, int y, const std::string& text, int colour, int shadow,
                          int scale) {
  Text(x + 1, y + 1, text, shadow, scale);
  Text(x, y, text, colour, scale);
}

void Canvas::Paste(const Canvas& source, int x, int y) {
  for (int sy = 0; sy < source.height(); ++sy) {
    for (int sx = 0; sx < source.width(); ++sx) Set(x + sx, y + sy, source.Get(sx, sy));
  }
}

Pattern Ordered(int a, int b, int level) {
  static constexpr int kBayer[4][4] = {
      {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return [=](int x, int y) { return kBayer[y & 3][x & 3] < level ? b : a; };
}

}  // namespace keth::draw
