// The game's icon as the window hands it to the window manager and panels: one square
// image a size. The program passes them in (drawn at build time from the menu icon's art).
#pragma once

#include <cstdint>

namespace keth {

struct WindowIcon {
  int size;                   // size x size pixels
  const std::uint32_t* argb;  // 0xAARRGGBB, row after row
};

}  // namespace keth
