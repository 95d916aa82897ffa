// The station's keth-mail settings: its transports with their kinds and keys, the address
// book (each player's address on each transport) and the artwork prefix, kept in a plain
// text file a person can read and mend.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace keth::mail {

// A settings file that cannot be read as such; the message names the line.
struct SettingsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The settings of one named transport as the station's settings file holds them: its
// name, its kind ("folder", "mail") and the kind's own keys and values.
struct TransportSettings {
  std::string name;
  std::string kind;
  std::map<std::string, std::string> values;
};

struct PlayerAddresses {
  std::string player;
  std::map<std::string, std::string> addresses;  // transport name -> address
};

struct StationSettings {
  std::string artwork;  // the game's command line; "" to find the strips on the drive
  std::vector<TransportSettings> transports;
  std::vector<PlayerAddresses> players;

  const TransportSettings* FindTransport(const std::string& name) const;
  TransportSettings* FindTransport(const std::string& name);
  // The player's address on the transport; "" when the book has none.
  std::string AddressOf(const std::string& player, const std::string& transport) const;
  PlayerAddresses* FindPlayer(const std::string& player);
};

// Reads the text of the settings file; throws SettingsError naming the line at fault.
StationSettings ParseSettings(const std::string& text);

// The text of the settings file.
std::string SettingsText(const StationSettings& settings);

// A key a transport may carry: small letters, digits and "-", not a password.
bool IsSettingKey(const std::string& key);

}  // namespace keth::mail
