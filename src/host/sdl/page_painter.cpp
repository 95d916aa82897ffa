// Nearest-pixel painting of the page into the window, row range by row range.
#include "host/sdl/page_painter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace keth {

std::optional<RowRange> ChangedRows(const Page& a, const Page& b) {
  std::optional<RowRange> range;
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * kScreenWidth;
    if (std::memcmp(a.data() + at, b.data() + at, kScreenWidth) == 0) continue;
    if (!range) range = RowRange{y, y};
    range->last = y;
  }
  return range;
}

std::optional<RowRange> PaintPage(const Page& page, const std::array<std::uint32_t, 16>& colours,
                                  const PixelTarget& target, const PixelRect& place,
                                  RowRange rows) {
  // The picture is clipped to the target, so a faulty place never writes outside it.
  const int x0 = std::max(place.x, 0), x1 = std::min(place.x + place.w, target.width);
  const int y0 = std::max(place.y, 0), y1 = std::min(place.y + place.h, target.height);
  if (place.w <= 0 || place.h <= 0 || x0 >= x1 || y0 >= y1) return std::nullopt;
  std::vector<int> sourceColumn(static_cast<std::size_t>(x1 - x0));
  for (int x = x0; x < x1; ++x) {
    sourceColumn[x - x0] =
        static_cast<int>(static_cast<long>(x - place.x) * kScreenWidth / place.w);
  }
  std::optional<RowRange> painted;
  int previousSource = -1;
  for (int y = y0; y < y1; ++y) {
    const int source = static_cast<int>(static_cast<long>(y - place.y) * kScreenHeight / place.h);
    if (source < rows.first || source > rows.last) continue;
    std::uint32_t* out = target.pixels + static_cast<std::size_t>(y) * target.pitch;
    if (source == previousSource) {
      std::memcpy(out + x0, out - target.pitch + x0, sizeof(std::uint32_t) * (x1 - x0));
    } else {
      const std::uint8_t* in = page.data() + static_cast<std::size_t>(source) * kScreenWidth;
      for (int x = x0; x < x1; ++x) out[x] = colours[in[sourceColumn[x - x0]] & 15];
    }
    previousSource = source;
    if (!painted) painted = RowRange{y, y};
    painted->last = y;
  }
  return painted;
}

}  // namespace keth
