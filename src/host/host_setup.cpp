// The run from start to exit status: settings, drive folder, host, machine and game;
// the end of the run reported on standard error and pictured in KETH_SCREENSHOT.
#include "host/host_setup.h"

#include <fstream>
#include <iostream>
#include <iterator>

#include "flow/startup.h"
#include "flow/step.h"
#include "game/game.h"
#include "host/clock_time.h"
#include "host/headless/headless_host.h"
#include "host/screenshot.h"
#include "host/sdl/window_host.h"
#include "machine/machine.h"
#include "machine/platform_error.h"

namespace keth {

namespace {

struct Outcome {
  int status = kStatusEnded;
  std::string message;  // for standard error; empty when none
};

Outcome RunGame(Game& game) {
  try {
    RunSteps(game, {StartUp});
    return {};
  } catch (const ProgramEnd&) {
    return {};
  } catch (const PlatformError& e) {
    return {kStatusPlatformError, DescribePlatformError(e)};
  } catch (const KeyScriptEnded&) {
    return {kStatusScriptEnded, "key script ended"};
  } catch (const std::exception& e) {
    return {kStatusPlatformError, std::string("internal error: ") + e.what()};
  }
}

// Ends the host before the machine it plays from goes away, however the run ends.
struct FinishOnExit {
  ProgramHost& host;
  Machine& machine;
  ~FinishOnExit() { host.Finish(machine); }
};

Outcome RunOnHost(ProgramHost& host, const HostSettings& settings,
                  const std::filesystem::path& drive, const std::string& commandLine,
                  int computerLevel) {
  Machine machine(host, drive, commandLine);
  Outcome outcome;
  {
    FinishOnExit finish{host, machine};
    Game game(machine);
    game.flow.ComputerLevel = computerLevel;
    host.Attach(machine);
    outcome = RunGame(game);
  }
  std::string error;
  if (settings.screenshot && !WriteScreenshot(*settings.screenshot, machine, &error)) {
    std::cerr << "keth: " << error << "\n";
  }
  return outcome;
}

std::unique_ptr<SoundLog> OpenSoundLog(const HostSettings& settings) {
  auto log = std::make_unique<SoundLog>();
  std::string error;
  if (settings.soundLog && !log->Open(*settings.soundLog, &error)) {
    throw HostStartError("KETH_SOUNDLOG: " + error);
  }
  return log;
}

}  // namespace

std::string JoinArguments(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

std::vector<ScriptItem> LoadKeyScript(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw HostStartError("KETH_KEYS: cannot read the key script " + path.string());
  const std::string text(std::istreambuf_iterator<char>(in), {});
  KeyScript script = ParseKeyScript(text);
  if (script.error) {
    throw HostStartError("key script " + path.string() + ", " + DescribeScriptError(*script.error));
  }
  return std::move(script.items);
}

std::unique_ptr<ProgramHost> MakeHost(const HostSettings& settings,
                                      std::span<const WindowIcon> icons) {
  std::vector<ScriptItem> script;
  if (settings.keys) script = LoadKeyScript(*settings.keys);
  std::unique_ptr<SoundLog> log = OpenSoundLog(settings);
  if (settings.kind == HostKind::Headless) {
    const LocalTime start = settings.clock ? *settings.clock : RealLocalTime();
    return std::make_unique<HeadlessHost>(std::move(script), start, std::move(log));
  }
  return std::make_unique<WindowHost>(std::move(script), std::move(log), icons);
}

int RunProgram(const std::string& commandLine, std::span<const BundledFile> files,
               std::span<const WindowIcon> icons, int computerLevel) {
  HostSettings settings;
  std::filesystem::path drive;
  std::unique_ptr<ProgramHost> host;
  try {
    settings = ReadHostSettings(ProcessEnvironment());
    drive = PrepareDrive(settings, files);
    host = MakeHost(settings, icons);
  } catch (const HostStartError& e) {
    std::cerr << "keth: " << e.what() << "\n";
    return kStatusHostError;
  }
  const Outcome outcome = RunOnHost(*host, settings, drive, commandLine, computerLevel);
  if (!outcome.message.empty()) std::cerr << "keth: " << outcome.message << "\n";
  return outcome.status;
}

}  // namespace keth
