// The screen of the machine: two 640 x 350 pages of colour indices, the text grid drawn
// with the 8 x 14 font, and the drawing operations (lines, boxes, ellipses, fill, images).
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "machine/font.h"
#include "machine/image_block.h"
#include "machine/machine.h"
#include "machine/platform_error.h"

namespace keth {

namespace {

// Larger radii draw nothing: the outline would lie far off the screen and the arithmetic
// of the ellipse would leave the range of 64-bit integers.
constexpr long long kMaxRadius = 1 << 16;

bool OnScreen(long long x, long long y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

std::uint8_t Colour(int colour) {
  return static_cast<std::uint8_t>(colour & 15);
}

// The index of the first of `count` pixels that is not `colour`; `count` when none.
// Eight pixels are compared at a time.
std::size_t FirstOther(const std::uint8_t* pixels, std::size_t count, std::uint8_t colour) {
  const std::uint64_t eight = 0x0101010101010101ull * colour;
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, pixels + i, 8);
    if (const std::uint64_t differ = word ^ eight; differ != 0) {
      return i + static_cast<std::size_t>(std::countr_zero(differ)) / 8;
    }
  }
  while (i < count && pixels[i] == colour) ++i;
  return i;
}

// Page 0 as the drawing operations write it: a write notes its pixels in the change
// record only when it gives some pixel another colour.
struct Canvas {
  Page& page;
  ChangedArea& changed;

  std::uint8_t* Row(int y) { return page.data() + static_cast<std::size_t>(y) * kScreenWidth; }

  // One pixel; true when it took another colour. Operations that plot pixel by pixel
  // note their bounding box once, when any pixel changed: a note per pixel would cost
  // more than the pixel.
  bool Plot(long long x, long long y, std::uint8_t colour) {
    if (!OnScreen(x, y)) return false;
    std::uint8_t& pixel = page[static_cast<std::size_t>(y * kScreenWidth + x)];
    if (pixel == colour) return false;
    pixel = colour;
    return true;
  }

  // Notes the part of x1..x2, y1..y2 (any order) that lies on the screen.
  void NoteBox(long long x1, long long y1, long long x2, long long y2) {
    const long long left = std::max(std::min(x1, x2), 0LL);
    const long long right = std::min(std::max(x1, x2), static_cast<long long>(kScreenWidth - 1));
    const long long top = std::max(std::min(y1, y2), 0LL);
    const long long bottom = std::min(std::max(y1, y2), static_cast<long long>(kScreenHeight - 1));
    if (left > right || top > bottom) return;
    changed.Add(static_cast<int>(top), static_cast<int>(left), static_cast<int>(right));
    changed.Add(static_cast<int>(bottom), static_cast<int>(left), static_cast<int>(right));
  }

  // Sets `count` pixels of row y from column x to `colour`; the caller clips.
  void Fill(int y, int x, std::size_t count, std::uint8_t colour) {
    std::uint8_t* const at = Row(y) + x;
    const std::size_t first = FirstOther(at, count, colour);
    if (first == count) return;
    std::size_t last = count - 1;
    while (at[last] == colour) --last;
    std::memset(at + first, colour, last - first + 1);
    changed.Add(y, x + static_cast<int>(first), x + static_cast<int>(last));
  }

  // Sets column x of rows top..bottom to `colour`; the caller clips. True when any
  // pixel changed.
  bool Column(int x, int top, int bottom, std::uint8_t colour) {
    bool any = false;
    std::uint8_t* pixel = Row(top) + x;
    for (int y = top; y <= bottom; ++y, pixel += kScreenWidth) {
      any |= *pixel != colour;
      *pixel = colour;
    }
    return any;
  }

  // Copies `count` pixels into row y from column x; the caller clips.
  void Write(int y, int x, const std::uint8_t* pixels, std::size_t count) {
    std::uint8_t* at = Row(y) + x;
    if (std::memcmp(at, pixels, count) == 0) return;
    // Only the stretch from the first to the last differing pixel is new.
    std::size_t first = 0, last = count - 1;
    while (at[first] == pixels[first]) ++first;
    while (at[last] == pixels[last]) --last;
    std::memcpy(at + first, pixels + first, last - first + 1);
    changed.Add(y, x + static_cast<int>(first), x + static_cast<int>(last));
  }

  // Sets x1..x2 (inclusive, any order) of row y, clipped to the screen.
  void Span(int x1, int x2, int y, std::uint8_t colour) {
    if (y < 0 || y >= kScreenHeight) return;
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), kScreenWidth - 1);
    if (left > right) return;
    Fill(y, left, static_cast<std::size_t>(right - left + 1), colour);
  }

  // The whole page becomes `from`.
  void CopyFrom(const Page& from) {
    for (int y = 0; y < kScreenHeight; ++y) {
      Write(y, 0, from.data() + static_cast<std::size_t>(y) * kScreenWidth, kScreenWidth);
    }
  }

  void Clear() {
    for (int y = 0; y < kScreenHeight; ++y) Fill(y, 0, kScreenWidth, 0);
  }
};

// The four mirror images of an ellipse point about the centre; true when any changed.
bool PlotQuadrants(Canvas& canvas, long long cx, long long cy, long long dx, long long dy,
                   std::uint8_t colour) {
  bool changed = canvas.Plot(cx + dx, cy + dy, colour);
  changed |= canvas.Plot(cx - dx, cy + dy, colour);
  changed |= canvas.Plot(cx + dx, cy - dy, colour);
  changed |= canvas.Plot(cx - dx, cy - dy, colour);
  return changed;
}

// Midpoint ellipse with all decision values scaled by 4 to stay in integers. Every step
// moves by at most one pixel in x and in y, so the outline is 8-connected and closed.
// True when any pixel changed.
bool PlotEllipse(Canvas& canvas, long long cx, long long cy, long long a, long long b,
                 std::uint8_t colour) {
  const long long a2 = a * a, b2 = b * b;
  long long x = 0, y = b;
  long long dx = 0, dy = 2 * a2 * y;
  long long d = 4 * b2 - 4 * a2 * b + a2;
  bool changed = false;
  while (dx < dy) {
    changed |= PlotQuadrants(canvas, cx, cy, x, y, colour);
    ++x;
    dx += 2 * b2;
    if (d < 0) {
      d += 4 * (dx + b2);
    } else {
      --y;
      dy -= 2 * a2;
      d += 4 * (dx - dy + b2);
    }
  }
  d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
  while (y >= 0) {
    changed |= PlotQuadrants(canvas, cx, cy, x, y, colour);
    --y;
    dy -= 2 * a2;
    if (d > 0) {
      d += 4 * (a2 - dy);
    } else {
      ++x;
      dx += 2 * b2;
      d += 4 * (dx - dy + a2);
    }
  }
  return changed;
}

// For each byte of a plane row, its eight bits spread into the low bit of eight bytes,
// leftmost pixel first in memory.
constexpr std::array<std::uint64_t, 256> MakeSpreadTable() {
  std::array<std::uint64_t, 256> table{};
  for (int value = 0; value < 256; ++value) {
    std::uint64_t lanes = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if (value & (0x80 >> bit)) lanes |= std::uint64_t{1} << (8 * bit);
    }
    table[value] = lanes;
  }
  return table;
}
constexpr std::array<std::uint64_t, 256> kSpread = MakeSpreadTable();

// One pixel row of an image block: four plane rows of `rowBytes` each, decoded into `out`
// eight pixels at a time. Bits beyond the width in the last byte are dropped.
void DecodePlaneRow(const std::uint8_t* planes, std::size_t rowBytes, int width,
                    std::uint8_t* out) {
  static_assert(std::endian::native == std::endian::little);
  for (std::size_t byte = 0; byte < rowBytes; ++byte) {
    const std::uint64_t eight = kSpread[planes[byte]] | (kSpread[planes[rowBytes + byte]] << 1) |
                                (kSpread[planes[2 * rowBytes + byte]] << 2) |
                                (kSpread[planes[3 * rowBytes + byte]] << 3);
    const int left = width - static_cast<int>(byte * 8);
    std::memcpy(out + byte * 8, &eight, static_cast<std::size_t>(std::min(left, 8)));
  }
}

}  // namespace

void Machine::SetGraphicsMode() {
  Canvas{pages_[0], changed_}.Clear();
  pages_[1].fill(0);
  textRow_ = 1;
  textColumn_ = 1;
  textColour_ = 15;
  Touch();
}

void Machine::ClearScreen() {
  Canvas{pages_[0], changed_}.Clear();
  textRow_ = 1;
  textColumn_ = 1;
  Touch();
}

void Machine::SetTextColour(int foreground, int background) {
  if (foreground < 0 || foreground > 15 || background < 0 || background > 63)
    throw PlatformError(kIllegalFunctionCall);
  // Colour index 0 always shows black: the game passes background 0 only.
  textColour_ = foreground;
}

void Machine::MoveTextCursor(int row, int column) {
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns)
    throw PlatformError(kIllegalFunctionCall);
  textRow_ = row;
  textColumn_ = column;
}

// A row that is full leaves the cursor at column 81; the next character then goes to
// column 1 of the next row, and a line end moves down once only. Nothing scrolls: below
// row 25 the cursor stays on row 25.
void Machine::NextTextLine() {
  textColumn_ = 1;
  if (textRow_ < kTextRows) ++textRow_;
}

void Machine::PrintText(const std::string& text, bool lineEnd) {
  for (char c : text) {
    if (textColumn_ > kTextColumns) NextTextLine();
    PutGlyph(static_cast<unsigned char>(c));
    ++textColumn_;
  }
  if (lineEnd) NextTextLine();
  Touch();
}

void Machine::PutGlyph(unsigned char character) {
  const std::uint8_t* glyph = kFont8x14[character];
  const std::uint8_t ink = Colour(textColour_);
  Canvas canvas{pages_[0], changed_};
  const int top = (textRow_ - 1) * kCellHeight, left = (textColumn_ - 1) * kCellWidth;
  for (int row = 0; row < kCellHeight; ++row) {
    std::uint8_t cell[kCellWidth];
    for (int bit = 0; bit < kCellWidth; ++bit) cell[bit] = (glyph[row] & (0x80 >> bit)) ? ink : 0;
    canvas.Write(top + row, left, cell, kCellWidth);
  }
}

// Each step of the major axis sets one pixel whose minor coordinate is the exact line
// position rounded; only the on-screen stretch of the major axis is walked.
void Machine::DrawLine(int x1, int y1, int x2, int y2, int colour) {
  const std::uint8_t c = Colour(colour);
  const long long dx = std::llabs(static_cast<long long>(x2) - x1);
  const long long dy = std::llabs(static_cast<long long>(y2) - y1);
  const bool xMajor = dx >= dy;
  const long long major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  const long long start = xMajor ? x1 : y1, minorStart = xMajor ? y1 : x1;
  const int step = (xMajor ? x2 >= x1 : y2 >= y1) ? 1 : -1;
  const int minorStep = (xMajor ? y2 >= y1 : x2 >= x1) ? 1 : -1;
  const long long limit = (xMajor ? kScreenWidth : kScreenHeight) - 1;
  Canvas canvas{pages_[0], changed_};
  bool changed = false;
  // Steps i for which start + step * i lies in 0..limit.
  long long first = step > 0 ? -start : start - limit;
  long long last = step > 0 ? limit - start : start;
  first = std::max(first, 0LL);
  last = std::min(last, major);
  for (long long i = first; i <= last; ++i) {
    const long long offset =
        major == 0 ? 0
                   : static_cast<long long>((static_cast<__int128>(2) * i * minor + major) /
                                            (static_cast<__int128>(2) * major));
    const long long m = start + step * i, n = minorStart + minorStep * offset;
    changed |= canvas.Plot(xMajor ? m : n, xMajor ? n : m, c);
  }
  if (changed) canvas.NoteBox(x1, y1, x2, y2);
  Touch();
}

void Machine::DrawBox(int x1, int y1, int x2, int y2, int colour) {
  const std::uint8_t c = Colour(colour);
  Canvas canvas{pages_[0], changed_};
  canvas.Span(x1, x2, y1, c);
  canvas.Span(x1, x2, y2, c);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), kScreenHeight - 1);
  bool changed = false;
  for (const int x : {x1, x2}) {
    if (x >= 0 && x < kScreenWidth && top <= bottom) changed |= canvas.Column(x, top, bottom, c);
  }
  if (changed) canvas.NoteBox(x1, top, x2, bottom);
  Touch();
}

void Machine::FillBox(int x1, int y1, int x2, int y2, int colour) {
  const std::uint8_t c = Colour(colour);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), kScreenHeight - 1);
  Canvas canvas{pages_[0], changed_};
  for (int y = top; y <= bottom; ++y) canvas.Span(x1, x2, y, c);
  Touch();
}

void Machine::DrawCircle(int x, int y, int radius, int colour) {
  if (radius < 0 || radius > kMaxRadius) return;
  const long long a = radius;
  const long long b = (a * 187 + 128) / 256;
  Canvas canvas{pages_[0], changed_};
  bool changed = false;
  if (b == 0) {
    for (long long dx = -a; dx <= a; ++dx) changed |= canvas.Plot(x + dx, y, Colour(colour));
  } else {
    changed = PlotEllipse(canvas, x, y, a, b, Colour(colour));
  }
  if (changed) canvas.NoteBox(x - a, y - b, x + a, y + b);
  Touch();
}

// Scanline fill with an explicit stack of seed points. When the fill colour differs from
// the border colour, a pixel may already hold the fill colour and still have to be passed
// through, so the pixels done are marked separately (kMark).
namespace {

template <bool kMark>
class ScanlineFill {
 public:
  ScanlineFill(Canvas canvas, std::uint8_t fill, std::uint8_t border)
      : canvas_(canvas),
        page_(canvas.page),
        fill_(fill),
        border_(border),
        done_(kMark ? page_.size() : 0, 0) {}

  void Run(int x, int y) {
    seeds_.emplace_back(x, y);
    while (!seeds_.empty()) {
      const auto [sx, sy] = seeds_.back();
      seeds_.pop_back();
      const std::size_t row = static_cast<std::size_t>(sy) * kScreenWidth;
      if (!Open(row + sx)) continue;
      int left = sx, right = sx;
      while (left > 0 && Open(row + left - 1)) --left;
      while (right < kScreenWidth - 1 && Open(row + right + 1)) ++right;
      const auto count = static_cast<std::size_t>(right - left + 1);
      canvas_.Fill(sy, left, count, fill_);
      if constexpr (kMark) std::memset(done_.data() + row + left, 1, count);
      if (sy > 0) PushRuns(left, right, sy - 1);
      if (sy < kScreenHeight - 1) PushRuns(left, right, sy + 1);
    }
  }

 private:
  bool Open(std::size_t i) const {
    if constexpr (kMark) return page_[i] != border_ && done_[i] == 0;
    return page_[i] != border_;
  }
  // One seed for each run of open pixels of row y under the span left..right.
  void PushRuns(int left, int right, int y) {
    const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth;
    bool inRun = false;
    for (int i = left; i <= right; ++i) {
      const bool open = Open(row + i);
      if (open && !inRun) seeds_.emplace_back(i, y);
      inRun = open;
    }
  }

  Canvas canvas_;
  const Page& page_;
  std::uint8_t fill_, border_;
  std::vector<std::uint8_t> done_;
  std::vector<std::pair<int, int>> seeds_;
};

}  // namespace

void Machine::FloodFill(int x, int y, int fillColour, int borderColour) {
  if (!OnScreen(x, y)) return;
  const std::uint8_t fill = Colour(fillColour), border = Colour(borderColour);
  const Canvas canvas{pages_[0], changed_};
  if (fill == border)
    ScanlineFill<false>(canvas, fill, border).Run(x, y);
  else
    ScanlineFill<true>(canvas, fill, border).Run(x, y);
  Touch();
}

void Machine::PutImage(int x, int y, std::span<const std::uint8_t> block) {
  if (block.size() < 4) throw PlatformError(kIllegalFunctionCall);
  const BlockSize size = ReadBlockSize(block);
  if (block.size() < ImageBlockBytes(size.width, size.height))
    throw PlatformError(kIllegalFunctionCall);
  if (x < 0 || y < 0 || static_cast<long long>(x) + size.width > kScreenWidth ||
      static_cast<long long>(y) + size.height > kScreenHeight)
    throw PlatformError(kIllegalFunctionCall);
  const std::size_t rowBytes = PlaneRowBytes(size.width);
  const std::uint8_t* source = block.data() + 4;
  Canvas canvas{pages_[0], changed_};
  std::array<std::uint8_t, kScreenWidth + 8> pixels{};  // room for the last byte's eight
  for (int row = 0; row < size.height; ++row) {
    DecodePlaneRow(source, rowBytes, size.width, pixels.data());
    canvas.Write(y + row, x, pixels.data(), static_cast<std::size_t>(size.width));
    source += 4 * rowBytes;
  }
  Touch();
}

std::vector<std::uint8_t> Machine::GetImage(int x1, int y1, int x2, int y2) const {
  if (!OnScreen(x1, y1) || !OnScreen(x2, y2)) throw PlatformError(kIllegalFunctionCall);
  IndexedImage image{std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1, {}};
  image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
  for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
    const auto row = pages_[0].begin() + static_cast<std::ptrdiff_t>(y) * kScreenWidth;
    image.pixels.insert(image.pixels.end(), row + std::min(x1, x2), row + std::max(x1, x2) + 1);
  }
  return EncodeImageBlock(image);
}

void Machine::CopyPage(int from, int to) {
  if (from < 0 || from > 1 || to < 0 || to > 1) throw PlatformError(kIllegalFunctionCall);
  if (from == to) return;
  if (to == 0) {
    Canvas{pages_[0], changed_}.CopyFrom(pages_[1]);
    Touch();
  } else {
    pages_[1] = pages_[0];
  }
}

int Machine::Pixel(int x, int y) const {
  if (!OnScreen(x, y)) return -1;
  return pages_[0][static_cast<std::size_t>(y) * kScreenWidth + x];
}

}  // namespace keth
