// The default drive folder used when KETH_DRIVE is not set, filled on first run from the
// artwork bundled with the game.
#pragma once

#include <filesystem>
#include <string>

namespace keth {

// $XDG_DATA_HOME/keth/drive, or ~/.local/share/keth/drive.
std::filesystem::path DefaultDriveFolder();

// Creates the folder when needed and writes every bundled file that is not there yet;
// an existing file is never overwritten. Returns false with a message on failure.
bool FillDefaultDrive(const std::filesystem::path& folder, std::string* error);

}  // namespace keth
