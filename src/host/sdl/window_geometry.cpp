// The 4:3 picture sizes of the window host.
#include "host/sdl/window_geometry.h"

#include <algorithm>

namespace keth {

namespace {
constexpr int kRows = 350;
}

int FourThreeWidth(int k) {
  // 350 k rows at 4:3 are 1400 k / 3 pixels wide; half of that rounded, then doubled.
  return 2 * ((700 * k + 1) / 3);
}

int ComfortableFactor(int usableWidth, int usableHeight) {
  int k = 1;
  while (kRows * (k + 1) + kWindowFrameAllowance <= usableHeight &&
         FourThreeWidth(k + 1) <= usableWidth) {
    ++k;
  }
  return k;
}

PixelRect PictureRect(int outputWidth, int outputHeight) {
  if (outputWidth <= 0 || outputHeight <= 0) return {};
  int k = 0;
  while (kRows * (k + 1) <= outputHeight && FourThreeWidth(k + 1) <= outputWidth) ++k;
  int w = 0, h = 0;
  if (k > 0) {
    w = FourThreeWidth(k);
    h = kRows * k;
  } else {
    h = std::min(outputHeight, outputWidth * 3 / 4);
    w = std::min(outputWidth, h * 4 / 3);
  }
  return {(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
}

}  // namespace keth
