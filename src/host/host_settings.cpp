// Reading and checking the run's variables, and preparing the drive folder.
#include "host/host_settings.h"

#include <cstdlib>
#include <system_error>

#include "host/clock_time.h"
#include "host/program_host.h"
#include "station/drive_choice.h"

namespace keth {

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> PathVariable(const Environment& environment, const std::string& name) {
  const auto value = environment(name);
  if (!value) return std::nullopt;
  return fs::path(*value);
}

HostKind ReadKind(const Environment& environment) {
  const auto value = environment("KETH_HOST");
  if (!value || *value == "window") return HostKind::Window;
  if (*value == "headless") return HostKind::Headless;
  throw HostStartError("KETH_HOST is \"" + *value + "\"; it must be \"window\" or \"headless\"");
}

std::optional<LocalTime> ReadClock(const Environment& environment) {
  const auto value = environment("KETH_CLOCK");
  if (!value) return std::nullopt;
  const auto clock = ParseClock(*value);
  if (!clock) {
    throw HostStartError("KETH_CLOCK is \"" + *value +
                         "\"; it must be a date and time as \"YYYY-MM-DD HH:MM:SS\"");
  }
  return clock;
}

}  // namespace

Environment ProcessEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
  };
}

HostSettings ReadHostSettings(const Environment& environment) {
  HostSettings settings;
  settings.kind = ReadKind(environment);
  settings.drive = PathVariable(environment, "KETH_DRIVE");
  settings.keys = PathVariable(environment, "KETH_KEYS");
  settings.screenshot = PathVariable(environment, "KETH_SCREENSHOT");
  settings.soundLog = PathVariable(environment, "KETH_SOUNDLOG");
  settings.clock = ReadClock(environment);
  return settings;
}

fs::path PrepareDrive(const HostSettings& settings, std::span<const BundledFile> files) {
  std::optional<std::string> given;
  if (settings.drive) given = settings.drive->string();
  std::string error;
  const std::optional<fs::path> drive = ChooseDrive(std::nullopt, given, files, error);
  if (!drive) throw HostStartError(error);
  std::error_code ec;
  const fs::path absolute = fs::absolute(*drive, ec);
  if (ec) throw HostStartError("the drive folder " + drive->string() + ": " + ec.message());
  return absolute;
}

}  // namespace keth
