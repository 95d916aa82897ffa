// The default drive folder used when KETH_DRIVE is not set, filled on first run from the
// artwork bundled with the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace keth {

// One file of the artwork bundled with the game, with the path it takes inside the drive
// folder ("BOARD.001", "KETH/CHARS.SET", ...).
struct BundledFile {
  const char* path;  // inside the drive folder, '/' between components
  const std::uint8_t* data;
  std::size_t size;
};

// $XDG_DATA_HOME/keth/drive, or ~/.local/share/keth/drive.
std::filesystem::path DefaultDriveFolder();

// Creates the folder when needed and writes every one of `files` that is not there yet,
// each found by the drive's case-insensitive lookup (station/drive_lookup.h), so that a
// file or folder present in another case is used, never doubled; an existing file (or a
// symbolic link of that name) is never overwritten. Returns false with a message on
// failure.
bool FillDefaultDrive(const std::filesystem::path& folder, std::span<const BundledFile> files,
                      std::string* error);

}  // namespace keth
