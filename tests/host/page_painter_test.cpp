// Painting the page into the window: at whole factors every output pixel copies one page
// pixel; at any other size every page column and row keeps pixels of its own, evenly, and
// only the one output pixel on an edge is blended; bars are left alone; a repaint of a
// few changed rows gives what a whole repaint gives.
#include "host/sdl/page_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace keth {
namespace {

// ---- The taps of one axis. ----

struct AxisCase {
  int sources, outputs;
};

class AxisTapCases : public ::testing::TestWithParam<AxisCase> {};

// The page pixel that gives an output pixel most of its colour.
int Majority(const Tap& tap) {
  return tap.weight < 128 ? tap.source : tap.source + 1;
}

TEST_P(AxisTapCases, EveryPagePixelKeepsAnEvenShareAndEachEdgeBlendsOnce) {
  const auto [sources, outputs] = GetParam();
  const std::vector<Tap> taps = AxisTaps(sources, outputs);
  ASSERT_EQ(taps.size(), static_cast<std::size_t>(outputs));
  std::vector<int> share(sources, 0);
  std::vector<int> edgeBlends(sources, 0);  // blends of page pixels s and s + 1
  for (int i = 0; i < outputs; ++i) {
    const Tap& tap = taps[i];
    ASSERT_GE(tap.source, 0);
    ASSERT_LT(tap.source + (tap.weight > 0 ? 1 : 0), sources) << i;
    ASSERT_GE(tap.weight, 0);
    ASSERT_LT(tap.weight, 256);
    if (i > 0) {
      ASSERT_GE(Majority(tap), Majority(taps[i - 1])) << i;  // in order, left to right
    }
    ++share[Majority(tap)];
    if (tap.weight > 0) ++edgeBlends[tap.source];
  }
  for (int s = 0; s < sources; ++s) EXPECT_LE(edgeBlends[s], 1) << "edge after page pixel " << s;
  const int low = outputs / sources, high = (outputs + sources - 1) / sources;
  for (int s = 0; s < sources; ++s) {
    EXPECT_GE(share[s], low) << "page pixel " << s;
    EXPECT_LE(share[s], high) << "page pixel " << s;
  }
  if (outputs % sources == 0) {
    for (const Tap& tap : taps) EXPECT_EQ(tap.weight, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, AxisTapCases,
    ::testing::Values(AxisCase{350, 350}, AxisCase{350, 700}, AxisCase{350, 1050},
                      AxisCase{350, 480}, AxisCase{350, 699}, AxisCase{350, 720},
                      AxisCase{350, 768}, AxisCase{350, 1080}, AxisCase{350, 1016},
                      AxisCase{640, 640}, AxisCase{640, 933}, AxisCase{640, 960},
                      AxisCase{640, 1024}, AxisCase{640, 1355}, AxisCase{640, 1440},
                      AxisCase{640, 1280}, AxisCase{640, 641}, AxisCase{640, 1279},
                      AxisCase{640, 2561}, AxisCase{3, 7}));

TEST(AxisTaps, FewerOutputsThanPagePixelsStayInsideThePage) {
  for (const int outputs : {1, 2, 100, 466, 639}) {
    const std::vector<Tap> taps = AxisTaps(640, outputs);
    ASSERT_EQ(taps.size(), static_cast<std::size_t>(outputs));
    for (const Tap& tap : taps) {
      EXPECT_GE(tap.source, 0);
      EXPECT_LT(tap.source + (tap.weight > 0 ? 1 : 0), 640);
    }
  }
  EXPECT_TRUE(AxisTaps(640, 0).empty());
  EXPECT_TRUE(AxisTaps(0, 5).size() == 5);
}

// ---- Painting frames. ----

// Colour index i is stored as 0x010101 * (17 i): a grey whose level tells the index, and
// a blend of two tells their weights.
std::array<std::uint32_t, 16> GreyColours() {
  std::array<std::uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[i] = 0x010101u * (17u * i);
  return colours;
}

struct Frame {
  Frame(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0xDEADu) {}
  PixelTarget Target() { return {pixels.data(), width, width, height}; }
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  int width, height;
  std::vector<std::uint32_t> pixels;
};

std::unique_ptr<Page> MakePage(int (*colour)(int x, int y)) {
  auto page = std::make_unique<Page>();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      (*page)[static_cast<std::size_t>(y) * kScreenWidth + x] =
          static_cast<std::uint8_t>(colour(x, y));
    }
  }
  return page;
}

int PageIndex(const Page& page, int x, int y) {
  return page[static_cast<std::size_t>(y) * kScreenWidth + x];
}

// Along a line of output pixels showing black and white stripes: the number of stripes
// seen (a pixel counts for the colour it is mostly made of), the blends (neither black
// nor white), and whether two neighbouring pixels are both blends.
struct StripeLook {
  int stripes = 0;
  int blends = 0;
  bool twoBlendsInARow = false;
};

StripeLook LookAlong(const std::vector<std::uint32_t>& line) {
  StripeLook look;
  bool wasWhite = false, wasBlend = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const bool white = (line[i] & 0xFF) >= 0x80;
    const bool blend = line[i] != 0 && line[i] != 0xFFFFFFu;
    if (i == 0 || white != wasWhite) ++look.stripes;
    if (blend && wasBlend) look.twoBlendsInARow = true;
    if (blend) ++look.blends;
    wasWhite = white;
    wasBlend = blend;
  }
  return look;
}

// Paints a page of stripes `width` page pixels wide, across (one stripe per group of
// columns) or down, and looks along the middle of the picture.
StripeLook PaintStripes(PixelSize size, bool across, int width) {
  Frame frame(size.w, size.h);
  PagePainter painter;
  auto page = std::make_unique<Page>();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      (*page)[static_cast<std::size_t>(y) * kScreenWidth + x] =
          ((across ? x : y) / width) % 2 ? 15 : 0;
    }
  }
  EXPECT_TRUE(
      painter.Paint(*page, GreyColours(), frame.Target(), {0, 0, size.w, size.h}, kWholePage));
  std::vector<std::uint32_t> line;
  for (int i = 0; i < (across ? size.w : size.h); ++i) {
    line.push_back(across ? frame.at(i, size.h / 3) : frame.at(size.w / 2, i));
  }
  return LookAlong(line);
}

class PaintSize : public ::testing::TestWithParam<PixelSize> {};

// Stripes one page pixel wide: each keeps a pixel that is mostly its own, so all 640
// columns and all 350 rows are seen; a whole factor blends nothing.
TEST_P(PaintSize, EveryColumnAndRowIsShown) {
  const PixelSize size = GetParam();
  const StripeLook across = PaintStripes(size, true, 1);
  EXPECT_EQ(across.stripes, 640);
  EXPECT_EQ(across.blends == 0, size.w % 640 == 0);
  const StripeLook down = PaintStripes(size, false, 1);
  EXPECT_EQ(down.stripes, 350);
  EXPECT_EQ(down.blends == 0, size.h % 350 == 0);
}

// Stripes two page pixels wide: their edges lie at least two output pixels apart, so
// two neighbouring blends would be one edge smeared over both.
TEST_P(PaintSize, AnEdgeIsBlendedInOnePixelAtMost) {
  const PixelSize size = GetParam();
  const StripeLook across = PaintStripes(size, true, 2);
  EXPECT_EQ(across.stripes, 320);
  EXPECT_FALSE(across.twoBlendsInARow);
  const StripeLook down = PaintStripes(size, false, 2);
  EXPECT_EQ(down.stripes, 175);
  EXPECT_FALSE(down.twoBlendsInARow);
}

// The sizes a window's picture takes: opening sizes on common displays, whole factors,
// one pixel short of one, and odd sizes a person drags a window to.
INSTANTIATE_TEST_SUITE_P(Pictures, PaintSize,
                         ::testing::Values(PixelSize{640, 480}, PixelSize{933, 700},
                                           PixelSize{932, 699}, PixelSize{960, 720},
                                           PixelSize{1024, 768}, PixelSize{1400, 1050},
                                           PixelSize{1440, 1080}, PixelSize{1355, 1016},
                                           PixelSize{740, 555}, PixelSize{1001, 751},
                                           PixelSize{1280, 700}, PixelSize{1920, 1440}));

TEST(PagePainter, WholeFactorsCopyEveryPagePixel) {
  const auto page = MakePage([](int x, int y) { return (x * 7 + y * 3) % 16; });
  Frame frame(1300, 720);
  PagePainter painter;
  const PixelRect place{10, 10, 1280, 700};  // twice across, twice down
  const auto painted = painter.Paint(*page, GreyColours(), frame.Target(), place, kWholePage);
  ASSERT_TRUE(painted);
  EXPECT_EQ(*painted, (PixelRect{10, 10, 1280, 700}));
  for (int y = 0; y < place.h; ++y) {
    for (int x = 0; x < place.w; ++x) {
      ASSERT_EQ(frame.at(place.x + x, place.y + y), GreyColours()[PageIndex(*page, x / 2, y / 2)])
          << x << "," << y;
    }
  }
  // The bars are not touched.
  EXPECT_EQ(frame.at(9, 300), 0xDEADu);
  EXPECT_EQ(frame.at(1290, 300), 0xDEADu);
  EXPECT_EQ(frame.at(500, 9), 0xDEADu);
  EXPECT_EQ(frame.at(500, 710), 0xDEADu);
}

TEST(PagePainter, ABlendLiesBetweenItsTwoColours) {
  // Page columns alternate 2 and 9: a blended pixel's grey lies strictly between.
  const auto page = MakePage([](int x, int) { return x % 2 == 0 ? 2 : 9; });
  Frame frame(1024, 768);
  PagePainter painter;
  ASSERT_TRUE(painter.Paint(*page, GreyColours(), frame.Target(), {0, 0, 1024, 768}, kWholePage));
  int blends = 0;
  for (int x = 0; x < 1024; ++x) {
    const std::uint32_t pixel = frame.at(x, 100);
    const std::uint32_t level = pixel & 0xFF;
    EXPECT_EQ(pixel, 0x010101u * level) << x;  // the channels blend alike
    EXPECT_GE(level, 2u * 17);
    EXPECT_LE(level, 9u * 17);
    if (level != 2 * 17 && level != 9 * 17) ++blends;
  }
  EXPECT_GT(blends, 0);
}

// A change repainted alone, at sizes with blends both ways, gives the whole repaint, and
// the rectangle painted covers the window pixels that show the change and little more.
TEST(PagePainter, RepaintingAChangedAreaGivesTheWholeRepaint) {
  for (const PixelSize size : {PixelSize{1024, 768}, PixelSize{1001, 751}, PixelSize{1280, 700}}) {
    auto page = MakePage([](int x, int y) { return (x / 3 + y / 2) % 16; });
    const PixelRect place{0, 0, size.w, size.h};
    Frame partial(size.w, size.h), whole(size.w, size.h);
    PagePainter painter;
    ASSERT_TRUE(painter.Paint(*page, GreyColours(), partial.Target(), place, kWholePage));
    const PageArea change{200, 100, 229, 120};
    for (int y = change.top; y <= change.bottom; ++y) {
      for (int x = change.left; x <= change.right; ++x)
        (*page)[y * kScreenWidth + x] = (x + y) % 16;
    }
    const auto painted = painter.Paint(*page, GreyColours(), partial.Target(), place, change);
    ASSERT_TRUE(painted);
    // From the pixel before the change's first one to the pixel after its last one.
    EXPECT_LE(painted->x, change.left * size.w / 640);
    EXPECT_GE(painted->x, change.left * size.w / 640 - 2);
    EXPECT_GE(painted->x + painted->w, (change.right + 1) * size.w / 640);
    EXPECT_LE(painted->x + painted->w, (change.right + 1) * size.w / 640 + 2);
    EXPECT_LE(painted->y, change.top * size.h / 350);
    EXPECT_GE(painted->y + painted->h, (change.bottom + 1) * size.h / 350);
    EXPECT_LE(painted->h, (change.bottom - change.top + 3) * size.h / 350);
    PagePainter fresh;
    ASSERT_TRUE(fresh.Paint(*page, GreyColours(), whole.Target(), place, kWholePage));
    EXPECT_EQ(partial.pixels, whole.pixels) << size.w << " x " << size.h;
  }
}

TEST(PagePainter, PlaceOutsideTheTargetIsClipped) {
  const auto page = MakePage([](int x, int y) { return (x * 7 + y * 3) % 16; });
  Frame frame(100, 50);
  PagePainter painter;
  const auto painted =
      painter.Paint(*page, GreyColours(), frame.Target(), {-20, -10, 1280, 700}, kWholePage);
  ASSERT_TRUE(painted);
  EXPECT_EQ(*painted, (PixelRect{0, 0, 100, 50}));
  EXPECT_EQ(frame.at(0, 0), GreyColours()[PageIndex(*page, 10, 5)]);
  EXPECT_FALSE(painter.Paint(*page, GreyColours(), frame.Target(), {200, 0, 50, 50}, kWholePage));
  EXPECT_FALSE(painter.Paint(*page, GreyColours(), frame.Target(), {0, 0, 0, 0}, kWholePage));
}

}  // namespace
}  // namespace keth
