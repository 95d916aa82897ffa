// Choosing the drive folder from --drive, KETH_DRIVE or the default, making and filling a
// new one, and finding or making its "KETH" folder.
#include "station/drive_choice.h"

#include <cstdlib>
#include <system_error>

#include "station/drive_lookup.h"

namespace keth {

namespace fs = std::filesystem;

std::optional<std::string> KethDriveVariable() {
  const char* value = std::getenv("KETH_DRIVE");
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
                                    std::span<const BundledFile> files, std::string& error,
                                    bool* filled) {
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
  // folder gets whatever bundled file it lacks on every run.
  const bool fresh = !fs::exists(folder, ec) || fs::is_empty(folder, ec);
  if (given && !fresh) return folder;
  if (!FillDefaultDrive(folder, files, &error)) {
    error = "cannot make the station " + folder.string() + from + ": " + error;
    return std::nullopt;
  }
  if (filled != nullptr) *filled = given.has_value();
  return folder;
}

std::optional<fs::path> KethFolder(const fs::path& drive, std::string& error) {
  std::error_code ec;
  if (const auto found = FindEntry(drive, "KETH"); found && fs::is_directory(*found, ec))
    return *found;
  // None, or only a file of that name in another case: the folder is made as the game
  // spells it, and the game's lookup then takes that exact name first.
  const fs::path folder = drive / "KETH";
  std::error_code ignored;
  if (fs::create_directory(folder, ec) || fs::is_directory(folder, ignored)) return folder;
  error = "cannot make the folder " + folder.string() + ": " + ec.message();
  return std::nullopt;
}

}  // namespace keth
