// The window host: the screen in an SDL window at 4:3, the keyboard as a PC keyboard,
// the mouse and touches as the keys they stand for, the speaker through the audio
// device. Waiting passes keep a 3 ms grid on average but wake the processor 40 times a
// second, and about once a second at a still screen.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "host/key_feeder.h"
#include "host/program_host.h"
#include "host/sdl/audio_output.h"
#include "host/sdl/display_watch.h"
#include "host/sdl/page_painter.h"
#include "host/sdl/pointer_keys.h"
#include "host/sdl/window_geometry.h"
#include "host/sound_log.h"
#include "host/window_icon.h"
#include "machine/machine.h"

namespace keth {

class WindowHost : public ProgramHost, private ScriptSink {
 public:
  using Clock = std::chrono::steady_clock;

  // The grid of empty ReadKey passes: 200 passes of a blinking cursor take 0.6 s.
  static constexpr auto kStep = std::chrono::microseconds(kPacingStepMicroseconds);
  // A display frame at 60 Hz: nobody sees or hears a difference inside one.
  static constexpr auto kFrame = std::chrono::nanoseconds(16'666'667);
  // Passes that fall due while nothing happens run together at points kBatch apart, each
  // at the point nearest its due time: at most kBatch / 2 = 12.5 ms early or late, within
  // a display frame, and a 200-pass blink of 0.6 s within 25 ms (4 %). The processor
  // wakes 40 times a second instead of 333. A key or a window event wakes the wait at once.
  static constexpr auto kBatch = std::chrono::milliseconds(25);
  // A screen still this long, with nothing queued for the speaker, lets Idle block until
  // an event comes or kLongWait has passed. Longer than 200 steps, so a loop that starts
  // after a change makes its first 200 passes at pace.
  static constexpr auto kStillScreen = std::chrono::milliseconds(700);
  static constexpr auto kLongWait = std::chrono::milliseconds(1000);
  // SDL is asked for events (and then asks the display) when the watched X11 connection
  // has some. Besides, after every wait while events came in the last kAfterEvents (an input
  // method's text comes by D-Bus, a focus change SDL applies late) or when there is no
  // connection to watch; else every kQuietPumpGap, for what SDL does unasked.
  static constexpr auto kAfterEvents = std::chrono::milliseconds(300);
  static constexpr auto kQuietPumpGap = std::chrono::milliseconds(250);
  // Wake-ups by the connection within one wait without a key, after which the wait is
  // slept out, so a flood of mouse motion cannot spin the loop.
  static constexpr int kMaxWakesPerWait = 3;
  // Back from full screen, the window manager has this long to put the window back
  // itself before the host does; after kRestoreGiveUp more the host leaves it be.
  static constexpr auto kRestoreGrace = std::chrono::milliseconds(250);
  static constexpr auto kRestoreGiveUp = std::chrono::seconds(2);

  // Keys of `script` are typed first, then the keyboard takes over. Opens the window;
  // throws HostStartError when there is no display.
  // `icons`: the game's icon at its sizes, from the smallest to the largest (none: the
  // window manager's own); they must outlive the host.
  WindowHost(std::vector<ScriptItem> script, std::unique_ptr<SoundLog> log,
             std::span<const WindowIcon> icons = {});
  ~WindowHost() override;

  void Attach(Machine& machine) override;
  void Finish(Machine& machine) override;
  void DeliverArrivedKeys(Machine& machine) override;
  void Idle(Machine& machine) override;
  void Pause(Machine& machine) override;
  void KeyTaken(Machine& machine) override;
  void SoundQueued(Machine& machine) override;
  void StopSound(Machine& machine) override;
  LocalTime Now() const override;
  bool KeepsRealTime() const override { return true; }

  SDL_Window* window() const { return window_; }
  // The waits watch the display's X11 connection (false with other video drivers).
  bool WatchesDisplay() const { return watch_.Active(); }
  // The audio thread rests: nothing is queued or playing.
  bool SpeakerResting() const { return audio_.Resting(); }
  // The shape the pointer has over the window now.
  PointerShape pointerShape() const { return shape_; }

 private:
  // window_host.cpp: pacing.
  bool AdvancePassClock(Clock::time_point now, Clock::duration early);
  Clock::time_point BatchPointNearest(Clock::time_point t) const;
  void WaitUntil(Machine& machine, Clock::time_point until, bool keyEnds);
  void LongWait(Machine& machine);
  bool MayBlock(const Machine& machine, Clock::time_point now) const;

  // window_events.cpp: events, keys and the window's states.
  void TakeEvents(Machine& machine, bool ask);
  void HandleWindowEvent(Machine& machine, const SDL_WindowEvent& event);
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void Deliver(const std::string& key);
  void Typed();
  void ToggleFullscreen();
  FrameBorders FrameNow() const;
  void FinishRestore();
  void KeepMinimumSize(int width, int height);
  void EndIfDisplayLost(Machine& machine);

  // window_pointer.cpp: clicks, drags and the wheel as keys, and the pointer's shape.
  void HandlePointerEvent(Machine& machine, const SDL_Event& event);
  PagePoint PageAt(int x, int y) const;
  bool TypePointerKey(Machine& machine);
  void ShapePointer(const WaitHint& hint);
  void ShowPointer(bool shown);
  void OpenPointer();
  void ClosePointer();

  // window_present.cpp: opening the window and painting it.
  void OpenWindow();
  void SetIcons();
  void PresentChanges(Machine& machine);
  bool Paint(const Page& page, PageArea area, bool full);
  void CloseWindow();

  void PushKey(const std::string& key) override;
  void TakeShot(const std::string& path) override;
  double ClockSeconds() const override;

  KeyFeeder feeder_;
  std::unique_ptr<SoundLog> log_;
  std::span<const WindowIcon> icons_;  // the game's icon at its sizes
  AudioOutput audio_;
  bool audioReady_ = false;
  bool sdlStarted_ = false;

  SDL_Window* window_ = nullptr;
  DisplayWatch watch_;
  SDL_Surface* staging_ = nullptr;  // for windows whose pixels are not 32-bit with 8-bit channels
  PagePainter painter_;
  Machine* machine_ = nullptr;
  PixelRect windowed_{};          // the window's place before it went full screen
  FrameBorders windowedFrame_{};  // and the window manager's frame round it then
  bool covering_ = false;         // full screen by covering the display with the window
  bool restoring_ = false;        // back from the manager's full screen: see FinishRestore
  Clock::time_point restoreFrom_{};

  PointerKeys pointer_;
  SDL_Cursor* arrowCursor_ = nullptr;
  SDL_Cursor* handCursor_ = nullptr;
  PointerShape shape_ = PointerShape::Arrow;
  bool pointerShown_ = true;
  PagePoint pointerAt_{};        // in window pixels: where the pointer last moved to
  std::uint64_t shapedFor_ = 0;  // the note the pointer's shape was last chosen for

  bool keyTaken_ = false;     // since the screen was last presented
  bool forcePresent_ = true;  // the window was exposed, resized or switched: paint all
  Clock::time_point lastChange_{};
  Clock::time_point nextStep_{};   // when the current pass falls due on the grid
  Clock::time_point batchBase_{};  // the batch points of the waits are counted from here
  Clock::time_point lastPump_{};   // SDL last asked the display for events
  Clock::time_point lastEvent_{};  // an event last came
};

}  // namespace keth
