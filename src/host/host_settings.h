// The variables that set up a run (KETH_HOST, KETH_DRIVE, KETH_KEYS, KETH_SCREENSHOT,
// KETH_SOUNDLOG, KETH_CLOCK), read and checked before anything starts.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "machine/host.h"
#include "station/default_drive.h"

namespace keth {

enum class HostKind { Window, Headless };

struct HostSettings {
  HostKind kind = HostKind::Window;
  std::optional<std::filesystem::path> drive;       // KETH_DRIVE; else the default folder
  std::optional<std::filesystem::path> keys;        // KETH_KEYS
  std::optional<std::filesystem::path> screenshot;  // KETH_SCREENSHOT
  std::optional<std::filesystem::path> soundLog;    // KETH_SOUNDLOG
  std::optional<LocalTime> clock;                   // KETH_CLOCK: the headless start time
};

// A variable's value; nothing when it is not set.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;

// The process environment. An empty value counts as not set.
Environment ProcessEnvironment();

// Reads the settings; throws HostStartError naming the variable that is wrong.
HostSettings ReadHostSettings(const Environment& environment);

// The drive folder as every program chooses it (station/drive_choice.h): KETH_DRIVE, a
// folder that is missing or empty being made and filled with `files` first, or the
// default folder, which gets whatever of `files` it lacks. Returned as an absolute path.
// Throws HostStartError.
std::filesystem::path PrepareDrive(const HostSettings& settings,
                                   std::span<const BundledFile> files);

}  // namespace keth
