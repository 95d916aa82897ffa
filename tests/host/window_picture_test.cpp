// The window host's picture on virtual displays of several sizes (Xvfb, skipped where
// there is none): the window opens at the largest 4:3 size of the screen, at any window
// size the largest 4:3 picture shows every page column and row with crisp edges (a
// whole factor where the size is a hair above one), full screen without a window
// manager covers the screen with the whole picture between bars and gives the window
// back where it was, and a window made too small takes its smallest size again.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "host/sdl/window_geometry.h"
#include "png/png_io.h"
#include "window_fixture.h"
#include "window_person.h"

// Last: Xlib's macros (None, Bool, Status) must not reach the headers above.
#include <SDL_syswm.h>

namespace keth {
namespace {

using test::WindowHostRun;
using test::XvfbServer;

// Passes until the window has this size (its surface too), at most a few seconds.
bool WaitForSize(WindowHostRun& run, PixelSize size) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
    run.KeysOverChangingScreen(3);
    SDL_Surface* surface = SDL_GetWindowSurface(run.window());
    if (run.WindowSize() == size && surface != nullptr && surface->w == size.w &&
        surface->h == size.h) {
      return true;
    }
  }
  return false;
}

struct ScreenCase {
  const char* screen;
  PixelRect window;  // where the window's picture area opens
};

class Opening : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(Opening, OpensAtTheLargestFourThreeSizeOfTheScreen) {
  XvfbServer server(std::string(GetParam().screen) + "x24");
  server.Start();
  KETH_REQUIRE_XVFB(server);
  WindowHostRun run(server.display());
  run.Start();
  const PixelRect expected = GetParam().window;
  EXPECT_EQ(run.WindowSize(), (PixelSize{expected.w, expected.h}));
  int x = 0, y = 0;
  SDL_GetWindowPosition(run.window(), &x, &y);
  EXPECT_EQ(x, expected.x);
  EXPECT_EQ(y, expected.y);
  // The picture fills the whole window: its corners show the page.
  run.machine->FillBox(0, 0, 639, 349, 14);
  run.ShowChanges();
  EXPECT_EQ(run.SurfaceColour(0, 0), 0xFFFF55u);
  EXPECT_EQ(run.SurfaceColour(expected.w - 1, expected.h - 1), 0xFFFF55u);
}

INSTANTIATE_TEST_SUITE_P(Screens, Opening,
                         ::testing::Values(ScreenCase{"1280x720", {160, 0, 960, 720}},
                                           ScreenCase{"1366x768", {171, 0, 1024, 768}},
                                           ScreenCase{"1920x1080", {240, 0, 1440, 1080}},
                                           ScreenCase{"1024x768", {0, 0, 1024, 768}}),
                         [](const auto& info) { return std::string(info.param.screen); });

// The surface's pixels along a line, classified: the picture shows stripes of colour 1
// (blue) and 15 (white) on black bars.
struct Line {
  std::vector<std::uint32_t> pixels;
  int first = -1, last = -1;  // the picture's extent: pixels that are not black

  int Stripes() const {  // a pixel counts for the stripe it is mostly made of
    int stripes = 0;
    for (int i = first; i <= last; ++i) {
      if (i == first || White(i) != White(i - 1)) ++stripes;
    }
    return stripes;
  }
  bool TwoBlendsInARow() const {
    for (int i = first + 1; i <= last; ++i) {
      if (Blend(i) && Blend(i - 1)) return true;
    }
    return false;
  }
  // The most blended pixels side by side: a scale a hair above a whole factor blends
  // them all in the middle of the picture.
  int LongestBlendRun() const {
    int longest = 0;
    for (int i = first, run = 0; i <= last; ++i)
      longest = std::max(longest, run = Blend(i) ? run + 1 : 0);
    return longest;
  }
  bool White(int i) const { return (pixels[i] >> 8 & 0xFF) >= 0x80; }
  bool Blend(int i) const { return pixels[i] != 0x0000AAu && pixels[i] != 0xFFFFFFu; }
};

class PictureSize : public ::testing::TestWithParam<PixelSize> {
 protected:
  static void SetUpTestSuite() {
    server_ = new XvfbServer("1920x1200x24");
    server_->Start();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    KETH_REQUIRE_XVFB(*server_);
    run_ = std::make_unique<WindowHostRun>(server_->display());
    run_->Start();
    SDL_SetWindowSize(run_->window(), GetParam().w, GetParam().h);
    ASSERT_TRUE(WaitForSize(*run_, GetParam()));
  }

  // Paints stripes `width` page pixels wide (columns when `across`, else rows) and reads
  // the window's middle row or column.
  Line Stripes(bool across, int width) {
    Machine& m = *run_->machine;
    for (int i = 0; i < (across ? kScreenWidth : kScreenHeight); ++i) {
      const int colour = (i / width) % 2 == 0 ? 1 : 15;
      if (across) {
        m.FillBox(i, 0, i, kScreenHeight - 1, colour);
      } else {
        m.FillBox(0, i, kScreenWidth - 1, i, colour);
      }
    }
    run_->ShowChanges();
    const PixelSize size = GetParam();
    Line line;
    for (int i = 0; i < (across ? size.w : size.h); ++i) {
      line.pixels.push_back(across ? run_->SurfaceColour(i, size.h / 2)
                                   : run_->SurfaceColour(size.w / 2, i));
      if (line.pixels.back() != 0) {
        if (line.first < 0) line.first = i;
        line.last = i;
      }
    }
    return line;
  }

  static inline XvfbServer* server_ = nullptr;
  std::unique_ptr<WindowHostRun> run_;
};

TEST_P(PictureSize, LargestFourThreePictureWithEveryColumnAndRowAndCrispEdges) {
  const PixelSize size = GetParam();
  const PixelRect place = PictureRect(size.w, size.h);
  const Line columns = Stripes(true, 1);
  EXPECT_EQ(columns.first, place.x);
  EXPECT_EQ(columns.last, place.x + place.w - 1);
  EXPECT_EQ(columns.Stripes(), 640);
  const Line rows = Stripes(false, 1);
  EXPECT_EQ(rows.first, place.y);
  EXPECT_EQ(rows.last, place.y + place.h - 1);
  EXPECT_EQ(rows.Stripes(), 350);
  // 4:3 within a pixel, or a few pixels less along a side taken down to a whole factor.
  EXPECT_LE(std::abs(3 * (columns.last - columns.first + 1) - 4 * (rows.last - rows.first + 1)),
            3 + 4 * kWholeFactorSnap);
  // Stripes one page pixel wide: each edge blended on its own, nowhere a soft stretch;
  // at a whole factor nothing blended at all.
  EXPECT_LE(columns.LongestBlendRun(), place.w % kScreenWidth == 0 ? 0 : 8);
  EXPECT_LE(rows.LongestBlendRun(), place.h % kScreenHeight == 0 ? 0 : 8);
  // Stripes two page pixels wide have edges two window pixels apart or more: two blends
  // in a row would be one edge smeared.
  EXPECT_FALSE(Stripes(true, 2).TwoBlendsInARow());
  EXPECT_FALSE(Stripes(false, 2).TwoBlendsInARow());
}

INSTANTIATE_TEST_SUITE_P(Windows, PictureSize,
                         ::testing::Values(PixelSize{640, 480}, PixelSize{641, 481},
                                           PixelSize{699, 524}, PixelSize{934, 701},
                                           PixelSize{1286, 964}, PixelSize{933, 699},
                                           PixelSize{934, 700}, PixelSize{1000, 1000},
                                           PixelSize{1111, 555}, PixelSize{1280, 1024},
                                           PixelSize{1601, 901}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

// The window's X11 id, for another client of the display to look at it.
Window XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11
             ? info.info.x11.window
             : 0;
}

// Passes until the X server has the window at this place, at most a few seconds.
bool WaitForPlace(WindowHostRun& run, const test::XClient& x, Display* display, Window window,
                  const test::XClient::Place& place) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    run.KeysOverChangingScreen(3);
    if (x.PlaceOf(display, window) == place) return true;
  }
  return false;
}

void PushAltEnter(WindowHostRun& run) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_RETURN;
  event.key.keysym.sym = SDLK_RETURN;
  event.key.keysym.mod = KMOD_LALT;
  SDL_PushEvent(&event);
  run.KeysOver(2);
}

// Without a window manager nothing takes the window to full screen when SDL asks: the
// window itself covers the screen, shows the whole picture between bars, and goes back.
TEST(FullScreen, WithoutAWindowManagerTheWindowCoversTheScreenAndComesBack) {
  test::XClient x;
  if (!x.Load()) GTEST_SKIP() << "no Xlib to act as another client";
  XvfbServer server("1280x720x24");
  server.Start();
  KETH_REQUIRE_XVFB(server);
  WindowHostRun run(server.display());
  run.Start();
  Display* display = x.OpenDisplay(server.display().c_str());
  ASSERT_NE(display, nullptr);
  const Window window = XWindowOf(run.window());
  ASSERT_NE(window, 0u);
  SDL_SetWindowSize(run.window(), 800, 600);
  SDL_SetWindowPosition(run.window(), 50, 40);
  ASSERT_TRUE(WaitForPlace(run, x, display, window, {50, 40, 800, 600}));
  Machine& m = *run.machine;
  for (int i = 0; i < kScreenWidth; ++i) m.FillBox(i, 0, i, kScreenHeight - 1, 1 + i % 15);
  for (int trip = 0; trip < 2; ++trip) {
    PushAltEnter(run);
    ASSERT_TRUE(WaitForPlace(run, x, display, window, {0, 0, 1280, 720})) << trip;
    run.ShowChanges();
    // Every page column between black bars: the picture is 960 x 720 at x 160.
    const auto page = test::PageInWindow(x, display, window);
    ASSERT_TRUE(page) << trip;
    EXPECT_TRUE(std::equal(page->pixels.begin(), page->pixels.end(), m.page(0).begin())) << trip;
    const auto bars = x.Colours(display, window, 0, 0, 1280, 720);
    ASSERT_EQ(bars.size(), 1280u * 720);
    for (int row : {0, 360, 719}) {
      EXPECT_EQ(bars[row * 1280 + 159], 0u);
      EXPECT_EQ(bars[row * 1280 + 1120], 0u);
      EXPECT_NE(bars[row * 1280 + 160], 0u);
    }
    PushAltEnter(run);
    ASSERT_TRUE(WaitForPlace(run, x, display, window, {50, 40, 800, 600})) << trip;
  }
  run.ShowChanges();
  EXPECT_EQ(run.SurfaceColour(0, 300), 0x0000AAu);  // 800 x 600 is 4:3: no bars
  EXPECT_EQ(run.SurfaceColour(799, 300), kEgaPalette[1 + 639 % 15]);
  x.CloseDisplay(display);
}

// Without a window manager a client can make the window smaller than the smallest size;
// the window takes that size again, so that no page column is lost.
TEST(SmallestWindow, WithoutAWindowManagerTheWindowGoesBackToItsSmallestSize) {
  test::XClient x;
  if (!x.Load()) GTEST_SKIP() << "no Xlib to act as another client";
  if (!test::Xdotool::Installed()) GTEST_SKIP() << "no xdotool to resize the window with";
  XvfbServer server("1280x720x24");
  server.Start();
  KETH_REQUIRE_XVFB(server);
  WindowHostRun run(server.display());
  run.Start();
  Display* display = x.OpenDisplay(server.display().c_str());
  ASSERT_NE(display, nullptr);
  const Window window = XWindowOf(run.window());
  const test::XClient::Place before = x.PlaceOf(display, window);
  ASSERT_TRUE(test::Xdotool(server.display(), window).Resize(500, 400));
  EXPECT_TRUE(WaitForPlace(run, x, display, window, {before.x, before.y, 640, 480}));
  x.CloseDisplay(display);
}

}  // namespace
}  // namespace keth
