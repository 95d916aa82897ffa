// Whether the video driver SDL settled on can show a window. Without a display SDL falls
// back to drivers that draw into memory only, and the game would wait unseen.
#pragma once

#include <optional>
#include <string>

namespace keth {

// The environment that decides what the window host may open on.
struct VideoSetting {
  std::string chosen;          // the driver SDL initialised ("x11", "wayland", "offscreen", ...)
  std::string requested;       // SDL_VIDEODRIVER, empty when unset
  std::string display;         // DISPLAY, empty when unset
  std::string waylandDisplay;  // WAYLAND_DISPLAY, empty when unset
};

// A driver that shows nothing ("offscreen", "dummy") is refused unless the user asked for
// a driver through SDL_VIDEODRIVER: the message says why there is no window and how to
// run without one. Nothing when the driver may be used.
std::optional<std::string> RefusedVideoDriver(const VideoSetting& setting);

}  // namespace keth
