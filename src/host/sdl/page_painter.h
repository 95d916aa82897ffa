// Painting page 0 into the window's 32-bit pixels at the picture's place, sharp at any
// size, and only the part that changed since the last picture shown.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/sdl/window_geometry.h"
#include "machine/machine.h"

namespace keth {

// The 32-bit pixels a frame is painted into, one byte per colour channel (any order).
struct PixelTarget {
  std::uint32_t* pixels = nullptr;
  int pitch = 0;  // pixels from one row to the next
  int width = 0;
  int height = 0;
};

// How one output pixel along an axis (a column or a row) takes its colour: from page
// pixel `source`, blended with page pixel source + 1 by weight/256 (0: not at all).
struct Tap {
  int source = 0;
  int weight = 0;  // 0..255
  bool operator==(const Tap&) const = default;
};

// The taps of `outputs` pixels showing `sources` page pixels. A whole multiple copies
// each page pixel to the same number of output pixels. Any other size is sharp bilinear:
// the page is thought enlarged by the next whole factor above, with each pixel repeated,
// and that is sampled down with linear filtering, so that only the output pixel on an
// edge between two page pixels is blended, and every page pixel keeps an output pixel
// that is mostly its own. (Fewer outputs than sources: plain linear filtering.)
std::vector<Tap> AxisTaps(int sources, int outputs);

// Paints an area of the page into a place of a target, keeping the taps of the last
// place, so that painting a small change costs little.
class PagePainter {
 public:
  // Paints the window pixels that show page area `area` into `place` of the target,
  // clipped to the target, with `colours` the 16 palette colours as the target stores
  // them. Returns the target rectangle painted (nothing when none). Pixels outside
  // `place` are left alone.
  std::optional<PixelRect> Paint(const Page& page, const std::array<std::uint32_t, 16>& colours,
                                 const PixelTarget& target, const PixelRect& place, PageArea area);

 private:
  const std::uint32_t* ScaledRow(int source, int keep);

  PixelRect tapsFor_{};
  std::vector<Tap> columns_, rows_;
  // The window columns of the current paint, and two page rows scaled to them.
  int firstColumn_ = 0, columnCount_ = 0;
  const Page* page_ = nullptr;
  const std::array<std::uint32_t, 16>* colours_ = nullptr;
  std::array<std::vector<std::uint32_t>, 2> scaled_;
  std::array<int, 2> scaledRow_{-1, -1};
};

}  // namespace keth
