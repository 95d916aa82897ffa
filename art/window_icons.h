// The game's icon at the sizes a window hands its window manager and panels: the menu
// icon's own layouts, drawn at build time from its art.
#pragma once

#include <cstdint>
#include <span>

namespace keth {

struct WindowIcon {
  int size;                   // size x size pixels
  const std::uint32_t* argb;  // 0xAARRGGBB, row after row
};

// From the smallest size to the largest.
std::span<const WindowIcon> WindowIcons();

}  // namespace keth
