// The 4:3 sizes of the window host's picture and window.
#include "host/sdl/window_geometry.h"

#include <algorithm>

#include "machine/machine.h"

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

namespace {

// `length` taken down to a whole multiple of `pixels` when it is at most kWholeFactorSnap
// above one.
int SnapToWholeFactor(int length, int pixels) {
  const int over = length % pixels;
  return length >= pixels && over <= kWholeFactorSnap ? length - over : length;
}

}  // namespace

PixelRect PictureRect(int outputWidth, int outputHeight) {
  PixelSize size = FourThreeFit(outputWidth, outputHeight);
  if (size.w == 0) return {};
  size = {SnapToWholeFactor(size.w, kScreenWidth), SnapToWholeFactor(size.h, kScreenHeight)};
  if (size.w < kMinimumWindow.w) {
    size = {kMinimumWindow.w, std::clamp(outputHeight, kScreenHeight, kMinimumWindow.h)};
  }
  // Halves rounded down, also for a picture larger than the output.
  const auto half = [](int n) { return n >= 0 ? n / 2 : -((1 - n) / 2); };
  return {half(outputWidth - size.w), half(outputHeight - size.h), size.w, size.h};
}

PagePoint PagePointAt(int x, int y, const PixelRect& picture) {
  if (picture.w <= 0 || picture.h <= 0) return {};
  const long dx = x - picture.x, dy = y - picture.y;
  if (dx < 0 || dy < 0 || dx >= picture.w || dy >= picture.h) return {};
  // The page pixel under the output pixel's centre.
  return {static_cast<int>((2 * dx + 1) * kScreenWidth / (2L * picture.w)),
          static_cast<int>((2 * dy + 1) * kScreenHeight / (2L * picture.h))};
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
