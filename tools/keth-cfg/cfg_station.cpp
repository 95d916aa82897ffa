// The station keth-cfg works on: choosing the drive folder, filling a new one, making its
// "KETH" folder, and running a command on the game's machine there, with failures reported.
#include "cfg_station.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "about/program_info.h"
#include "cfg_commands.h"
#include "game/game.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/platform_error.h"
#include "machine/texts.h"
#include "station/default_drive.h"

namespace keth::cfg {

namespace fs = std::filesystem;

void ToolHost::StopSound(Machine& machine) {
  machine.soundQueue().Clear();
}

LocalTime ToolHost::Now() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return LocalTime{local.tm_year + 1900,
                   local.tm_mon + 1,
                   local.tm_mday,
                   local.tm_hour,
                   local.tm_min,
                   local.tm_sec,
                   0.0};
}

bool MakeKethFolder(const fs::path& drive, std::string& error) {
  std::error_code ec;
  for (fs::directory_iterator it(drive, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = Capitals(it->path().filename().string());
    if (name == "KETH" && it->is_directory()) return true;
  }
  if (fs::create_directory(drive / "KETH", ec) || fs::is_directory(drive / "KETH")) return true;
  error = "cannot make the folder " + (drive / "KETH").string() + ": " + ec.message();
  return false;
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::optional<std::string> TakeDriveOption(std::vector<std::string>& args, std::string& error) {
  if (args.empty()) return std::nullopt;
  if (args[0].rfind("--drive=", 0) == 0) {
    std::string folder = args[0].substr(8);
    args.erase(args.begin());
    return folder;
  }
  if (args[0] != "--drive") return std::nullopt;
  if (args.size() < 2) {
    error = "--drive needs a folder";
    return std::nullopt;
  }
  std::string folder = args[1];
  args.erase(args.begin(), args.begin() + 2);
  return folder;
}

std::optional<fs::path> ChooseDrive(const std::optional<std::string>& option,
                                    const std::optional<std::string>& environment,
                                    std::string& error, bool* filled) {
  const std::optional<std::string> given = option ? option : environment;
  if (filled != nullptr) *filled = false;
  const std::string from = given && !option ? " (KETH_DRIVE)" : "";
  if (given && given->empty()) {
    error = "the name of the drive folder is empty" + from;
    return std::nullopt;
  }
  const fs::path folder = given ? fs::path(*given) : DefaultDriveFolder();
  std::error_code ec;
  if (given && fs::exists(folder, ec) && !fs::is_directory(folder, ec)) {
    error = "the drive folder " + *given + " is not a folder" + from;
    return std::nullopt;
  }
  // A station of its own (a folder with anything in it) is used as it is; the default
  // folder gets whatever bundled file it lacks on every run, as the game does.
  const bool fresh = !fs::exists(folder, ec) || fs::is_empty(folder, ec);
  if (given && !fresh) return folder;
  if (!FillDefaultDrive(folder, &error)) {
    error = "cannot make the station " + folder.string() + from + ": " + error;
    return std::nullopt;
  }
  if (filled != nullptr) *filled = given.has_value();
  return folder;
}

int RunOnStation(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    out << UsageText();
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << VersionText("keth-cfg") << "\n";
    return 0;
  }
  std::string error;
  const std::optional<std::string> option = TakeDriveOption(args, error);
  std::optional<fs::path> drive;
  bool filled = false;
  if (error.empty()) drive = ChooseDrive(option, EnvironmentValue("KETH_DRIVE"), error, &filled);
  if (!drive || !MakeKethFolder(*drive, error)) {
    err << "keth-cfg: " << error << "\n";
    return 2;
  }
  if (filled) {
    err << "keth-cfg: new station " << drive->string()
        << ": filled with the bundled artwork and sample configuration\n";
  }
  ToolHost host;
  Machine machine(host, *drive, "");
  Game game(machine);
  try {
    return RunCfgCommand(game, args, out, err);
  } catch (const PlatformError& failure) {
    err << "keth-cfg: " << DescribePlatformError(failure) << "\n";
    return 1;
  }
}

}  // namespace keth::cfg
