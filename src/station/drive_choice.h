// Which folder stands for the drive, for the game and every tool alike: --drive, else
// KETH_DRIVE, else the default folder; a new folder is made and filled before use.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "station/default_drive.h"

namespace keth {

// The value of KETH_DRIVE; nothing when it is not set or empty.
std::optional<std::string> KethDriveVariable();

// Takes "--drive FOLDER" or "--drive=FOLDER" off the front of the arguments; a message in
// `error` when the folder is missing.
std::optional<std::string> TakeDriveOption(std::vector<std::string>& args, std::string& error);

// The drive folder: `option` (from --drive), else `environment` (KETH_DRIVE), else
// DefaultDriveFolder(). A folder given that does not exist yet or is empty is a new
// station: it is made and filled with `files` (the bundled artwork and sample
// configuration), and `filled` is set. A folder given that holds anything is used as it
// is. The default folder gets whatever file of `files` it lacks on every run. Nothing and
// a message in `error` when the folder cannot be used, made or filled; the message names
// KETH_DRIVE when the folder came from there.
std::optional<std::filesystem::path> ChooseDrive(const std::optional<std::string>& option,
                                                 const std::optional<std::string>& environment,
                                                 std::span<const BundledFile> files,
                                                 std::string& error, bool* filled = nullptr);

// The drive's "KETH" folder as the game finds it (FindEntry: any case), made as "KETH"
// when no folder of that name is there. Nothing and a message in `error` when it cannot
// be made.
std::optional<std::filesystem::path> KethFolder(const std::filesystem::path& drive,
                                                std::string& error);

}  // namespace keth
