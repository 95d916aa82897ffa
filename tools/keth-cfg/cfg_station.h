// The station keth-cfg works on: the drive folder from --drive, KETH_DRIVE or the default,
// with the game's machine on it so that every record goes through the game's file code.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "machine/host.h"

namespace keth::cfg {

// The host of the station tools: they never wait for keys or play sounds; only the real
// clock is asked for.
class ToolHost : public Host {
 public:
  void Idle(Machine&) override {}
  void Pause(Machine&) override {}
  void StopSound(Machine& machine) override;
  LocalTime Now() const override;
};

// The drive's "KETH" folder in whatever case it exists, made when it does not. False and
// a message in `error` when it cannot be made.
bool MakeKethFolder(const std::filesystem::path& drive, std::string& error);

// The value of an environment variable; nothing when it is not set or empty.
std::optional<std::string> EnvironmentValue(const char* name);

// Takes "--drive FOLDER" or "--drive=FOLDER" off the front of the arguments; a message in
// `error` when the folder is missing.
std::optional<std::string> TakeDriveOption(std::vector<std::string>& args, std::string& error);

// The drive folder: `option` (from --drive), else `environment` (KETH_DRIVE), else the
// game's default folder. A folder given that does not exist yet or is empty is a new
// station: it is made and filled with the bundled artwork and sample configuration, as the
// game fills its default folder, and `filled` is set. Nothing and a message in `error`
// when the folder cannot be used or filled.
std::optional<std::filesystem::path> ChooseDrive(const std::optional<std::string>& option,
                                                 const std::optional<std::string>& environment,
                                                 std::string& error, bool* filled = nullptr);

// The whole program: options, drive, then the command. Returns the exit status: 0 done,
// 1 a file operation failed, 2 a bad command, value or drive.
int RunOnStation(std::vector<std::string> args, std::ostream& out, std::ostream& err);

}  // namespace keth::cfg
