// Test support: a person at the game's window on a virtual display. xdotool moves the
// pointer, clicks, drags, turns the wheel, types and resizes the window; the page is
// read back from what the window shows, to wait for the screen a person waits for.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "host/sdl/page_painter.h"
#include "host/sdl/window_geometry.h"
#include "png/png_io.h"
#include "xvfb_support.h"

namespace keth::test {

// xdotool on one display and window, every command run to its end. Window coordinates.
class Xdotool {
 public:
  Xdotool(std::string display, Window window)
      : display_(std::move(display)), window_(std::to_string(window)) {}
  static bool Installed() { return OnPath("xdotool"); }

  bool Click(PagePoint at, const PixelRect& picture, int clicks = 1) const {
    const auto [x, y] = InWindow(at, picture);
    return Run({"mousemove", "--window", window_, x, y, "click", "--repeat", std::to_string(clicks),
                "--delay", "60", "1"});
  }
  // The button pressed at one point, the pointer moved in steps, released at another.
  bool Drag(PagePoint from, PagePoint to, const PixelRect& picture) const {
    const auto [x1, y1] = InWindow(from, picture);
    const auto [x2, y2] = InWindow(to, picture);
    const auto [xm, ym] = InWindow({(from.x + to.x) / 2, (from.y + to.y) / 2}, picture);
    return Run({"mousemove", "--window", window_, x1, y1, "mousedown", "1", "mousemove", "--window",
                window_, xm, ym, "mousemove", "--window", window_, x2, y2, "mouseup", "1"});
  }
  // A click at window pixel (x, y), as on the black bars beside the picture.
  bool ClickAtWindowPixel(int x, int y) const {
    return Run(
        {"mousemove", "--window", window_, std::to_string(x), std::to_string(y), "click", "1"});
  }
  // Notches of the wheel at a page point: positive up (away from the user).
  bool Wheel(PagePoint at, const PixelRect& picture, int notches) const {
    const auto [x, y] = InWindow(at, picture);
    return Run({"mousemove", "--window", window_, x, y, "click", "--repeat",
                std::to_string(notches < 0 ? -notches : notches), "--delay", "30",
                notches < 0 ? "5" : "4"});
  }
  bool Key(const std::string& keys) const {
    return Run({"windowfocus", window_, "key", "--delay", "40", keys});
  }
  bool Resize(int width, int height) const {
    return Run({"windowsize", window_, std::to_string(width), std::to_string(height)});
  }

  bool Run(std::vector<std::string> args) const {
    args.insert(args.begin(), "xdotool");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("DISPLAY", display_.c_str(), 1);
      execvp("xdotool", argv.data());
      _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
  }

 private:
  // The window pixel in the middle of a page pixel's share of the picture.
  static std::pair<std::string, std::string> InWindow(PagePoint at, const PixelRect& picture) {
    const int x = picture.x + static_cast<int>((2L * at.x + 1) * picture.w / (2 * kScreenWidth));
    const int y = picture.y + static_cast<int>((2L * at.y + 1) * picture.h / (2 * kScreenHeight));
    return {std::to_string(x), std::to_string(y)};
  }

  std::string display_;
  std::string window_;
};

// The page as the window shows it: for every page pixel a window pixel painted wholly in
// its colour, mapped back to the palette. Nothing when the window cannot be read, or at
// a size where some page pixel has no window pixel wholly its own (below 1.5 times).
inline std::optional<IndexedImage> PageInWindow(const XClient& x, Display* display, Window window) {
  const XClient::Place place = x.PlaceOf(display, window);
  const PixelRect picture = PictureRect(place.w, place.h);
  if (picture.w <= 0 || picture.x < 0 || picture.y < 0) return std::nullopt;
  const std::vector<std::uint32_t> shown = x.Colours(display, window, 0, 0, place.w, place.h);
  if (shown.size() != static_cast<std::size_t>(place.w) * place.h) return std::nullopt;
  const auto own = [](int sources, int outputs) {
    std::vector<int> pick(static_cast<std::size_t>(sources), -1);
    const std::vector<Tap> taps = AxisTaps(sources, outputs);
    for (int i = outputs - 1; i >= 0; --i) {
      if (taps[i].weight == 0) pick[taps[i].source] = i;
    }
    return pick;
  };
  const std::vector<int> columns = own(kScreenWidth, picture.w),
                         rows = own(kScreenHeight, picture.h);
  IndexedImage page = e2e::BlankImage(kScreenWidth, kScreenHeight);
  for (int py = 0; py < kScreenHeight; ++py) {
    for (int px = 0; px < kScreenWidth; ++px) {
      if (columns[px] < 0 || rows[py] < 0) return std::nullopt;
      const std::uint32_t rgb =
          shown[static_cast<std::size_t>(picture.y + rows[py]) * place.w + picture.x + columns[px]];
      const auto colour = std::find(std::begin(kEgaPalette), std::end(kEgaPalette), rgb);
      if (colour == std::end(kEgaPalette)) return std::nullopt;
      e2e::SetPixel(page, px, py, static_cast<std::uint8_t>(colour - std::begin(kEgaPalette)));
    }
  }
  return page;
}

// Waits up to `seconds` for `done` to hold, looking every 20 ms.
inline bool WaitUntil(const std::function<bool()>& done, int seconds = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace keth::test
