// The 4:3 picture sizes of the window: integer vertical factors, even widths, the size
// the window opens at, and where the picture goes in a resized window.
#include "host/sdl/window_geometry.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace keth {
namespace {

TEST(WindowGeometryTest, FourThreeWidthsForIntegerFactors) {
  EXPECT_EQ(FourThreeWidth(1), 466);
  EXPECT_EQ(FourThreeWidth(2), 934);
  EXPECT_EQ(FourThreeWidth(3), 1400);
  EXPECT_EQ(FourThreeWidth(4), 1866);
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(FourThreeWidth(k) % 2, 0);
    EXPECT_NEAR(FourThreeWidth(k), 350.0 * k * 4 / 3, 1.0) << k;
  }
}

struct FactorCase {
  int usableWidth, usableHeight, k;
};

class ComfortableFactorTest : public ::testing::TestWithParam<FactorCase> {};

TEST_P(ComfortableFactorTest, LargestThatFitsWithItsFrame) {
  EXPECT_EQ(ComfortableFactor(GetParam().usableWidth, GetParam().usableHeight), GetParam().k);
}

INSTANTIATE_TEST_SUITE_P(Displays, ComfortableFactorTest,
                         ::testing::Values(FactorCase{1024, 768, 2},   // 700 rows and a frame
                                           FactorCase{1920, 1040, 2},  // 1050 rows do not fit
                                           FactorCase{1920, 1200, 3}, FactorCase{2560, 1400, 3},
                                           FactorCase{3840, 2100, 5}, FactorCase{800, 600, 1},
                                           FactorCase{640, 480, 1},
                                           FactorCase{900, 2000, 1},  // too narrow for 934
                                           FactorCase{0, 0, 1}),
                         [](const auto& info) {
                           return std::to_string(info.param.usableWidth) + "x" +
                                  std::to_string(info.param.usableHeight);
                         });

struct RectCase {
  int width, height;
  PixelRect place;
};

class PictureRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(PictureRectTest, CentredWithBlackBars) {
  EXPECT_EQ(PictureRect(GetParam().width, GetParam().height), GetParam().place);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, PictureRectTest,
    ::testing::Values(RectCase{934, 700, {0, 0, 934, 700}},
                      RectCase{1400, 1050, {0, 0, 1400, 1050}},
                      RectCase{1920, 1080, {260, 15, 1400, 1050}},
                      RectCase{1366, 768, {216, 34, 934, 700}},
                      RectCase{1000, 1000, {33, 150, 934, 700}},
                      RectCase{466, 350, {0, 0, 466, 350}}, RectCase{2000, 350, {767, 0, 466, 350}},
                      RectCase{400, 300, {0, 0, 400, 300}},  // below factor 1: fit at 4:3
                      RectCase{400, 100, {133, 0, 133, 100}}, RectCase{0, 0, {0, 0, 0, 0}}),
    [](const auto& info) {
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

}  // namespace
}  // namespace keth
