// Which video drivers the window host refuses: those that show nothing, unless asked
// for by name, with a message that says why there is no window and how to do without.
#include "host/sdl/video_driver.h"

#include <gtest/gtest.h>

namespace keth {
namespace {

struct DriverCase {
  const char* name;
  VideoSetting setting;
  const char* why;  // part of the refusal; nullptr when the driver is used
};

class VideoDriver : public ::testing::TestWithParam<DriverCase> {};

TEST_P(VideoDriver, RefusesOnlyWhatShowsNothingUnasked) {
  const auto refusal = RefusedVideoDriver(GetParam().setting);
  if (GetParam().why == nullptr) {
    EXPECT_FALSE(refusal) << *refusal;
    return;
  }
  ASSERT_TRUE(refusal);
  EXPECT_NE(refusal->find(GetParam().why), std::string::npos) << *refusal;
  EXPECT_NE(refusal->find("no display to open a window on"), std::string::npos) << *refusal;
  EXPECT_NE(refusal->find("KETH_HOST=headless"), std::string::npos) << *refusal;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, VideoDriver,
    ::testing::Values(
        DriverCase{"X11", {"x11", "", ":0", ""}, nullptr},
        DriverCase{"Wayland", {"wayland", "", "", "wayland-0"}, nullptr},
        DriverCase{"Console", {"KMSDRM", "", "", ""}, nullptr},
        DriverCase{"OffscreenAskedFor", {"offscreen", "offscreen", "", ""}, nullptr},
        DriverCase{"DummyAskedFor", {"dummy", "dummy", ":0", ""}, nullptr},
        DriverCase{"NothingSet", {"offscreen", "", "", ""}, "DISPLAY is not set"},
        DriverCase{"NoXServer", {"offscreen", "", ":77", ""}, "no X server answers at DISPLAY=:77"},
        DriverCase{"NoCompositor",
                   {"offscreen", "", "", "wayland-9"},
                   "no Wayland compositor answers at WAYLAND_DISPLAY=wayland-9"},
        DriverCase{"Neither",
                   {"dummy", "", ":5", "wayland-9"},
                   "DISPLAY=:5, and no Wayland compositor answers"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keth
