// The window among other X clients (Xvfb, and a window manager each test starts itself):
// the game's icon at all its sizes on the window, and full screen and back under window
// managers that put frames round windows, with the window back at the very place it had.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "desktop_art.h"
#include "window_fixture.h"
#include "window_person.h"

// Last: Xlib's macros (None, Bool, Status) must not reach the headers above.
#include <SDL_syswm.h>
#include <X11/Xatom.h>

namespace keth {
namespace {

using test::WindowHostRun;
using test::XClient;
using test::XvfbServer;

Window XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11
             ? info.info.x11.window
             : 0;
}

// The icons of a _NET_WM_ICON property: size and pixels (0xAARRGGBB) of each.
struct Icon {
  int size = 0;
  std::vector<std::uint32_t> argb;
};

std::vector<Icon> IconsOf(const std::vector<unsigned long>& items) {
  std::vector<Icon> icons;
  for (std::size_t at = 0; at + 2 <= items.size();) {
    const auto w = static_cast<int>(items[at]), h = static_cast<int>(items[at + 1]);
    const std::size_t n = static_cast<std::size_t>(w) * h;
    if (w != h || w <= 0 || at + 2 + n > items.size()) return {};  // a broken property
    Icon icon{w, {}};
    for (std::size_t i = 0; i < n; ++i) icon.argb.push_back(items[at + 2 + i] & 0xFFFFFFFFu);
    icons.push_back(std::move(icon));
    at += 2 + n;
  }
  return icons;
}

// The menu icon's own drawing at a size, as 0xAARRGGBB.
std::vector<std::uint32_t> MenuIcon(int size) {
  const RgbaImage image = desktop::DrawIcon(size);
  std::vector<std::uint32_t> argb;
  for (std::size_t p = 0; p + 3 < image.rgba.size(); p += 4) {
    argb.push_back(std::uint32_t{image.rgba[p + 3]} << 24 | std::uint32_t{image.rgba[p]} << 16 |
                   std::uint32_t{image.rgba[p + 1]} << 8 | image.rgba[p + 2]);
  }
  return argb;
}

TEST(WindowIcon, TheWindowCarriesTheGamesIconAtEverySize) {
  XClient x;
  if (!x.Load()) GTEST_SKIP() << "no Xlib to act as another client";
  XvfbServer server;
  server.Start();
  KETH_REQUIRE_XVFB(server);
  WindowHostRun run(server.display());
  run.Start();
  Display* display = x.OpenDisplay(server.display().c_str());
  ASSERT_NE(display, nullptr);
  const std::vector<Icon> icons =
      IconsOf(x.Property32(display, XWindowOf(run.window()), "_NET_WM_ICON", XA_CARDINAL));
  x.CloseDisplay(display);
  std::vector<int> sizes;
  for (const Icon& icon : icons) {
    sizes.push_back(icon.size);
    EXPECT_EQ(icon.argb, MenuIcon(icon.size)) << icon.size;
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64, 128}));
}

struct ManagerCase {
  const char* name;
  std::vector<std::string> command;
};

class ManagedFullScreen : public ::testing::TestWithParam<ManagerCase> {};

// Passes until the X server has the window at this place, at most a few seconds.
bool WaitForPlace(WindowHostRun& run, const XClient& x, Display* display, Window window,
                  const XClient::Place& place) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    run.KeysOverChangingScreen(3);
    if (x.PlaceOf(display, window) == place) return true;
  }
  return false;
}

// Passes until the window has kept one place for half a second (the window manager has
// framed and placed it), at most a few seconds; the place.
XClient::Place SettledPlace(WindowHostRun& run, const XClient& x, Display* display, Window window) {
  XClient::Place place = x.PlaceOf(display, window);
  auto since = std::chrono::steady_clock::now();
  const auto start = since;
  while (std::chrono::steady_clock::now() - since < std::chrono::milliseconds(500) &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    run.KeysOverChangingScreen(3);
    const XClient::Place now = x.PlaceOf(display, window);
    if (!(now == place)) {
      place = now;
      since = std::chrono::steady_clock::now();
    }
  }
  return place;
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

// The window manager takes the window to full screen and back; its frame comes back with
// it, and the window stands where it stood, however many times it goes.
TEST_P(ManagedFullScreen, RoundTripsLeaveTheWindowWhereItWas) {
  XClient x;
  if (!x.Load()) GTEST_SKIP() << "no Xlib to act as another client";
  test::WindowManagerProcess manager(GetParam().command);
  if (!manager.Installed()) GTEST_SKIP() << "no " << GetParam().name << " to start";
  XvfbServer server("1280x720x24");
  server.Start();
  KETH_REQUIRE_XVFB(server);
  Display* display = x.OpenDisplay(server.display().c_str());
  ASSERT_NE(display, nullptr);
  ASSERT_TRUE(manager.Start(server.display()));
  const bool managing = test::WaitUntil([&] {
    return !x.Property32(display, x.RootOf(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW)
                .empty() &&
           x.ShowsNewWindows(display, 1);
  });
  ASSERT_TRUE(managing) << GetParam().name << " is installed but does not start";
  WindowHostRun run(server.display());
  run.Start();
  const Window window = XWindowOf(run.window());
  const XClient::Place before = SettledPlace(run, x, display, window);
  const auto frame = x.Property32(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  ASSERT_EQ(frame.size(), 4u) << "the window manager reports the frame";
  EXPECT_GT(frame[2], 0u) << "a title bar";
  for (int trip = 1; trip <= 3; ++trip) {
    PushAltEnter(run);
    ASSERT_TRUE(WaitForPlace(run, x, display, window, {0, 0, 1280, 720})) << trip;
    PushAltEnter(run);
    EXPECT_EQ(SettledPlace(run, x, display, window), before) << "after round trip " << trip;
    EXPECT_EQ(x.Property32(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL), frame) << trip;
  }
  x.CloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(Managers, ManagedFullScreen,
                         ::testing::Values(ManagerCase{"openbox", {"openbox"}},
                                           ManagerCase{
                                               "xfwm4",
                                               {"dbus-run-session", "--", "xfwm4",
                                                "--compositor=off", "--sm-client-disable"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keth
