// What the window host asks of the X display itself, beside SDL: whether a window
// manager runs that takes windows to full screen, and the window's icons at all their
// sizes. Both go through the libX11 that SDL has loaded; the host does not link Xlib.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>

namespace keth {

// One square icon: size x size pixels, each 0xAARRGGBB, row after row.
struct IconImage {
  int size = 0;
  const std::uint32_t* argb = nullptr;
};

// True when the window is on an X display where no window manager takes windows to full
// screen: none runs (no window named by _NET_SUPPORTING_WM_CHECK exists), or the one that
// runs does not list _NET_WM_STATE_FULLSCREEN in _NET_SUPPORTED. SDL's full screen then
// leaves the window as it is, and the host has to cover the screen with it itself.
// False for any other video driver.
bool NeedsOwnFullScreen(SDL_Window* window);

// Gives an X11 window all the icons at once (_NET_WM_ICON), for the window manager and
// panels to pick the size they show. False when the window is not on X11.
bool SetX11Icons(SDL_Window* window, std::span<const IconImage> icons);

}  // namespace keth
