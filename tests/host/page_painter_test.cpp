// Painting the page into the window: every output pixel shows the page pixel it maps
// to, rows are repeated evenly, bars are left alone, and only changed rows are painted.
#include "host/sdl/page_painter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace keth {
namespace {

// Colour index i is stored as 0x100 + i, so a painted pixel tells its index.
std::array<std::uint32_t, 16> IndexColours() {
  std::array<std::uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[i] = 0x100u + i;
  return colours;
}

struct Frame {
  Frame(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0xDEADu) {}
  PixelTarget Target() { return {pixels.data(), width, width, height}; }
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  int width, height;
  std::vector<std::uint32_t> pixels;
};

std::unique_ptr<Page> PatternPage() {
  auto page = std::make_unique<Page>();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      (*page)[static_cast<std::size_t>(y) * kScreenWidth + x] =
          static_cast<std::uint8_t>((x * 7 + y * 3) % 16);
    }
  }
  return page;
}

int PageIndex(const Page& page, int x, int y) {
  return page[static_cast<std::size_t>(y) * kScreenWidth + x];
}

TEST(PagePainterTest, EveryOutputPixelShowsThePagePixelItMapsTo) {
  const auto page = PatternPage();
  Frame frame(1000, 760);
  const PixelRect place = PictureRect(frame.width, frame.height);  // 934 x 700, centred
  ASSERT_EQ(place, (PixelRect{33, 30, 934, 700}));
  const auto painted = PaintPage(*page, IndexColours(), frame.Target(), place, {0, 349});
  ASSERT_TRUE(painted);
  EXPECT_EQ(*painted, (RowRange{30, 729}));
  for (int y = 0; y < place.h; ++y) {
    for (int x = 0; x < place.w; ++x) {
      const int expected = PageIndex(*page, x * 640 / 934, y / 2);
      ASSERT_EQ(frame.at(place.x + x, place.y + y), 0x100u + expected) << x << "," << y;
    }
  }
  // The bars are not touched.
  EXPECT_EQ(frame.at(0, 0), 0xDEADu);
  EXPECT_EQ(frame.at(32, 400), 0xDEADu);
  EXPECT_EQ(frame.at(967, 400), 0xDEADu);
  EXPECT_EQ(frame.at(500, 29), 0xDEADu);
  EXPECT_EQ(frame.at(500, 730), 0xDEADu);
}

TEST(PagePainterTest, IntegerFactorGivesEveryRowTheSameHeight) {
  auto page = std::make_unique<Page>();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x)
      (*page)[static_cast<std::size_t>(y) * kScreenWidth + x] = y % 2;
  }
  Frame frame(1400, 1050);
  ASSERT_TRUE(PaintPage(*page, IndexColours(), frame.Target(), {0, 0, 1400, 1050}, {0, 349}));
  for (int y = 0; y < 1050; ++y) EXPECT_EQ(frame.at(700, y), 0x100u + (y / 3) % 2) << y;
}

TEST(PagePainterTest, OnlyTheGivenRowsArePainted) {
  const auto page = PatternPage();
  Frame frame(934, 700);
  const auto painted =
      PaintPage(*page, IndexColours(), frame.Target(), {0, 0, 934, 700}, {100, 101});
  ASSERT_TRUE(painted);
  EXPECT_EQ(*painted, (RowRange{200, 203}));
  EXPECT_EQ(frame.at(10, 199), 0xDEADu);
  EXPECT_NE(frame.at(10, 200), 0xDEADu);
  EXPECT_NE(frame.at(10, 203), 0xDEADu);
  EXPECT_EQ(frame.at(10, 204), 0xDEADu);
}

TEST(PagePainterTest, PlaceOutsideTheTargetIsClipped) {
  const auto page = PatternPage();
  Frame frame(100, 50);
  const auto painted =
      PaintPage(*page, IndexColours(), frame.Target(), {-20, -10, 934, 700}, {0, 349});
  ASSERT_TRUE(painted);
  EXPECT_EQ(*painted, (RowRange{0, 49}));
  EXPECT_EQ(frame.at(0, 0), 0x100u + PageIndex(*page, 20 * 640 / 934, 5));
  EXPECT_FALSE(PaintPage(*page, IndexColours(), frame.Target(), {200, 0, 50, 50}, {0, 349}));
  EXPECT_FALSE(PaintPage(*page, IndexColours(), frame.Target(), {0, 0, 0, 0}, {0, 349}));
}

TEST(PagePainterTest, ChangedRowsSpanTheFirstToTheLastDifference) {
  auto a = std::make_unique<Page>();
  auto b = std::make_unique<Page>();
  EXPECT_FALSE(ChangedRows(*a, *b));
  (*b)[static_cast<std::size_t>(17) * kScreenWidth + 639] = 3;
  EXPECT_EQ(ChangedRows(*a, *b), (RowRange{17, 17}));
  (*b)[static_cast<std::size_t>(349) * kScreenWidth] = 1;
  (*b)[5] = 2;
  EXPECT_EQ(ChangedRows(*a, *b), (RowRange{0, 349}));
}

}  // namespace
}  // namespace keth
