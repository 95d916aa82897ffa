// In-process support for the mail tests: a station on a temporary drive with its files and
// test artwork, and a scripted host that keeps the screen each key answered.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "exchange/exchange_records.h"
#include "flow/startup.h"
#include "flow/step.h"
#include "game/game.h"
#include "game/mail_state.h"
#include "machine/machine.h"
#include "machine/platform_error.h"
#include "machine/texts.h"
#include "players/config_records.h"
#include "support/test_host.h"

namespace keth::test {

// The scripted host that also keeps page 0 as it stood when the program took each key
// (by the key's number, 0 for the first key typed): the screen the user answered.
class ShotHost : public ScriptedHost {
 public:
  void Idle(Machine& machine) override {
    if (!keys.empty()) {
      const auto action = actions.find(pushed);
      if (action != actions.end()) {
        action->second();
        actions.erase(action);
      }
    }
    const std::size_t before = keys.size();
    ScriptedHost::Idle(machine);
    if (keys.size() < before) ++pushed;
  }
  void KeyTaken(Machine& machine) override { screens[taken++] = machine.page(0); }

  std::map<long, Page> screens;
  // Run once just before key n is typed, as another program would act while we wait.
  std::map<long, std::function<void()>> actions;
  long pushed = 0;
  long taken = 0;
};

inline IndexedImage ScreenImage(const Page& page) {
  return IndexedImage{kScreenWidth, kScreenHeight,
                      std::vector<std::uint8_t>(page.begin(), page.end())};
}

// A player record as the game writes it.
inline std::string PlayerRecordBytes(const std::string& name, char status = 'N') {
  std::string record = std::string("R") + status + name;
  record.resize(26, ' ');
  record.resize(80, ' ');
  return record;
}

inline std::string PlayerName(const std::string& name) {
  std::string padded = name;
  padded.resize(25, ' ');
  return padded;
}

// The inbound record: message kind, sender and text in their fields, the other bytes
// a pattern, so that a test sees which bytes were changed.
inline std::string InRecordBytes(const std::string& kind, const std::string& sender,
                                 const std::string& text) {
  std::string record(kInRecordLength, '\0');
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>('a' + i % 26);
  StoreField(record, kMessageKind, kind);
  StoreField(record, kSenderName, sender);
  StoreField(record, kInMessageText, text);
  return record;
}

struct Station {
  explicit Station(const std::string& commandLine = "C:\\ART\\")
      : drive(MakeTempFolder()), machine(host, drive, commandLine), game(machine) {
    std::filesystem::create_directories(drive / "KETH");
  }
  ~Station() {
    std::error_code ec;
    std::filesystem::remove_all(drive, ec);
  }
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  void WriteFile(const std::string& relative, const std::string& bytes) const {
    e2e::Sandbox::WriteBytes(drive / relative, bytes);
  }
  std::string ReadFile(const std::string& relative) const {
    return e2e::Sandbox::ReadBytes(drive / relative);
  }
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(drive / relative);
  }

  void WriteConfig(const std::vector<std::string>& records) const {
    std::string bytes;
    for (const std::string& r : records) bytes += r;
    WriteFile("KETH/KETH-CFG.DAT", bytes);
  }
  std::string Config() const { return ReadFile("KETH/KETH-CFG.DAT"); }
  void WriteInbound(const std::string& record) const { WriteFile("KETH/KETH-IN.DAT", record); }
  std::string Inbound() const { return ReadFile("KETH/KETH-IN.DAT"); }
  std::string Outbound() const { return ReadFile("KETH/KETH-OUT.DAT"); }

  // Board and bubble strips under the command line's folder, glyph sheet and portraits.
  void WriteArtwork() const {
    for (const auto& [name, picture] : {std::pair{"BOARD", e2e::TestBoardPicture()},
                                        std::pair{"BUBBLE", e2e::TestBubblePicture()}}) {
      for (int k = 1; k <= 4; ++k) {
        WriteFile(std::string("ART/") + name + ".00" + std::to_string(k),
                  e2e::ImageFileBytes(e2e::Strip(picture, k)));
      }
    }
    const std::vector<std::uint8_t> glyphs = MakeImageFile(e2e::TestGlyphSheet());
    WriteFile("KETH/CHARS.SET", std::string(glyphs.begin(), glyphs.end()));
    WriteFile("NPH.FCE", e2e::ImageFileBytes(e2e::TestPortraitNph()));
    WriteFile("NPY.FCE", e2e::ImageFileBytes(e2e::TestPortraitNpy()));
  }

  void Type(const std::string& text) { host.Type(text); }
  void Key(int scanCode) { host.Key(ScriptedHost::Extended(scanCode)); }
  void Enter() { host.Key("\r"); }
  void Esc() { host.Key("\x1b"); }

  // Page 0 as it stood when key `n` (from 0) arrived.
  IndexedImage ScreenAtKey(long n) const {
    const auto found = host.screens.find(n);
    return found == host.screens.end() ? e2e::BlankImage(kScreenWidth, kScreenHeight, 255)
                                       : ScreenImage(found->second);
  }
  IndexedImage Screen() const { return ScreenImage(machine.page(0)); }

  ShotHost host;
  std::filesystem::path drive;
  Machine machine;
  Game game;
};

// Runs the program from its start until it ends; false when the keys ran out first.
inline bool RunProgram(Station& s) {
  try {
    RunSteps(s.game, {StartUp});
  } catch (const ProgramEnd&) {
    return true;
  } catch (const ScriptedHost::KeysEnded&) {
    return false;
  }
  return true;
}

// Both text rows of the prompt box as one text: the first line, a blank, the second.
inline std::string PromptText(const IndexedImage& screen) {
  const std::string first = e2e::ScreenText(screen, 22, 3, 49);
  const std::string second = e2e::ScreenText(screen, 23, 3, 49);
  return TrimRight(second).empty() ? TrimRight(first) : TrimRight(first) + " " + TrimRight(second);
}

inline constexpr int kPgUp = 73, kPgDn = 81, kUp = 72, kDown = 80, kF1 = 59;

}  // namespace keth::test
