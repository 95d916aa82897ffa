// The 4:3 sizes of the window host's picture and window.
#include "host/sdl/window_geometry.h"

#include <algorithm>

namespace keth {

int FourThreeWidth(int k) {
  // 350 k rows at 4:3 are 1400 k / 3 pixels wide; half of that rounded, then doubled.
  return 2 * ((700 * k + 1) / 3);
}

PixelSize FourThreeFit(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  // Compared in integers: the area is at least 4:3 wide when 3 w >= 4 h.
  if (3L * width >= 4L * height) {
    const int w = static_cast<int>((8L * height + 3) / 6);  // 4 h / 3, rounded
    return {std::min(w, width), height};
  }
  const int h = static_cast<int>((6L * width + 4) / 8);  // 3 w / 4, rounded
  return {width, std::min(h, height)};
}

PixelRect PictureRect(int outputWidth, int outputHeight) {
  const PixelSize size = FourThreeFit(outputWidth, outputHeight);
  if (size.w == 0) return {};
  return {(outputWidth - size.w) / 2, (outputHeight - size.h) / 2, size.w, size.h};
}

PixelRect OpeningPlace(const PixelRect& usable, const FrameBorders& frame) {
  const int roomW = usable.w - frame.left - frame.right;
  const int roomH = usable.h - frame.top - frame.bottom;
  PixelSize size = FourThreeFit(roomW, roomH);
  // A display too small for the frame still gets the smallest window that shows all.
  if (size.w < kMinimumWindow.w) size = kMinimumWindow;
  const int x = usable.x + frame.left + (roomW - size.w) / 2;
  const int y = usable.y + frame.top + (roomH - size.h) / 2;
  return {std::max(x, usable.x + frame.left), std::max(y, usable.y + frame.top), size.w, size.h};
}

}  // namespace keth
