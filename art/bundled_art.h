// The artwork bundled with the game: every file of the sample drive, with the path it
// takes inside the drive folder ("BOARD.001", "KETH/CHARS.SET", ...). Generated at build
// time from the pictures in art/.
#pragma once

#include <span>

#include "station/default_drive.h"

namespace keth {

std::span<const BundledFile> BundledFiles();

}  // namespace keth
