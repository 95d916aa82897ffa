// The artwork bundled with the game: every file of the sample drive, with the path it
// takes inside the drive folder ("BOARD.001", "KETH/CHARS.SET", ...). Generated at build
// time from the pictures in art/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace keth {

struct BundledFile {
  const char* path;  // inside the drive folder, '/' between components
  const std::uint8_t* data;
  std::size_t size;
};

std::span<const BundledFile> BundledFiles();

}  // namespace keth
