// Opening a station: its drive folder (filled with the bundled artwork when new), the
// game's machine on it, and keth-mail's own folders and settings file.
#include "store/mail_station.h"

#include "bundled_art.h"
#include "machine/platform_error.h"
#include "machine/texts.h"
#include "players/config_file.h"
#include "station/drive_choice.h"
#include "store/safe_files.h"

namespace keth::mail {

namespace fs = std::filesystem;

namespace {

// Turns a drive folder into a working station. PathsOf finds the KETH folder, derives the paths
// under MAIL and makes the folders; the Station constructor runs it first, then builds the machine
// on the drive and the game on the machine. Error texts and SettingsError coming from the helpers
// are passed on as StationError.
fs::path KethFolderOf(const fs::path& drive) {
  std::string error;
  const std::optional<fs::path> folder = KethFolder(drive, error);
  if (!folder) throw StationError(error);
  return *folder;
}

StationPaths PathsOf(const fs::path& drive) {
  StationPaths paths;
  paths.drive = drive;
  paths.mail = KethFolderOf(drive) / "MAIL";
  paths.settings = paths.mail / "settings.txt";
  paths.archive = paths.mail / "archive";
  paths.outbox = paths.mail / "outbox";
  paths.rejected = paths.mail / "rejected";
  paths.lock = paths.mail / "lock";
  paths.attic = paths.mail / "attic";
  // MAIL comes first because the other three lie inside it. The attic, lock and settings paths are
  // just named here, not made.
  for (const fs::path& folder : {paths.mail, paths.archive, paths.outbox, paths.rejected})
    MakePrivateFolder(folder);
  return paths;
}

}  // namespace

// Members are built in the order the class declares them: paths_, host_, machine_, game_. Each of
// the last two is handed the one before it, so moving them in the class would pass on objects not
// yet built.
Station::Station(const fs::path& drive)
    : paths_(PathsOf(drive)), machine_(host_, drive, ""), game_(machine_) {}

StationSettings Station::LoadSettings() const {
  const std::optional<std::string> text = ReadFileIfThere(paths_.settings);
  // A missing file means default settings, while one that does not parse throws.
  if (!text) return StationSettings{};
  try {
    return ParseSettings(*text);
  } catch (const SettingsError& error) {
    throw StationError("the settings file " + paths_.settings.string() + ", " + error.what());
  }
}

void Station::SaveSettings(const StationSettings& settings) const {
  WriteFileSafely(paths_.settings, SettingsText(settings));
}

std::string Station::LocalUser() {
  // Fills game_.config, which the next line then reads, so the order matters.
  ReadLocalUserName(game_);
  return TrimRight(game_.config.LocalUserName);
}

fs::path Station::KethFile(const std::string& name) const {
  return machine_.ResolvePath("\\KETH\\" + name, true);
}

fs::path ChooseStationDrive(const std::optional<std::string>& option, bool& made) {
  std::string error;
  const std::optional<fs::path> drive =
      ChooseDrive(option, KethDriveVariable(), BundledFiles(), error, &made);
  if (!drive) throw StationError(error);
  return *drive;
}

}  // namespace keth::mail
