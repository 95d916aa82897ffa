// The station keth-cfg works on: the drive folder chosen, filled when new, its "KETH"
// folder made, and a command run on the game's machine there, with failures reported.
#include "cfg_station.h"

#include "about/program_info.h"
#include "bundled_art.h"
#include "cfg_commands.h"
#include "game/game.h"
#include "machine/machine.h"
#include "machine/platform_error.h"
#include "machine/quiet_host.h"
#include "machine/texts.h"
#include "station/drive_choice.h"

namespace keth::cfg {

namespace fs = std::filesystem;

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
  if (error.empty())
    drive = ChooseDrive(option, KethDriveVariable(), BundledFiles(), error, &filled);
  if (!drive || !KethFolder(*drive, error)) {
    err << "keth-cfg: " << error << "\n";
    return 2;
  }
  if (filled) {
    err << "keth-cfg: new station " << drive->string()
        << ": filled with the bundled artwork and sample configuration\n";
  }
  QuietHost host;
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
