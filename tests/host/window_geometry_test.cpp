// The 4:3 picture and window sizes: the largest 4:3 area of any output, centred, and the
// place the window opens at on displays of several sizes, with and without a frame.
#include "host/sdl/window_geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace keth {
namespace {

struct RectCase {
  int width, height;
  PixelRect place;
};

class PictureRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(PictureRectTest, LargestFourThreeAreaCentred) {
  const RectCase& c = GetParam();
  const PixelRect place = PictureRect(c.width, c.height);
  EXPECT_EQ(place, c.place);
  if (place.w == 0) return;
  EXPECT_LE(std::abs(3 * place.w - 4 * place.h), 3);       // 4:3 within a pixel
  EXPECT_TRUE(place.w == c.width || place.h == c.height);  // it fills one way
  EXPECT_LE(std::abs(2 * place.x + place.w - c.width), 1);
  EXPECT_LE(std::abs(2 * place.y + place.h - c.height), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, PictureRectTest,
    ::testing::Values(RectCase{934, 700, {0, 0, 933, 700}}, RectCase{1024, 768, {0, 0, 1024, 768}},
                      RectCase{1400, 1050, {0, 0, 1400, 1050}},
                      RectCase{1920, 1080, {240, 0, 1440, 1080}},
                      RectCase{1366, 768, {171, 0, 1024, 768}},
                      RectCase{1280, 720, {160, 0, 960, 720}},
                      RectCase{1000, 1000, {0, 125, 1000, 750}},
                      RectCase{933, 699, {0, 0, 932, 699}},  // one short of 700 rows
                      RectCase{640, 480, {0, 0, 640, 480}}, RectCase{777, 555, {18, 0, 740, 555}},
                      RectCase{2000, 350, {766, 0, 467, 350}},
                      RectCase{400, 100, {133, 0, 133, 100}}, RectCase{1, 1, {0, 0, 1, 1}},
                      RectCase{0, 0, {0, 0, 0, 0}}, RectCase{-5, 100, {0, 0, 0, 0}}),
    [](const auto& info) {
      const auto side = [](int n) { return n < 0 ? "minus" + std::to_string(-n) : std::to_string(n); };
      return side(info.param.width) + "x" + side(info.param.height);
    });

struct OpeningCase {
  const char* name;
  PixelRect usable;
  FrameBorders frame;
  PixelRect place;
};

class OpeningPlaceTest : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(OpeningPlaceTest, LargestFourThreeWindowThatFitsTheUsableArea) {
  EXPECT_EQ(OpeningPlace(GetParam().usable, GetParam().frame), GetParam().place);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, OpeningPlaceTest,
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
