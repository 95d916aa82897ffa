// The default drive folder. No artwork is bundled yet: the folder is only created.
#include "host/default_drive.h"

#include <cstdlib>
#include <system_error>

namespace keth {

std::filesystem::path DefaultDriveFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
    return std::filesystem::path(data) / "keth" / "drive";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : ".") / ".local" / "share" / "keth" / "drive";
}

bool FillDefaultDrive(const std::filesystem::path& folder, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec && error != nullptr) *error = ec.message();
  return !ec;
}

}  // namespace keth
