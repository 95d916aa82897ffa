// Painting the page into the window: whole-factor copies and sharp bilinear scaling,
// row range by row range.
#include "host/sdl/page_painter.h"

#include <algorithm>
#include <cstring>

namespace keth {

namespace {

// Blends two 32-bit pixels channel by channel: (256 - w) parts of a and w parts of b.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t evens = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
  const std::uint32_t odds =
      (((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
  return evens | odds;
}

}  // namespace

std::vector<Tap> AxisTaps(int sources, int outputs) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(outputs, 0)));
  if (sources <= 0 || outputs <= 0) return taps;
  if (outputs % sources == 0) {
    const int factor = outputs / sources;
    for (int i = 0; i < outputs; ++i) taps[i] = {i / factor, 0};
    return taps;
  }
  // Enlarged size U = n * sources; output pixel i samples the enlarged picture at
  // u = (i + 1/2) U / outputs - 1/2, counted in halves of an output step to stay whole.
  const long n = (outputs + sources - 1) / sources;
  const long enlarged = n * sources;
  const long step = 2L * outputs;
  for (int i = 0; i < outputs; ++i) {
    const long at = std::clamp((2L * i + 1) * enlarged - outputs, 0L, (enlarged - 1) * step);
    const long u = at / step;
    const int weight = static_cast<int>(((at % step) * 256 + outputs) / step);
    const int source = static_cast<int>(u / n);
    const int next = static_cast<int>(std::min(u + 1, enlarged - 1) / n);
    if (next == source || weight == 0) {
      taps[i] = {source, 0};
    } else if (weight >= 256) {
      taps[i] = {next, 0};
    } else {
      taps[i] = {source, weight};
    }
  }
  return taps;
}

// Page row `source` scaled to the clipped columns, kept in one of two slots; the row
// `keep` (scaled before, and still needed) is not overwritten.
const std::uint32_t* PagePainter::ScaledRow(int source, int keep) {
  for (int s = 0; s < 2; ++s) {
    if (scaledRow_[s] == source) return scaled_[s].data();
  }
  // Rows come downwards, so the slot with the upper row is the one to reuse.
  int slot = scaledRow_[0] <= scaledRow_[1] ? 0 : 1;
  if (scaledRow_[slot] == keep) slot = 1 - slot;
  std::vector<std::uint32_t>& out = scaled_[slot];
  out.resize(static_cast<std::size_t>(columnCount_));
  const std::uint8_t* in = page_->data() + static_cast<std::size_t>(source) * kScreenWidth;
  const auto& colours = *colours_;
  const Tap* tap = columns_.data() + firstColumn_;
  for (int x = 0; x < columnCount_; ++x, ++tap) {
    const std::uint32_t own = colours[in[tap->source] & 15];
    out[x] = tap->weight == 0 ? own : Mix(own, colours[in[tap->source + 1] & 15], tap->weight);
  }
  scaledRow_[slot] = source;
  return out.data();
}

namespace {

// The window pixels [first, last) along an axis whose taps touch page pixels low..high.
std::pair<int, int> OutputSpan(const std::vector<Tap>& taps, int low, int high) {
  const auto first = std::partition_point(taps.begin(), taps.end(), [low](const Tap& t) {
    return t.source + (t.weight > 0 ? 1 : 0) < low;
  });
  const auto last =
      std::partition_point(first, taps.end(), [high](const Tap& t) { return t.source <= high; });
  return {static_cast<int>(first - taps.begin()), static_cast<int>(last - taps.begin())};
}

}  // namespace

std::optional<PixelRect> PagePainter::Paint(const Page& page,
                                            const std::array<std::uint32_t, 16>& colours,
                                            const PixelTarget& target, const PixelRect& place,
                                            PageArea area) {
  if (place.w <= 0 || place.h <= 0) return std::nullopt;
  if (!(place == tapsFor_)) {
    columns_ = AxisTaps(kScreenWidth, place.w);
    rows_ = AxisTaps(kScreenHeight, place.h);
    tapsFor_ = place;
  }
  // The window pixels showing the area, clipped to the target: a faulty place never
  // writes outside it.
  const auto [c0, c1] = OutputSpan(columns_, area.left, area.right);
  const auto [r0, r1] = OutputSpan(rows_, area.top, area.bottom);
  const int x0 = std::max(place.x + c0, 0), x1 = std::min(place.x + c1, target.width);
  const int y0 = std::max(place.y + r0, 0), y1 = std::min(place.y + r1, target.height);
  if (x0 >= x1 || y0 >= y1) return std::nullopt;
  // Scaled rows belong to one paint: the page and the colours may differ next time.
  scaledRow_ = {-1, -1};
  page_ = &page;
  colours_ = &colours;
  firstColumn_ = x0 - place.x;
  columnCount_ = x1 - x0;
  for (int y = y0; y < y1; ++y) {
    const Tap& tap = rows_[y - place.y];
    std::uint32_t* out = target.pixels + static_cast<std::size_t>(y) * target.pitch + x0;
    const std::uint32_t* upper = ScaledRow(tap.source, -1);
    if (tap.weight == 0) {
      std::memcpy(out, upper, sizeof(std::uint32_t) * columnCount_);
    } else {
      const std::uint32_t* lower = ScaledRow(tap.source + 1, tap.source);
      const auto w = static_cast<std::uint32_t>(tap.weight);
      for (int x = 0; x < columnCount_; ++x) out[x] = Mix(upper[x], lower[x], w);
    }
  }
  return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace keth
