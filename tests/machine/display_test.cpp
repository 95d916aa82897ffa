// Tests of the machine's drawing operations: boxes, lines, ellipses, flood fill, images
// and page copies, pixel by pixel on page 0.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "machine/image_block.h"
#include "machine/machine.h"
#include "machine/platform_error.h"
#include "support/test_host.h"

namespace keth {
namespace {

using test::TestGame;

// Draws on a Machine in graphics mode and judges the result by scanning the pixels of page 0. Most
// tests call one operation, then use FindColour to get the count and bounding box of a colour, and
// compare these with figures worked out by hand; ErrorOf does the same service for calls that must
// be refused. Pattern supplies encoded images for the PutImage and GetImage tests. The later tests
// look at what a host sees of the drawing: the screen version, and the recorded area that
// TakeChangedArea hands over and empties.
struct Bounds {
  // The box starts inside out, so the first matching pixel sets all four sides. If none matches,
  // the box stays inverted and count is 0.
  int left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1;
  long count = 0;
};

// Where the pixels of one colour lie on page 0, and how many there are.
Bounds FindColour(const Machine& m, int colour) {
  Bounds b;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (m.Pixel(x, y) != colour) continue;
      ++b.count;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

// Gives the text of the PlatformError thrown, or an empty string if the action returns normally.
// Other exception types pass through and fail the test.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const PlatformError& e) {
    return e.text();
  }
  return "";
}

class Display : public ::testing::Test {
 protected:
  void SetUp() override { m.SetGraphicsMode(); }
  TestGame t;
  // m refers into t, so t must be declared first.
  Machine& m = t.machine;
};

TEST_F(Display, GraphicsModeClearsBothPagesAndResetsText) {
  // Both pages and the text state are moved away from their defaults first, or the checks below
  // would pass even if the mode switch did nothing.
  m.FillBox(0, 0, 639, 349, 9);
  m.CopyPage(0, 1);
  m.SetTextColour(3);
  m.MoveTextCursor(10, 20);
  m.SetGraphicsMode();
  EXPECT_EQ(FindColour(m, 0).count, kScreenWidth * kScreenHeight);
  // FindColour sees page 0 only, so page 1 is read directly.
  for (std::uint8_t p : m.page(1)) ASSERT_EQ(p, 0);
  EXPECT_EQ(m.textRow(), 1);
  EXPECT_EQ(m.textColumn(), 1);
  EXPECT_EQ(m.textColour(), 15);
}

TEST_F(Display, ClearScreenLeavesPageOne) {
  m.FillBox(0, 0, 639, 349, 6);
  m.CopyPage(0, 1);
  m.MoveTextCursor(5, 5);
  m.ClearScreen();
  EXPECT_EQ(FindColour(m, 0).count, kScreenWidth * kScreenHeight);
  EXPECT_EQ(m.page(1)[12345], 6);
  EXPECT_EQ(m.textRow(), 1);
  EXPECT_EQ(m.textColumn(), 1);
}

TEST_F(Display, FillBoxCoversExactlyTheInclusiveRectangleInAnyCornerOrder) {
  const int corners[][4] = {
      {5, 285, 420, 332}, {420, 332, 5, 285}, {5, 332, 420, 285}, {420, 285, 5, 332}};
  for (const auto& c : corners) {
    m.FillBox(0, 0, 639, 349, 7);
    // Black on a background of 7 makes the box the only area of colour 0, so FindColour measures
    // it alone.
    m.FillBox(c[0], c[1], c[2], c[3], 0);
    const Bounds b = FindColour(m, 0);
    // Both ends count: 420 - 5 + 1 = 416 columns and 332 - 285 + 1 = 48 rows.
    EXPECT_EQ(b.count, 416 * 48);
    EXPECT_EQ(b.left, 5);
    EXPECT_EQ(b.right, 420);
    EXPECT_EQ(b.top, 285);
    EXPECT_EQ(b.bottom, 332);
  }
}

TEST_F(Display, FillBoxIsClippedToTheScreen) {
  struct Case {
    int x1, y1, x2, y2;
    long expected;
  };
  // The expected counts are the visible part. From -10 to 5, columns 0 to 5 remain, and likewise
  // rows, giving 6 * 6 = 36. In the INT_MIN to INT_MAX case a width taken before clipping would
  // not fit in an int.
  const Case cases[] = {{-10, -10, 5, 5, 36},     {630, 340, 9999, 9999, 100},
                        {-5, 100, 700, 100, 640}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 640L * 350},
                        {640, 0, 700, 349, 0},    {-20, -20, -1, -1, 0}};
  for (const Case& c : cases) {
    m.ClearScreen();
    m.FillBox(c.x1, c.y1, c.x2, c.y2, 4);
    EXPECT_EQ(FindColour(m, 4).count, c.expected)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST_F(Display, DrawBoxSetsTheFourEdgesOnly) {
  m.DrawBox(420, 332, 5, 285, 14);
  const Bounds b = FindColour(m, 14);
  // The four corners belong to two edges each, so 4 comes off: 832 + 96 - 4 = 924.
  EXPECT_EQ(b.count, 2 * 416 + 2 * 48 - 4);
  for (int x = 5; x <= 420; ++x) {
    ASSERT_EQ(m.Pixel(x, 285), 14);
    ASSERT_EQ(m.Pixel(x, 332), 14);
  }
  for (int y = 285; y <= 332; ++y) {
    ASSERT_EQ(m.Pixel(5, y), 14);
    ASSERT_EQ(m.Pixel(420, y), 14);
  }
  // One pixel just inside and one just outside the outline.
  EXPECT_EQ(m.Pixel(6, 286), 0);
  EXPECT_EQ(m.Pixel(4, 285), 0);
}

TEST_F(Display, DrawBoxClipsEdgesOffTheScreen) {
  m.DrawBox(-10, 10, 700, 20, 2);
  // Top and bottom edges cross the whole screen; the side edges are off it.
  EXPECT_EQ(FindColour(m, 2).count, 2 * 640);
  // A side edge at x = -10 must vanish. If it were moved to the screen's border instead, this
  // pixel would be set.
  EXPECT_EQ(m.Pixel(0, 15), 0);
}

TEST_F(Display, DrawLineIncludesBothEndsAndOnePixelPerMajorStep) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {{10, 10, 100, 10}, {10, 10, 10, 100}, {10, 10, 100, 100},
                        {100, 10, 10, 40}, {30, 300, 35, 20}, {200, 200, 200, 200},
                        {0, 349, 639, 0}};
  for (const Case& c : cases) {
    m.ClearScreen();
    m.DrawLine(c.x1, c.y1, c.x2, c.y2, 13);
    const int dx = std::abs(c.x2 - c.x1), dy = std::abs(c.y2 - c.y1);
    // The longer axis takes one pixel per step, ends included: from 100,10 to 10,40 is 90 across
    // and 30 down, so 91 pixels. The case with equal ends gives 1.
    EXPECT_EQ(FindColour(m, 13).count, std::max(dx, dy) + 1);
    EXPECT_EQ(m.Pixel(c.x1, c.y1), 13);
    EXPECT_EQ(m.Pixel(c.x2, c.y2), 13);
  }
}

// Every pixel set lies within half a pixel of the ideal line, measured across its major axis.
void ExpectOnLine(const Machine& m, double x1, double y1, double x2, double y2, int colour) {
  // The longer span becomes the divisor below, so vertical and horizontal lines never divide by
  // zero. The two end points must differ.
  const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (m.Pixel(x, y) != colour) continue;
      const double ideal =
          xMajor ? y1 + (y2 - y1) * (x - x1) / (x2 - x1) : x1 + (x2 - x1) * (y - y1) / (y2 - y1);
      // The tiny allowance absorbs rounding in the double arithmetic where the ideal line passes
      // exactly midway between two pixels.
      ASSERT_LE(std::abs((xMajor ? y : x) - ideal), 0.5 + 1e-9) << x << "," << y;
    }
  }
}

TEST_F(Display, DrawLineIsClippedWithoutBending) {
  m.DrawLine(-50, -20, 700, 300, 5);
  // The check uses the unclipped ends. Clipping that rounds the entry point and then draws from
  // there with a new slope would drift off this line.
  ExpectOnLine(m, -50, -20, 700, 300, 5);
  // The line is at about y = 1 in column 0 and y = 274 in column 639, so it is visible in every
  // column, one pixel each.
  EXPECT_EQ(FindColour(m, 5).count, 640);
  m.ClearScreen();
  m.DrawLine(-1000, -1000, 1000, 1000, 5);
  // On the diagonal the height is the limit: rows 0 to 349 give 350 pixels.
  EXPECT_EQ(FindColour(m, 5).count, 350);
  EXPECT_EQ(m.Pixel(349, 349), 5);
}

TEST_F(Display, DrawLineWithExtremeCoordinatesStaysOnScreen) {
  // The span from INT_MIN to INT_MAX does not fit in an int, so the line arithmetic needs a wider
  // type.
  m.DrawLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 9);
  m.DrawLine(INT_MAX, 5, INT_MIN, 5, 9);
  m.DrawLine(-5, INT_MIN, -5, INT_MAX, 9);
  EXPECT_EQ(m.Pixel(0, 5), 9);
  EXPECT_EQ(m.Pixel(639, 5), 9);
  for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(m.Pixel(x, 5), 9);
  for (int i = 0; i < kScreenHeight; ++i) ASSERT_EQ(m.Pixel(i, i), 9);
  // The diagonal and row 5 share one pixel; the vertical line at x = -5 is off the screen.
  EXPECT_EQ(FindColour(m, 9).count, 640 + 350 - 1);
}

TEST_F(Display, DrawCircleSpansTheRadiusAcrossAndRoundedRadiusDown) {
  struct Case {
    int radius, vertical;
  };
  // The vertical half is about 0.73 of the radius, rounded to the nearest pixel: 100 gives 73, 40
  // gives 29, and 5 gives 4.
  const Case cases[] = {{14, 10}, {11, 8}, {7, 5},   {5, 4},   {1, 1},
                        {2, 1},   {3, 2},  {40, 29}, {100, 73}};
  for (const Case& c : cases) {
    m.ClearScreen();
    m.DrawCircle(320, 175, c.radius, 12);
    const Bounds b = FindColour(m, 12);
    EXPECT_EQ(b.left, 320 - c.radius) << c.radius;
    EXPECT_EQ(b.right, 320 + c.radius) << c.radius;
    EXPECT_EQ(b.top, 175 - c.vertical) << c.radius;
    EXPECT_EQ(b.bottom, 175 + c.vertical) << c.radius;
    // The centre stays blank even at radius 1, so only the outline is drawn.
    EXPECT_EQ(m.Pixel(320, 175), 0) << c.radius;
  }
}

TEST_F(Display, DrawCircleOfRadiusZeroIsOnePixelAndNegativeDrawsNothing) {
  m.DrawCircle(50, 60, 0, 3);
  EXPECT_EQ(FindColour(m, 3).count, 1);
  EXPECT_EQ(m.Pixel(50, 60), 3);
  m.DrawCircle(100, 100, -4, 3);
  // The screen was not cleared after the first circle, so a count that is still 1 shows the
  // negative radius added nothing.
  EXPECT_EQ(FindColour(m, 3).count, 1);
}

TEST_F(Display, DrawCircleIsSymmetric) {
  m.DrawCircle(200, 150, 14, 12);
  // The window reaches two pixels beyond the circle's 14 across and 10 down, so stray pixels just
  // outside are compared too.
  for (int dy = -12; dy <= 12; ++dy) {
    for (int dx = -16; dx <= 16; ++dx) {
      const int p = m.Pixel(200 + dx, 150 + dy);
      ASSERT_EQ(p, m.Pixel(200 - dx, 150 + dy));
      ASSERT_EQ(p, m.Pixel(200 + dx, 150 - dy));
    }
  }
}

// A fill from outside must not reach the centre: the outline is closed for 4-neighbour fills.
TEST_F(Display, DrawCircleOutlineIsClosedForEveryRadius) {
  for (int radius = 1; radius <= 120; ++radius) {
    m.ClearScreen();
    m.DrawCircle(320, 175, radius, 12);
    // Colour 3 starts in the corner and is held back by 12 alone. Through any gap in the outline
    // it would reach the centre.
    m.FloodFill(0, 0, 3, 12);
    ASSERT_EQ(m.Pixel(320, 175), 0) << "radius " << radius;
  }
}

TEST_F(Display, DrawCircleOffTheScreenIsClipped) {
  m.DrawCircle(0, 0, 14, 7);
  EXPECT_EQ(m.Pixel(14, 0), 7);
  EXPECT_EQ(m.Pixel(0, 10), 7);
  m.DrawCircle(INT_MAX, INT_MIN, 30, 7);
  m.DrawCircle(320, 175, INT_MAX, 7);
  // The first circle reaches x = 14. A pixel left further right by either of the extreme circles
  // would raise this bound.
  EXPECT_EQ(FindColour(m, 7).right, 14);
}

TEST_F(Display, FloodFillInsideAnOutlineOfTheFillColourKeepsTheOutline) {
  m.DrawCircle(100, 100, 14, 12);
  const long outline = FindColour(m, 12).count;
  // Fill and border share a colour here, so pixels already painted look like border to the fill.
  // It must still reach the whole inside.
  m.FloodFill(100, 100, 12, 12);
  const Bounds b = FindColour(m, 12);
  EXPECT_EQ(b.left, 86);
  EXPECT_EQ(b.right, 114);
  EXPECT_EQ(b.top, 90);
  EXPECT_EQ(b.bottom, 110);
  EXPECT_GT(b.count, outline);
  // The disc is convex: on each row, everything between the outline's ends is filled.
  for (int y = 90; y <= 110; ++y) {
    // Both walks start at the bounding columns and move inwards to the first pixel of 12. They
    // need one on the row to stop.
    int left = 86, right = 114;
    while (m.Pixel(left, y) != 12) ++left;
    while (m.Pixel(right, y) != 12) --right;
    for (int x = left; x <= right; ++x) ASSERT_EQ(m.Pixel(x, y), 12) << x << "," << y;
  }
  EXPECT_EQ(m.Pixel(0, 0), 0);
  // Row 89 is directly above the top of the outline, where a leak would show.
  EXPECT_EQ(m.Pixel(100, 89), 0);
}

TEST_F(Display, FloodFillStopsAtABorderOfAnotherColour) {
  m.DrawCircle(100, 100, 14, 12);
  m.FloodFill(100, 100, 2, 12);
  EXPECT_EQ(m.Pixel(100, 100), 2);
  EXPECT_EQ(m.Pixel(100, 90), 12);
  EXPECT_EQ(m.Pixel(100, 89), 0);
  // Filling the same inside with the outline's colour covers exactly the same pixels.
  const long filled = FindColour(m, 2).count, outline = FindColour(m, 12).count;
  // The inside now holds 2, which is not the border colour, so it is painted over completely and
  // no 2 is left.
  m.FloodFill(100, 100, 12, 12);
  EXPECT_EQ(FindColour(m, 12).count, filled + outline);
  EXPECT_EQ(FindColour(m, 2).count, 0);
}

TEST_F(Display, FloodFillPassesThroughPixelsAlreadyOfTheFillColour) {
  // A vertical bar of the fill colour divides the screen; the fill must cross it.
  m.FillBox(300, 0, 310, 349, 4);
  m.FloodFill(10, 10, 4, 15);
  // No pixel has the border colour 15, so nothing should stop the fill. One that halted at its own
  // colour would leave columns 311 to 639 blank.
  EXPECT_EQ(FindColour(m, 4).count, kScreenWidth * kScreenHeight);
}

TEST_F(Display, FloodFillCoversTheWholeScreen) {
  m.FloodFill(639, 349, 5, 15);
  EXPECT_EQ(FindColour(m, 5).count, kScreenWidth * kScreenHeight);
}

TEST_F(Display, FloodFillThroughAComb) {
  // Teeth of the border colour from the top and bottom in turn make one long winding path.
  for (int x = 2; x < kScreenWidth; x += 2) {
    // At x = 2 the tooth covers rows 1 to 349 and leaves a gap at the top; at x = 4 it covers 0 to
    // 348 and leaves one at the bottom. The fill has to run the full height of the screen to get
    // from one gap to the next.
    if ((x / 2) % 2 == 0)
      m.DrawLine(x, 0, x, 348, 15);
    else
      m.DrawLine(x, 1, x, 349, 15);
  }
  const long border = FindColour(m, 15).count;
  m.FloodFill(0, 0, 1, 15);
  // The 319 teeth have 349 pixels each, which leaves a path of 112669 pixels to be filled from a
  // single start.
  EXPECT_EQ(FindColour(m, 1).count, kScreenWidth * kScreenHeight - border);
}

TEST_F(Display, FloodFillFromABorderPixelOrOffTheScreenDoesNothing) {
  m.DrawBox(10, 10, 50, 50, 15);
  // The start pixel lies on the box's corner, which is border; the other three starts are just off
  // the screen.
  m.FloodFill(10, 10, 3, 15);
  m.FloodFill(-1, 20, 3, 15);
  m.FloodFill(20, 350, 3, 15);
  m.FloodFill(640, 0, 3, 15);
  EXPECT_EQ(FindColour(m, 3).count, 0);
}

// Builds an encoded image whose colour rises by 3 per column and 5 per row, modulo 16. Direct
// neighbours always differ, so an image shifted by one pixel across or down does not match.
std::vector<std::uint8_t> Pattern(int width, int height) {
  IndexedImage image{width, height,
                     std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.pixels[static_cast<std::size_t>(y) * width + x] = (x * 3 + y * 5) % 16;
  return EncodeImageBlock(image);
}

TEST_F(Display, PutImageReplacesTheRectangleWithTheImage) {
  m.FillBox(0, 0, 639, 349, 15);
  const auto block = Pattern(13, 7);
  m.PutImage(101, 50, block);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) ASSERT_EQ(m.Pixel(101 + x, 50 + y), (x * 3 + y * 5) % 16);
  // These three pixels touch the image on the left, on the right and below, and must keep the
  // background.
  EXPECT_EQ(m.Pixel(100, 50), 15);
  EXPECT_EQ(m.Pixel(114, 50), 15);
  EXPECT_EQ(m.Pixel(101, 57), 15);
  long whiteInside = 0;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) whiteInside += (x * 3 + y * 5) % 16 == 15;
  // The pattern contains colour 15 itself, so those pixels are added back: 224000 - 91 + 6 =
  // 223915.
  EXPECT_EQ(FindColour(m, 15).count, 640L * 350 - 13 * 7 + whiteInside);
}

TEST_F(Display, PutImageIgnoresBytesAfterTheImage) {
  auto block = Pattern(8, 2);
  block.resize(block.size() + 50, 0xFF);
  m.PutImage(0, 0, block);
  EXPECT_EQ(m.Pixel(1, 0), 3);
  // The image is 8 by 2, so this pixel is just right of it and the next one just below. Both would
  // change if the extra bytes were drawn.
  EXPECT_EQ(m.Pixel(8, 0), 0);
  EXPECT_EQ(m.Pixel(0, 2), 0);
}

TEST_F(Display, PutImageOfAFullWidthStripFitsToTheLastRow) {
  // The strip covers rows 271 to 349, since 271 + 79 = 350. One more row is refused, as the first
  // case of the next test shows.
  m.PutImage(0, 271, Pattern(640, 79));
  EXPECT_EQ(m.Pixel(639, 349), (639 * 3 + 78 * 5) % 16);
}

TEST_F(Display, PutImageNotWhollyOnTheScreenStopsWithIllegalFunctionCall) {
  struct Case {
    int x, y, width, height;
  };
  // Each case misses by a single pixel: 271 + 80 is 351 rows, and 636 + 5 is 641 columns.
  const Case cases[] = {{0, 271, 640, 80}, {1, 0, 640, 1}, {-1, 0, 4, 4},
                        {0, -1, 4, 4},     {636, 0, 5, 1}, {0, 349, 1, 2}};
  for (const Case& c : cases) {
    m.ClearScreen();
    const auto block = Pattern(c.width, c.height);
    EXPECT_EQ(ErrorOf([&] { m.PutImage(c.x, c.y, block); }), kIllegalFunctionCall);
    // The whole screen is still black, so the refusal has to come before the first pixel is
    // written.
    EXPECT_EQ(FindColour(m, 0).count, 640L * 350);
  }
}

TEST_F(Display, PutImageOfATruncatedBlockStopsWithIllegalFunctionCall) {
  auto block = Pattern(16, 4);
  // One byte short is enough to be refused, while surplus bytes are accepted.
  block.pop_back();
  EXPECT_EQ(ErrorOf([&] { m.PutImage(0, 0, block); }), kIllegalFunctionCall);
  const std::vector<std::uint8_t> tiny{8, 0};
  EXPECT_EQ(ErrorOf([&] { m.PutImage(0, 0, tiny); }), kIllegalFunctionCall);
  const std::vector<std::uint8_t> huge{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(ErrorOf([&] { m.PutImage(0, 0, huge); }), kIllegalFunctionCall);
}

TEST_F(Display, GetImageTakesTheInclusiveRectangleThatPutImagePutsBack) {
  m.PutImage(101, 50, Pattern(13, 7));
  // Blocks are compared byte for byte, so GetImage has to produce the same encoding as
  // EncodeImageBlock. The far corner is 101 + 13 - 1 = 113 and 50 + 7 - 1 = 56.
  EXPECT_EQ(m.GetImage(101, 50, 113, 56), Pattern(13, 7));
  EXPECT_EQ(m.GetImage(113, 56, 101, 50), Pattern(13, 7)) << "corners in any order";
  const auto whole = m.GetImage(0, 0, 639, 349);
  m.ClearScreen();
  m.PutImage(0, 0, whole);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) ASSERT_EQ(m.Pixel(101 + x, 50 + y), (x * 3 + y * 5) % 16);
}

TEST_F(Display, GetImageNotWhollyOnTheScreenStopsWithIllegalFunctionCall) {
  EXPECT_EQ(ErrorOf([&] { m.GetImage(-1, 0, 5, 5); }), kIllegalFunctionCall);
  // Column 640 is one past the edge. Unlike FillBox, GetImage refuses such a rectangle and does
  // not clip it.
  EXPECT_EQ(ErrorOf([&] { m.GetImage(600, 300, 640, 349); }), kIllegalFunctionCall);
  EXPECT_EQ(ErrorOf([&] { m.GetImage(0, 0, 639, 350); }), kIllegalFunctionCall);
}

TEST_F(Display, CopyPageRoundTripRestoresTheScreen) {
  m.DrawCircle(300, 100, 50, 11);
  m.FillBox(10, 10, 90, 90, 4);
  // This has to be a copy; a reference would follow the drawing below.
  const Page before = m.page(0);
  m.CopyPage(0, 1);
  m.FillBox(0, 0, 639, 349, 2);
  m.DrawLine(0, 0, 639, 349, 9);
  // Confirms that the drawing altered page 0, so the restore below has something to undo.
  EXPECT_NE(m.page(0), before);
  EXPECT_EQ(m.page(1), before);
  m.CopyPage(1, 0);
  EXPECT_EQ(m.page(0), before);
}

TEST_F(Display, CopyPageOntoItselfDoesNothingAndBadPagesStop) {
  m.FillBox(0, 0, 10, 10, 8);
  const Page before = m.page(0);
  m.CopyPage(0, 0);
  m.CopyPage(1, 1);
  EXPECT_EQ(m.page(0), before);
  // Each bad number appears once as source and once as target, paired with a valid page, so both
  // arguments have to be checked.
  const int bad[][2] = {{0, 2}, {2, 0}, {-1, 1}, {1, -1}};
  for (const auto& pages : bad)
    EXPECT_EQ(ErrorOf([&] { m.CopyPage(pages[0], pages[1]); }), kIllegalFunctionCall);
}

TEST_F(Display, PixelOffTheScreenIsMinusOne) {
  const int off[][2] = {{-1, 0}, {0, -1}, {640, 0}, {0, 350}, {INT_MIN, INT_MAX}};
  // Colours run from 0 to 15, so -1 cannot be mistaken for one.
  for (const auto& p : off) EXPECT_EQ(m.Pixel(p[0], p[1]), -1);
  EXPECT_EQ(m.Pixel(639, 349), 0);
}

TEST_F(Display, EveryChangeOfPageZeroAdvancesTheScreenVersion) {
  // The actions run in this order on one screen. The first clears a page that is already blank, so
  // the version must advance even when no pixel changes colour, unlike the record of changed
  // areas.
  const std::vector<std::function<void()>> changes = {
      [&] { m.ClearScreen(); },
      [&] { m.PrintText("x"); },
      [&] { m.DrawLine(0, 0, 5, 5, 1); },
      [&] { m.DrawBox(0, 0, 5, 5, 1); },
      [&] { m.FillBox(0, 0, 5, 5, 1); },
      [&] { m.DrawCircle(50, 50, 5, 1); },
      [&] { m.FloodFill(300, 300, 1, 15); },
      [&] { m.PutImage(0, 0, Pattern(4, 4)); },
      [&] { m.CopyPage(1, 0); },
      [&] { m.SetGraphicsMode(); },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const auto before = m.screenVersion();
    changes[i]();
    EXPECT_GT(m.screenVersion(), before) << "change " << i;
  }
}

// The record of changes tells a host what to repaint: each operation notes the pixels
// it gave new colours, and the same operation done again, changing nothing, notes none.
struct RecordCase {
  // Becomes part of the test's name, so it must be unique in the list and made of letters and
  // digits.
  const char* name;
  std::function<void(Machine&)> draw;
  std::optional<PageArea> area;  // recorded by the first call on a blank page
  // Runs before the record is emptied, so its own drawing is not counted. It comes last with a
  // default so that rows needing no preparation can leave it out.
  std::function<void(Machine&)> prepare = [](Machine&) {};
};

class ChangedAreas : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ChangedAreas, RecordsTheNewPixelsOnly) {
  TestGame t;
  Machine& m = t.machine;
  m.SetGraphicsMode();
  GetParam().prepare(m);
  // Throws away what the mode switch and prepare recorded, so the next call reports draw alone.
  m.TakeChangedArea();
  GetParam().draw(m);
  EXPECT_EQ(m.TakeChangedArea(), GetParam().area);
  // Taking the area also empties the record.
  EXPECT_FALSE(m.HasChanges());
  GetParam().draw(m);  // the same pixels again
  EXPECT_EQ(m.TakeChangedArea(), std::nullopt);
}

// Areas are inclusive and already clipped: FillBox down to 400 is recorded to row 349. The circle
// of radius 10 is 7 high each way, giving rows 43 to 57. Rows with std::nullopt paint black on a
// black page.
INSTANTIATE_TEST_SUITE_P(
    Operations, ChangedAreas,
    ::testing::Values(
        RecordCase{"Text",
                   [](Machine& m) {
                     // The cursor is set inside draw so that the second call prints in the same
                     // cell. With cells of 8 by 14 pixels, column 5 starts at 4 * 8 = 32 and row 3
                     // at 2 * 14 = 28.
                     m.MoveTextCursor(3, 5);
                     m.PrintText("\xDB");  // the full block: cell 3, 5 is x 32..39, y 28..41
                   },
                   PageArea{32, 28, 39, 41}},
        RecordCase{"Blank", [](Machine& m) { m.PrintText(" "); }, std::nullopt},
        RecordCase{"Line", [](Machine& m) { m.DrawLine(0, 10, 5, 20, 1); }, PageArea{0, 10, 5, 20}},
        RecordCase{"Box", [](Machine& m) { m.DrawBox(100, 100, 129, 129, 15); },
                   PageArea{100, 100, 129, 129}},
        RecordCase{"BlackBoxOnBlack", [](Machine& m) { m.DrawBox(1, 1, 9, 9, 0); }, std::nullopt},
        RecordCase{"FillBox", [](Machine& m) { m.FillBox(0, 345, 639, 400, 2); },
                   PageArea{0, 345, 639, 349}},
        RecordCase{"Circle", [](Machine& m) { m.DrawCircle(50, 50, 10, 4); },
                   PageArea{40, 43, 60, 57}},
        RecordCase{"FloodFill", [](Machine& m) { m.FloodFill(0, 0, 3, 3); }, kWholePage},
        RecordCase{"Image", [](Machine& m) { m.PutImage(8, 200, Pattern(13, 7)); },
                   PageArea{8, 200, 20, 206}},
        RecordCase{"ClearedScreen", [](Machine& m) { m.ClearScreen(); }, std::nullopt},
        // Only the pixels that differ count, also within one span written.
        RecordCase{"FillOverPartlyFilled", [](Machine& m) { m.FillBox(0, 5, 639, 5, 6); },
                   PageArea{0, 5, 299, 5}, [](Machine& m) { m.FillBox(300, 5, 639, 5, 6); }},
        RecordCase{"CopyOfTheParkedPage", [](Machine& m) { m.CopyPage(1, 0); },
                   PageArea{3, 60, 9, 61},
                   [](Machine& m) {
                     m.FillBox(3, 60, 9, 61, 5);
                     m.CopyPage(0, 1);
                     // Page 1 keeps the box of 5 while page 0 goes black, so copying back changes
                     // just columns 3 to 9 of rows 60 and 61, although the whole page is written.
                     m.FillBox(0, 60, 9, 61, 0);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Display, ChangedAreaSpansAllChanges) {
  // Drops what SetUp recorded.
  m.TakeChangedArea();
  m.FillBox(600, 300, 600, 300, 7);
  m.FillBox(5, 12, 5, 12, 7);
  // The record is one rectangle around all changes, not a list: left and top come from the second
  // pixel, right and bottom from the first.
  EXPECT_EQ(m.TakeChangedArea(), (PageArea{5, 12, 600, 300}));
  m.FillBox(0, 0, 639, 349, 7);  // only what was not yet 7 changes, which is every row
  EXPECT_EQ(m.TakeChangedArea(), kWholePage);
  m.ClearScreen();
  EXPECT_EQ(m.TakeChangedArea(), kWholePage);
}

TEST_F(Display, DrawingColoursUseTheLowFourBits) {
  // 21 is 10101 in binary, and its low four bits give 5.
  m.FillBox(0, 0, 0, 0, 16 + 5);
  EXPECT_EQ(m.Pixel(0, 0), 5);
}

}  // namespace
}  // namespace keth
