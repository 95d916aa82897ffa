// The 4:3 picture and window sizes: the largest 4:3 area of any output, centred, and the
// place the window opens at on displays of several sizes, with and without a frame.
#include "host/sdl/window_geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>

namespace keth {
namespace {

struct RectCase {
  int width, height;
  PixelRect place;
};

class PictureRects : public ::testing::TestWithParam<RectCase> {};

// The largest 4:3 area, centred; a side a few pixels above a whole factor is taken down
// to it, and the picture is never smaller than 640 x 350, so that every page column and
// row has a pixel of its own (a smaller output cuts the picture's edges off).
TEST_P(PictureRects, LargestFourThreeAreaCentredAndSharp) {
  const RectCase& c = GetParam();
  const PixelRect place = PictureRect(c.width, c.height);
  EXPECT_EQ(place, c.place);
  if (place.w == 0) return;
  EXPECT_GE(place.w, 640);
  EXPECT_GE(place.h, 350);
  EXPECT_LE(std::abs(2 * place.x + place.w - c.width), 1);
  EXPECT_LE(std::abs(2 * place.y + place.h - c.height), 1);
  const PixelSize fit = FourThreeFit(c.width, c.height);
  if (fit.w < 640) return;
  EXPECT_LE(std::abs(3 * fit.w - 4 * fit.h), 3);  // 4:3 within a pixel
  for (const auto& [side, fitted, pixels] :
       {std::tuple{place.w, fit.w, 640}, std::tuple{place.h, fit.h, 350}}) {
    EXPECT_TRUE(side == fitted || (side % pixels == 0 && fitted - side <= kWholeFactorSnap))
        << side << " for " << fitted;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, PictureRects,
    ::testing::Values(
        RectCase{934, 700, {0, 0, 933, 700}}, RectCase{1024, 768, {0, 0, 1024, 768}},
        RectCase{1400, 1050, {0, 0, 1400, 1050}}, RectCase{1920, 1080, {240, 0, 1440, 1080}},
        RectCase{1366, 768, {171, 0, 1024, 768}}, RectCase{1280, 720, {160, 0, 960, 720}},
        RectCase{1000, 1000, {0, 125, 1000, 750}},
        RectCase{933, 699, {0, 0, 932, 699}},  // one short of 700 rows
        RectCase{640, 480, {0, 0, 640, 480}}, RectCase{777, 555, {18, 0, 740, 555}},
        // A hair above a whole factor: the whole factor, with thin bars.
        RectCase{641, 481, {0, 0, 640, 481}}, RectCase{1288, 966, {4, 0, 1280, 966}},
        RectCase{934, 701, {0, 0, 934, 700}},
        RectCase{1289, 967, {0, 0, 1289, 967}},  // nine above: scaled
        // Too small for every column or row at 4:3.
        RectCase{639, 479, {-1, 0, 640, 479}}, RectCase{2000, 350, {680, 0, 640, 350}},
        RectCase{400, 100, {-120, -125, 640, 350}}, RectCase{1, 1, {-320, -175, 640, 350}},
        RectCase{0, 0, {0, 0, 0, 0}}, RectCase{-5, 100, {0, 0, 0, 0}}),
    [](const auto& info) {
      const auto side = [](int n) {
        return n < 0 ? "minus" + std::to_string(-n) : std::to_string(n);
      };
      return side(info.param.width) + "x" + side(info.param.height);
    });

struct PointCase {
  const char* name;
  PixelRect picture;
  int x, y;
  PagePoint page;
};

class PagePoints : public ::testing::TestWithParam<PointCase> {};

// A window pixel stands for the page pixel it shows most of; on the bars, for none.
TEST_P(PagePoints, TheWindowPixelShowsThatPagePixel) {
  const PointCase& c = GetParam();
  EXPECT_EQ(PagePointAt(c.x, c.y, c.picture), c.page);
}

INSTANTIATE_TEST_SUITE_P(
    Points, PagePoints,
    ::testing::Values(PointCase{"Corner", {160, 0, 960, 720}, 160, 0, {0, 0}},
                      PointCase{"FarCorner", {160, 0, 960, 720}, 1119, 719, {639, 349}},
                      PointCase{"LeftBar", {160, 0, 960, 720}, 159, 300, {}},
                      PointCase{"RightBar", {160, 0, 960, 720}, 1120, 300, {}},
                      PointCase{"BelowThePicture", {0, 125, 1000, 750}, 500, 875, {}},
                      PointCase{"WholeFactorTwo", {0, 0, 1280, 700}, 3, 3, {1, 1}},
                      PointCase{"Middle", {160, 0, 960, 720}, 640, 360, {320, 175}},
                      PointCase{"CutPicture", {-120, -125, 640, 350}, 0, 0, {120, 125}},
                      PointCase{"NoPicture", {0, 0, 0, 0}, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct OpeningCase {
  const char* name;
  PixelRect usable;
  FrameBorders frame;
  PixelRect place;
};

class OpeningPlaces : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(OpeningPlaces, LargestFourThreeWindowThatFitsTheUsableArea) {
  EXPECT_EQ(OpeningPlace(GetParam().usable, GetParam().frame), GetParam().place);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, OpeningPlaces,
    ::testing::Values(
        OpeningCase{"Bare1280x720", {0, 0, 1280, 720}, {}, {160, 0, 960, 720}},
        OpeningCase{"Bare1366x768", {0, 0, 1366, 768}, {}, {171, 0, 1024, 768}},
        OpeningCase{"Bare1920x1080", {0, 0, 1920, 1080}, {}, {240, 0, 1440, 1080}},
        OpeningCase{"PanelAndTitleBar", {0, 32, 1920, 1048}, {30, 2, 2, 2}, {282, 62, 1355, 1016}},
        OpeningCase{"SecondDisplay", {1920, 0, 1024, 768}, {}, {1920, 0, 1024, 768}},
        OpeningCase{"Tall", {0, 0, 800, 1280}, {}, {0, 340, 800, 600}},
        OpeningCase{"TooSmall", {0, 0, 600, 400}, {20, 0, 0, 0}, {0, 20, 640, 480}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keth
