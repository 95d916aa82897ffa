// Reading and writing the station's settings file: sections "station", "transport NAME"
// and "player NAME", each followed by indented "key = value" lines.
#include "store/settings.h"

#include <sstream>
#include <utility>

namespace keth::mail {

namespace {

// The carriage return counts as blank so that files with CRLF line ends read the same. For " a b "
// the first kept position is 1 and the last 3, which gives 3 characters, "a b"; blanks inside
// stay.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Takes the lines in file order. `section` says where a value goes, and within a transport or
// player section it goes to the last entry of that list, so StartSection must append the entry
// before any value comes.
struct Parser {
  StationSettings settings;
  enum class Section { None, Station, Transport, Player } section = Section::None;
  int number = 0;

  [[noreturn]] void Fail(const std::string& why) const {
    throw SettingsError("line " + std::to_string(number) + ": " + why);
  }

  void StartSection(const std::string& line) {
    // Only the first space splits, so a name may hold spaces: "transport my box" names "my box".
    const std::size_t blank = line.find(' ');
    const std::string word = line.substr(0, blank);
    const std::string name = blank == std::string::npos ? "" : Trimmed(line.substr(blank));
    if (word == "station" && name.empty()) {
      section = Section::Station;
    } else if (word == "transport" && !name.empty()) {
      if (settings.FindTransport(name) != nullptr) Fail("the transport " + name + " comes twice");
      settings.transports.push_back(TransportSettings{name, "", {}});
      section = Section::Transport;
    } else if (word == "player" && !name.empty()) {
      if (settings.FindPlayer(name) != nullptr) Fail("the player " + name + " comes twice");
      settings.players.push_back(PlayerAddresses{name, {}});
      section = Section::Player;
    } else {
      Fail("\"" + line + "\" starts no section (station, transport NAME or player NAME)");
    }
  }

  void Value(const std::string& key, const std::string& value) {
    switch (section) {
      case Section::None:
        Fail("a value before the first section");
      case Section::Station:
        if (key != "artwork") Fail("the station has no setting \"" + key + "\"");
        settings.artwork = value;
        return;
      case Section::Transport: {
        TransportSettings& transport = settings.transports.back();
        // Tested before IsSettingKey, which refuses "kind" because it has a field of its own. A
        // key given twice keeps its later value.
        if (key == "kind") {
          transport.kind = value;
        } else if (!IsSettingKey(key)) {
          Fail("\"" + key + "\" is no key a transport may have (a password never goes here)");
        } else {
          transport.values[key] = value;
        }
        return;
      }
      case Section::Player:
        // The key is a transport's name and is not looked up, so a player may come before the
        // transports in the file.
        settings.players.back().addresses[key] = value;
        return;
    }
  }

  void Line(const std::string& raw) {
    ++number;
    const std::string line = Trimmed(raw);
    if (line.empty() || line[0] == '#') return;
    // The indent tells a value from a section, so the raw line is tested, not the trimmed one. It
    // has a first character here, since an empty line has already returned.
    if (raw[0] != ' ' && raw[0] != '\t') return StartSection(line);
    // The first "=" splits, so a value may contain more: "artwork = run --x=1" gives the value
    // "run --x=1".
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) Fail("\"" + line + "\" is no \"key = value\" line");
    const std::string key = Trimmed(line.substr(0, equals));
    if (key.empty()) Fail("\"" + line + "\" has no key");
    Value(key, Trimmed(line.substr(equals + 1)));
  }

  // Can run only after the last line, as "kind" may stand anywhere in its section; the message
  // therefore names the transport, not a line.
  void Finish() const {
    for (const TransportSettings& transport : settings.transports) {
      if (transport.kind.empty())
        throw SettingsError("the transport " + transport.name + " has no kind");
    }
  }
};

}  // namespace

// The pointer leads into the vector, so adding or removing transports may leave it dangling.
const TransportSettings* StationSettings::FindTransport(const std::string& name) const {
  for (const TransportSettings& transport : transports) {
    if (transport.name == name) return &transport;
  }
  return nullptr;
}

TransportSettings* StationSettings::FindTransport(const std::string& name) {
  // as_const picks the const overload; without it this function would call itself without end. The
  // cast back is sound because this object is not const.
  return const_cast<TransportSettings*>(std::as_const(*this).FindTransport(name));
}

PlayerAddresses* StationSettings::FindPlayer(const std::string& player) {
  for (PlayerAddresses& entry : players) {
    if (entry.player == player) return &entry;
  }
  return nullptr;
}

std::string StationSettings::AddressOf(const std::string& player,
                                       const std::string& transport) const {
  for (const PlayerAddresses& entry : players) {
    if (entry.player != player) continue;
    const auto found = entry.addresses.find(transport);
    return found == entry.addresses.end() ? std::string() : found->second;
  }
  return "";
}

bool IsSettingKey(const std::string& key) {
  if (key.empty() || key == "password" || key == "kind") return false;
  for (char c : key) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

StationSettings ParseSettings(const std::string& text) {
  Parser parser;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) parser.Line(line);
  parser.Finish();
  return parser.settings;
}

// Writes the form ParseSettings reads, with the indent that marks a value. The text is built from
// the settings alone, so comments and key order of an earlier file are not carried over; keys come
// out in the map's sorted order.
std::string SettingsText(const StationSettings& settings) {
  std::ostringstream out;
  out << "# keth-mail settings of this station: the transports its games travel by and the\n"
         "# address book. Change them with keth-mail (see keth-mail --help).\n";
  if (!settings.artwork.empty()) out << "\nstation\n  artwork = " << settings.artwork << "\n";
  for (const TransportSettings& transport : settings.transports) {
    out << "\ntransport " << transport.name << "\n  kind = " << transport.kind << "\n";
    for (const auto& [key, value] : transport.values) out << "  " << key << " = " << value << "\n";
  }
  for (const PlayerAddresses& entry : settings.players) {
    // A player without addresses is left out and so is absent when the text is read again.
    if (entry.addresses.empty()) continue;
    out << "\nplayer " << entry.player << "\n";
    for (const auto& [transport, address] : entry.addresses)
      out << "  " << transport << " = " << address << "\n";
  }
  return out.str();
}

}  // namespace keth::mail
