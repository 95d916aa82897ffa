// The station keth-mail works on: the game's drive folder, the game's machine on it (for
// the configuration and exchange files), and keth-mail's own folder "KETH/MAIL" with the
// settings file, the game archive, the outbox and the lock.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "game/game.h"
#include "machine/machine.h"
#include "machine/quiet_host.h"
#include "store/settings.h"

namespace keth::mail {

struct StationPaths {
  std::filesystem::path drive;     // the game's drive folder
  std::filesystem::path mail;      // KETH/MAIL
  std::filesystem::path settings;  // KETH/MAIL/settings.txt
  std::filesystem::path archive;   // KETH/MAIL/archive: a folder per game
  std::filesystem::path outbox;    // KETH/MAIL/outbox: replies not yet delivered
  std::filesystem::path rejected;  // KETH/MAIL/rejected: arrivals that are no sound message
  std::filesystem::path attic;     // KETH/MAIL/attic: games taken off the list, made on need
  std::filesystem::path lock;      // KETH/MAIL/lock
};

class Station {
 public:
  // Opens the station on `drive`, making its KETH and KETH/MAIL folders when missing.
  // Throws StationError.
  explicit Station(const std::filesystem::path& drive);

  const StationPaths& paths() const { return paths_; }
  Game& game() { return game_; }
  Machine& machine() { return machine_; }

  // The settings file; empty settings when there is none. Throws StationError (with the
  // file and line) for a file that cannot be read as settings.
  StationSettings LoadSettings() const;
  void SaveSettings(const StationSettings& settings) const;

  // The local user of the configuration file, trailing blanks removed.
  std::string LocalUser();

  // The host path of a file of the game's "\KETH\" folder ("KETH-IN.DAT").
  std::filesystem::path KethFile(const std::string& name) const;

 private:
  StationPaths paths_;
  QuietHost host_;
  Machine machine_;
  Game game_;
};

// The drive folder as every program chooses it (station/drive_choice.h): `option`
// (--drive), else KETH_DRIVE, else the game's default folder; a new station (a folder that does not
// exist yet or is empty) is made and filled with the game's bundled artwork first, and `made` is
// set. Throws StationError.
std::filesystem::path ChooseStationDrive(const std::optional<std::string>& option, bool& made);

}  // namespace keth::mail
