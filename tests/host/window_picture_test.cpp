// The window host's picture on virtual displays of several sizes (Xvfb, skipped where
// there is none): the window opens at the largest 4:3 size of the screen, at any window
// size the largest 4:3 picture shows every page column and row with crisp edges, and
// full screen has black bars and gives the window back where it was.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "host/sdl/window_geometry.h"
#include "window_fixture.h"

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

class OpeningTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(OpeningTest, OpensAtTheLargestFourThreeSizeOfTheScreen) {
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

INSTANTIATE_TEST_SUITE_P(Screens, OpeningTest,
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
  bool White(int i) const { return (pixels[i] >> 8 & 0xFF) >= 0x80; }
  bool Blend(int i) const { return pixels[i] != 0x0000AAu && pixels[i] != 0xFFFFFFu; }
};

class PictureSizeTest : public ::testing::TestWithParam<PixelSize> {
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

TEST_P(PictureSizeTest, LargestFourThreePictureWithEveryColumnAndRowAndCrispEdges) {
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
  EXPECT_LE(std::abs(3 * (columns.last - columns.first + 1) - 4 * (rows.last - rows.first + 1)), 3);
  // Stripes two page pixels wide have edges two window pixels apart or more: two blends
  // in a row would be one edge smeared.
  EXPECT_FALSE(Stripes(true, 2).TwoBlendsInARow());
  EXPECT_FALSE(Stripes(false, 2).TwoBlendsInARow());
}

INSTANTIATE_TEST_SUITE_P(Windows, PictureSizeTest,
                         ::testing::Values(PixelSize{640, 480}, PixelSize{699, 524},
                                           PixelSize{933, 699}, PixelSize{934, 700},
                                           PixelSize{1000, 1000}, PixelSize{1111, 555},
                                           PixelSize{1280, 1024}, PixelSize{1601, 901}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

TEST(FullScreenTest, AltEnterFillsTheScreenWithBarsAndLeavingPutsTheWindowBack) {
  XvfbServer server("1280x720x24");
  server.Start();
  KETH_REQUIRE_XVFB(server);
  WindowHostRun run(server.display());
  run.Start();
  SDL_SetWindowSize(run.window(), 800, 600);
  SDL_SetWindowPosition(run.window(), 50, 40);
  ASSERT_TRUE(WaitForSize(run, {800, 600}));
  run.machine->FillBox(0, 0, 639, 349, 14);
  const auto altEnter = [&run] {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = SDL_SCANCODE_RETURN;
    event.key.keysym.sym = SDLK_RETURN;
    event.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&event);
    run.KeysOver(2);
  };
  altEnter();
  ASSERT_TRUE(WaitForSize(run, {1280, 720}));
  EXPECT_NE(SDL_GetWindowFlags(run.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  run.ShowChanges();
  EXPECT_EQ(run.SurfaceColour(159, 360), 0u);  // the bars of a 960 x 720 picture
  EXPECT_EQ(run.SurfaceColour(160, 360), 0xFFFF55u);
  EXPECT_EQ(run.SurfaceColour(1119, 719), 0xFFFF55u);
  EXPECT_EQ(run.SurfaceColour(1120, 0), 0u);
  altEnter();
  ASSERT_TRUE(WaitForSize(run, {800, 600}));
  EXPECT_EQ(SDL_GetWindowFlags(run.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  int x = 0, y = 0;
  SDL_GetWindowPosition(run.window(), &x, &y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 40);
  run.ShowChanges();
  EXPECT_EQ(run.SurfaceColour(0, 0), 0xFFFF55u);  // 800 x 600 is 4:3: no bars
  EXPECT_EQ(run.SurfaceColour(799, 599), 0xFFFF55u);
}

}  // namespace
}  // namespace keth
