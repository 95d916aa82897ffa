// Starting the program: the host the environment asks for, the machine and the game on
// it, and the exit status that says how the run ended.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/host_settings.h"
#include "host/key_script.h"
#include "host/program_host.h"
#include "host/window_icon.h"

namespace keth {

// Exit statuses.
inline constexpr int kStatusEnded = 0;          // EndProgram, whichever way
inline constexpr int kStatusPlatformError = 1;  // a platform failure stopped the program
inline constexpr int kStatusHostError = 2;      // the host could not start
inline constexpr int kStatusScriptEnded = 3;    // headless: the key script was used up

// The program's arguments joined by single blanks.
std::string JoinArguments(int argc, const char* const* argv);

// The items of the key script file; throws HostStartError when it cannot be read or
// holds a fault (with its line and column).
std::vector<ScriptItem> LoadKeyScript(const std::filesystem::path& path);

// The host the settings ask for. Throws HostStartError.
std::unique_ptr<ProgramHost> MakeHost(const HostSettings& settings,
                                      std::span<const WindowIcon> icons = {});

// Runs the whole program with this command line and returns the exit status; `files`
// (the bundled artwork) fill a new drive folder, and a window shows `icons`. A
// `computerLevel` of 1..6 plays a game against the computer at that level.
int RunProgram(const std::string& commandLine, std::span<const BundledFile> files,
               std::span<const WindowIcon> icons = {}, int computerLevel = 0);

}  // namespace keth
