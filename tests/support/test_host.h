// Test support: a host that types keys from a list and runs a virtual clock, and a
// fixture with a machine and a game on a temporary drive folder.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/game.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/sound_queue.h"

namespace keth::test {

// Keys: one key is handed to the key buffer per Idle step (so a key always arrives while
// the program waits, as a person types). When the list is used up and the program keeps
// waiting, KeysEnded is thrown after `patience` further idle steps.
class ScriptedHost : public Host {
 public:
  struct KeysEnded {};

  // Every character of `text` is one key press.
  void Type(const std::string& text) {
    for (char c : text) keys.push_back(std::string(1, c));
  }
  // One key text, such as std::string("\0H", 2) for the Up arrow.
  void Key(const std::string& key) { keys.push_back(key); }
  static std::string Extended(int scanCode) {
    return std::string(1, '\0') + static_cast<char>(scanCode);
  }

  // Keys typed while the program was busy, that have reached the host but not the key
  // buffer: ReadKey's DeliverArrivedKeys moves them there, as a host's idle step would.
  void TypeWhileBusy(const std::string& key) { arrived.push_back(key); }
  void DeliverArrivedKeys(Machine& machine) override { MoveArrivedKeys(machine); }

  void Idle(Machine& machine) override {
    ++idleCalls;
    Advance(0.002, machine);
    if (!arrived.empty()) {
      MoveArrivedKeys(machine);
      emptyIdles = 0;
    } else if (!keys.empty()) {
      machine.PushKey(keys.front());
      keys.pop_front();
      emptyIdles = 0;
    } else if (++emptyIdles > patience) {
      throw KeysEnded{};
    }
  }
  void Pause(Machine& machine) override { Advance(0.002, machine); }
  void StopSound(Machine& machine) override {
    machine.soundQueue().Clear();
    soundLeft = 0;
  }
  LocalTime Now() const override {
    LocalTime t{2026, 3, 7, 0, 0, 0, 0.0};
    const double whole = std::floor(clockSeconds);
    const long s = static_cast<long>(whole) % 86400;
    t.hour = static_cast<int>(s / 3600);
    t.minute = static_cast<int>(s / 60 % 60);
    t.second = static_cast<int>(s % 60);
    t.fraction = clockSeconds - whole;
    return t;
  }

  std::deque<std::string> keys;
  std::deque<std::string> arrived;                // see TypeWhileBusy
  std::vector<Sound> played;                      // sounds in the order they started playing
  double clockSeconds = 14 * 3600 + 5 * 60 + 33;  // 14:05:33 on 7 March 2026
  long idleCalls = 0;
  long patience = 5000;

 private:
  void Advance(double seconds, Machine& machine) {
    clockSeconds += seconds;
    while (seconds > 0) {
      if (soundLeft <= 0) {
        Sound next;
        if (!machine.soundQueue().TryPop(next)) break;
        played.push_back(next);
        soundLeft = next.seconds;
      }
      const double step = std::min(seconds, soundLeft);
      soundLeft -= step;
      seconds -= step;
    }
  }
  void MoveArrivedKeys(Machine& machine) {
    for (; !arrived.empty(); arrived.pop_front()) machine.PushKey(arrived.front());
  }
  long emptyIdles = 0;
  double soundLeft = 0;
};

inline std::filesystem::path MakeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "keth-test-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  return made != nullptr ? std::filesystem::path(made) : std::filesystem::path();
}

// A machine and a game on a fresh temporary drive folder, removed afterwards.
struct TestGame {
  explicit TestGame(const std::string& commandLine = "")
      : drive(MakeTempFolder()), machine(host, drive, commandLine), game(machine) {}
  ~TestGame() {
    std::error_code ec;
    std::filesystem::remove_all(drive, ec);
  }
  // Writes a file into the drive folder (host path relative to the drive root).
  void WriteFile(const std::string& relative, const std::string& bytes) const {
    const auto path = drive / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& relative) const {
    std::ifstream in(drive / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  ScriptedHost host;
  std::filesystem::path drive;
  Machine machine;
  Game game;
};

}  // namespace keth::test
