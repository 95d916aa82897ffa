// Test support for the pointer: the real game on a virtual clock, driven by clicks, drags
// and turns of the wheel that PointerKeys turns into keys, and by typed keys, each done
// when the program has waited at the same screen for a few passes, as a person acts.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "e2e/e2e_support.h"
#include "flow/startup.h"
#include "flow/step.h"
#include "game/game.h"
#include "host/sdl/pointer_keys.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/platform_error.h"

namespace keth::test {

class PointerHost : public Host {
 public:
  struct KeysEnded {};

  void Type(const std::string& text) {
    for (char c : text) Key(std::string(1, c));
  }
  void Key(std::string key) {
    actions_.push_back({Action::Kind::Key, std::move(key), {}, {}, 1, 0});
  }
  void Click(PagePoint at, int clicks = 1) {
    actions_.push_back({Action::Kind::Gesture, "", at, at, clicks, 0});
  }
  void Drag(PagePoint from, PagePoint to) {
    actions_.push_back({Action::Kind::Gesture, "", from, to, 1, 0});
  }
  void Wheel(int notches) { actions_.push_back({Action::Kind::Wheel, "", {}, {}, 0, notches}); }
  bool Done() const { return actions_.empty() && !pointer_.Busy(); }

  void Idle(Machine& m) override {
    DropSounds(m);
    if (m.waitHintSerial() != serial_) {
      serial_ = m.waitHintSerial();
      still_ = 0;
    } else {
      ++still_;
    }
    if (TypeForPointer(m)) return;
    if (pointer_.Busy() || still_ < kStillPasses) return;
    if (actions_.empty()) {
      if (++emptyIdles_ > 3000) throw KeysEnded{};
      return;
    }
    emptyIdles_ = 0;
    const Action action = actions_.front();
    actions_.pop_front();
    waits.push_back(m.waitHint().wait);
    screens.push_back(m.page(0));
    if (action.kind == Action::Kind::Key) {
      pointer_.Drop();
      m.PushKey(action.key);
      return;
    }
    if (action.kind == Action::Kind::Wheel) {
      pointer_.Wheel(action.notches, m.waitHint());
    } else {
      pointer_.Press(action.pressed);
      pointer_.Release(action.released, action.clicks, serial_);
    }
    TypeForPointer(m);
  }
  // The program has acted on a key: its screen is no longer the one the last action saw.
  void KeyTaken(Machine&) override { still_ = 0; }
  void Pause(Machine& m) override { DropSounds(m); }
  void StopSound(Machine& machine) override { machine.soundQueue().Clear(); }
  // One moment, so that runs with the same actions by keys or by the pointer write the
  // same files.
  LocalTime Now() const override { return {2026, 3, 7, 14, 5, 33, 0.0}; }

  std::vector<std::string> pointerKeys;  // the keys the pointer typed, in order
  // For every action, what the program waited for and page 0 just before it was done.
  std::vector<WaitHint::Wait> waits;
  std::vector<Page> screens;

 private:
  // Passes at one note before the next action: the screen is shown and waits.
  static constexpr int kStillPasses = 3;

  struct Action {
    enum class Kind { Key, Gesture, Wheel };
    Kind kind = Kind::Key;
    std::string key;
    PagePoint pressed, released;
    int clicks = 1;
    int notches = 0;
  };

  // Sounds play at once: nothing here listens.
  static void DropSounds(Machine& m) {
    Sound sound;
    while (m.soundQueue().TryPop(sound)) {
    }
  }

  bool TypeForPointer(Machine& m) {
    const std::string key = pointer_.NextKey(m.waitHint(), m.waitHintSerial());
    if (key.empty()) return false;
    pointerKeys.push_back(key);
    m.PushKey(key);
    return true;
  }

  PointerKeys pointer_;
  std::deque<Action> actions_;
  std::uint64_t serial_ = 0;
  int still_ = 0;
  int emptyIdles_ = 0;
};

// The game with the test artwork on a fresh drive; a command line makes it a run by mail.
struct PointerRig {
  explicit PointerRig(const std::string& commandLine = "")
      : machine(host, box.drive(), commandLine), game(machine) {
    box.WriteArtwork(commandLine.empty() ? "" : "ART/");
  }
  // Runs the program from its start; true when it ended through EndProgram.
  bool Run() {
    try {
      RunSteps(game, {StartUp});
    } catch (const ProgramEnd&) {
      return true;
    } catch (const PointerHost::KeysEnded&) {
      return false;
    }
    return true;
  }

  e2e::Sandbox box;
  PointerHost host;
  Machine machine;
  Game game;
};

// The middle of a board square on the page, by its grid row and column.
inline PagePoint SquarePoint(int row, int column) {
  return {30 * column + 65, 29 * row + 30};
}

}  // namespace keth::test
