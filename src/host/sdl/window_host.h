// The window host: the screen in an SDL window at 4:3, the keyboard as a PC keyboard,
// the speaker through the audio device, and the waiting steps on a fixed 3 ms grid.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/key_feeder.h"
#include "host/program_host.h"
#include "host/sdl/audio_output.h"
#include "host/sound_log.h"
#include "presentation/machine.h"

namespace keth {

class WindowHost : public ProgramHost, private ScriptSink {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr auto kStep = std::chrono::microseconds(kPacingStepMicroseconds);  // grid
  static constexpr auto kStillScreen = std::chrono::milliseconds(500);  // then block longer
  static constexpr int kLongWaitMs = 100;
  static constexpr auto kPresentGap = std::chrono::milliseconds(10);  // unless a key came
  // Events are taken at most this often while the screen changes: every other step.
  static constexpr auto kPumpGap = std::chrono::milliseconds(5);

  // Keys of `script` are typed first, then the keyboard takes over. Opens the window;
  // throws HostStartError when there is no display.
  WindowHost(std::vector<ScriptItem> script, std::unique_ptr<SoundLog> log);
  ~WindowHost() override;

  void Attach(Machine& machine) override;
  void Finish(Machine& machine) override;
  void Idle(Machine& machine) override;
  void Pause(Machine& machine) override;
  void KeyTaken(Machine& machine) override;
  void StopSound(Machine& machine) override;
  LocalTime Now() const override;

  SDL_Window* window() const { return window_; }

 private:
  void PumpEvents(Machine& machine);
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void Deliver(const std::string& key);
  void PresentIfDue(const Machine& machine);
  void Present(const Machine& machine);
  bool PaintChanges(const Page& page, SDL_Surface* surface, bool full, SDL_Rect& changed);
  bool MayBlock(Machine& machine) const;
  void WaitStep(bool block);
  void ToggleFullscreen();
  void CloseWindow();

  void PushKey(const std::string& key) override;
  void TakeShot(const std::string& path) override;
  double ClockSeconds() const override;

  KeyFeeder feeder_;
  std::unique_ptr<SoundLog> log_;
  AudioOutput audio_;
  bool audioReady_ = false;
  bool sdlStarted_ = false;

  SDL_Window* window_ = nullptr;
  SDL_Surface* staging_ = nullptr;  // for windows whose pixels are not 32-bit
  Machine* machine_ = nullptr;

  std::uint64_t seenVersion_ = ~0ull;  // screen version as last looked at
  Page shown_{};                       // page 0 as last presented
  bool changed_ = true;                // page 0 differs from what is shown
  bool keySincePresent_ = false;
  bool forcePresent_ = true;  // the window was exposed, resized or switched: paint all
  Clock::time_point lastChange_{};
  Clock::time_point lastPresent_{};
  Clock::time_point lastCompare_{};
  Clock::time_point nextStep_{};
  Clock::time_point lastPump_{};
};

}  // namespace keth
