// The game's icon at the sizes a window hands its window manager and panels: the menu
// icon's own layouts, drawn at build time from its art.
#pragma once

#include <span>

#include "host/window_icon.h"

namespace keth {

// From the smallest size to the largest.
std::span<const WindowIcon> WindowIcons();

}  // namespace keth
