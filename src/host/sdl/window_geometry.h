// Where the 640 x 350 picture goes in the window: the largest 4:3 rectangle that fits, as
// the EGA monitor showed its taller-than-wide pixels, and the sizes the window takes.
#pragma once

namespace keth {

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

struct PixelSize {
  int w = 0, h = 0;
  bool operator==(const PixelSize&) const = default;
};

// The smallest window: its 4:3 picture gives every page column and row at least one
// window pixel of its own (640 columns, 480 rows for 350).
inline constexpr PixelSize kMinimumWindow{640, 480};

// The width that shows 350 k rows at 4:3, rounded to an even number of pixels:
// 466 for k = 1, 934 for k = 2, 1400 for k = 3.
int FourThreeWidth(int k);

// The largest 4:3 size that fits into width x height, rounded to whole pixels; nothing
// (0 x 0) when the area is empty.
PixelSize FourThreeFit(int width, int height);

// A width or height that shows whole page pixels k times over, or up to this many pixels
// more: a scale a hair above a whole factor would blend nearly every pixel in the middle
// of the picture, and the whole factor with thin bars is sharp throughout.
inline constexpr int kWholeFactorSnap = 8;

// The picture's place in an output of this size, centred between black bars:
// FourThreeFit, each side taken down to a whole factor within kWholeFactorSnap. Never
// narrower than 640 nor lower than 350 pixels, so that every page column and row keeps
// a pixel of its own: in a smaller output the picture is cut at the edges instead.
PixelRect PictureRect(int outputWidth, int outputHeight);

// A page pixel, or none (x and y -1) for a point outside the picture.
struct PagePoint {
  int x = -1, y = -1;
  bool OnPage() const { return x >= 0 && y >= 0; }
  bool operator==(const PagePoint&) const = default;
};

// The page pixel that output pixel (x, y) shows most of, with the picture at `picture`.
PagePoint PagePointAt(int x, int y, const PixelRect& picture);

// The window's frame as the window manager draws it around the picture area.
struct FrameBorders {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// The window's place when it opens: the largest 4:3 picture area whose window, frame
// included, fits into the display's usable area, centred in it. `usable` is in display
// coordinates; the place returned is that of the picture area, inside the frame.
PixelRect OpeningPlace(const PixelRect& usable, const FrameBorders& frame);

}  // namespace keth
