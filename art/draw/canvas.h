// A picture of EGA colour indices to draw the bundled artwork on: boxes, lines,
// ellipses, dither patterns and captions in the game's 8 x 14 text font.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/image_block.h"

namespace keth::draw {

struct Rect {
  int x1, y1, x2, y2;  // inclusive corners
};

// Which of two colours a pattern gives at a pixel.
using Pattern = std::function<int(int x, int y)>;

class Canvas {
 public:
  Canvas(int width, int height, int colour = 0);

  int width() const { return image_.width; }
  int height() const { return image_.height; }
  int Get(int x, int y) const;  // -1 off the canvas
  void Set(int x, int y, int colour);
  const IndexedImage& image() const { return image_; }

  void Fill(const Rect& r, int colour);
  void FillPattern(const Rect& r, const Pattern& pattern);
  void Box(const Rect& r, int colour);
  void Line(int x1, int y1, int x2, int y2, int colour);
  // Ellipse with horizontal radius rx and vertical radius ry around (cx, cy).
  void FillEllipse(int cx, int cy, int rx, int ry, int colour);
  void EllipseOutline(int cx, int cy, int rx, int ry, int colour);
  // A bevelled edge: the top and left in `light`, the bottom and right in `dark`.
  void Bevel(const Rect& r, int light, int dark);
  // Text in the 8 x 14 font with only the glyph pixels set (transparent), each font
  // pixel drawn as a scale x scale block.
  void Text(int x, int y, const std::string& text, int colour, int scale = 1);
  void TextCentred(int centreX, int y, const std::string& text, int colour, int scale = 1);
  // Text with a one-pixel shadow below and to the right.
  void EngravedText(int x, int y, const std::string& text, int colour, int shadow, int scale = 1);
  static int TextWidth(const std::string& text, int scale = 1) {
    return static_cast<int>(text.size()) * 8 * scale;
  }
  // Copies `source` with its top-left corner at (x, y).
  void Paste(const Canvas& source, int x, int y);

 private:
  IndexedImage image_;
};

// Two-colour ordered dither: `level` of 16 pixels take `b`, the rest `a`.
Pattern Ordered(int a, int b, int level);

}  // namespace keth::draw
