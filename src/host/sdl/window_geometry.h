// Where the 640 x 350 picture goes in the window: shown at 4:3, as the EGA monitor showed
// its taller-than-wide pixels, with an integer vertical factor so every scan line keeps
// the same height.
#pragma once

namespace keth {

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

// Room left above and below the picture for the window's frame and title bar.
inline constexpr int kWindowFrameAllowance = 48;

// The width that shows 350 k rows at 4:3, rounded to an even number of pixels:
// 466 for k = 1, 934 for k = 2, 1400 for k = 3.
int FourThreeWidth(int k);

// The largest factor k >= 1 whose 4:3 picture fits into the usable display area with
// room for the window frame; 1 when even that does not fit.
int ComfortableFactor(int usableWidth, int usableHeight);

// The picture's place in an output of this size: the largest integer factor that fits,
// centred with black bars; an output smaller than the factor 1 picture gets the largest
// 4:3 rectangle that fits.
PixelRect PictureRect(int outputWidth, int outputHeight);

}  // namespace keth
