// The window host's start and end, and the pacing of its waits.
#include "host/sdl/window_host.h"

#include <cstdlib>
#include <iostream>
#include <thread>
#include <utility>

#include "host/clock_time.h"
#include "host/screenshot.h"
#include "host/sdl/video_driver.h"

namespace keth {

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

void SetHints() {
  // The page is painted into the window's own surface by the host, so no renderer is
  // needed. Without this hint SDL would open a trial OpenGL context to decide how to back
  // the surface, which on a software rasteriser leaves dozens of threads behind.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A game waiting for a person, maybe for hours, lets the screen saver blank the screen.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A touch screen works as the mouse: SDL makes mouse events of the touches.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
}

}  // namespace

WindowHost::WindowHost(std::vector<ScriptItem> script, std::unique_ptr<SoundLog> log,
                       std::span<const WindowIcon> icons)
    : feeder_(std::move(script)), log_(std::move(log)), icons_(icons) {
  if (!log_) log_ = std::make_unique<SoundLog>();
  SetHints();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    const std::string why = SDL_GetError();
    SDL_Quit();
    throw HostStartError("cannot open a window: " + why);
  }
  sdlStarted_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  const auto refused =
      RefusedVideoDriver({driver == nullptr ? "" : driver, Variable("SDL_VIDEODRIVER"),
                          Variable("DISPLAY"), Variable("WAYLAND_DISPLAY")});
  if (refused) {
    CloseWindow();
    throw HostStartError(*refused);
  }
  OpenWindow();
  if (window_ == nullptr || SDL_GetWindowSurface(window_) == nullptr) {
    const std::string why = SDL_GetError();
    CloseWindow();
    throw HostStartError("cannot open a window: " + why);
  }
  SDL_StartTextInput();
  OpenPointer();
  audioReady_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

WindowHost::~WindowHost() {
  CloseWindow();
}

void WindowHost::Attach(Machine& machine) {
  machine_ = &machine;
  std::string error = "no audio subsystem";
  if (!audio_.Open(machine.soundQueue(), audioReady_, &error)) {
    std::cerr << "keth: no sound (" << error << "); tunes play silently\n";
    // Without a device the audio subsystem only keeps SDL's hotplug thread waking.
    if (audioReady_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioReady_ = false;
  }
  lastChange_ = batchBase_ = nextStep_ = Clock::now();
  feeder_.Begin(*this);
  PresentChanges(machine);
}

void WindowHost::Finish(Machine& /*machine*/) {
  audio_.Update(*log_);
  CloseWindow();
}

// Keys typed while the program was busy wait in SDL's queue, in Xlib's or on the display's
// connection. They are taken before ReadKey decides whether a key waits, so that a prompt's
// flush throws them away; taken only in the idle step, after that decision, the first of
// them would answer the next question unseen. SDL is asked for events only when the
// connection has some (or, with nothing to watch, when it was last asked a frame ago:
// always after a busy stretch), so a loop of passes costs no more than before.
void WindowHost::DeliverArrivedKeys(Machine& machine) {
  machine_ = &machine;
  const bool ask = watch_.Active() ? watch_.Queued() || watch_.WaitReadable(Clock::time_point{})
                                   : Clock::now() - lastPump_ >= kFrame;
  TakeEvents(machine, ask);
}

// An empty ReadKey, just after DeliverArrivedKeys. A pass due by the nearest batch point
// runs at once; a later one waits for the batch point nearest its due time, or for a
// key. At a still screen the wait lasts until an event comes.
void WindowHost::Idle(Machine& machine) {
  machine_ = &machine;
  // The keys of a gesture follow one another at once, and the screen is shown when they
  // are done: a question asked and answered on the way never shows.
  if (TypePointerKey(machine)) return;
  auto now = Clock::now();                 // serves the decisions of the whole pass
  if (keyTaken_) PresentChanges(machine);  // the answer to a key shows at once
  const bool due = AdvancePassClock(now, kBatch / 2);
  if (MayBlock(machine, now)) {
    LongWait(machine);
    now = nextStep_ = Clock::now();
  } else if (!due) {
    PresentChanges(machine);
    WaitUntil(machine, BatchPointNearest(nextStep_), true);
    now = Clock::now();
  }
  audio_.Update(*log_, now);
  EndIfDisplayLost(machine);
  // The keyboard takes over once the script is used up; a stand-in at work waits for no
  // script key.
  if (!machine.StandInBusy()) feeder_.Idle(*this);
  TypePointerKey(machine);  // a click that came during the wait
}

// Time passes while the program does not look at the keyboard (a tune in the
// foreground, a full sound queue), on the same grid, and exactly: a foreground tune
// measures its length by it. While the queue is full, nothing is due before a batch
// point: 37 sounds still wait to be played.
void WindowHost::Pause(Machine& machine) {
  machine_ = &machine;
  const auto now = Clock::now();
  const bool full = machine.soundQueue().Full();
  if (AdvancePassClock(now, full ? Clock::duration(kBatch / 2) : Clock::duration::zero())) {
    TakeEvents(machine, watch_.Queued());
  } else {
    PresentChanges(machine);
    WaitUntil(machine, full ? BatchPointNearest(nextStep_) : nextStep_, false);
  }
  audio_.Update(*log_);
  EndIfDisplayLost(machine);
}

void WindowHost::KeyTaken(Machine& machine) {
  machine_ = &machine;
  keyTaken_ = true;
  feeder_.KeyTaken(*this);
}

void WindowHost::SoundQueued(Machine& /*machine*/) {
  audio_.SoundQueued(*log_);
}

void WindowHost::StopSound(Machine& /*machine*/) {
  audio_.Stop(*log_);
}

LocalTime WindowHost::Now() const {
  return RealLocalTime();
}

// The current pass falls due one step after the last. True when it may run now: it is
// due no later than `early` from now (the program was busy, or the passes of a batch
// are running together). Passes more than a batch behind start a new grid, as after the
// program was busy for a while.
bool WindowHost::AdvancePassClock(Clock::time_point now, Clock::duration early) {
  nextStep_ += kStep;
  if (now - nextStep_ > kBatch + kStep) nextStep_ = now;
  return nextStep_ <= now + early;
}

WindowHost::Clock::time_point WindowHost::BatchPointNearest(Clock::time_point t) const {
  const Clock::duration batch = kBatch;
  const auto points = (t - batchBase_ + batch / 2) / batch;
  return batchBase_ + points * batch;
}

// Waits until `until` and takes the events that came. Watching the display's
// connection, the wait ends early when the display sends something; the events are
// taken at once, and the wait ends with them when they brought a key (`keyEnds`) and
// goes on otherwise. Without a connection to watch, the wait is a plain sleep.
void WindowHost::WaitUntil(Machine& machine, Clock::time_point until, bool keyEnds) {
  bool asked = false;
  if (watch_.Active()) {
    for (int wakes = 0;; ++wakes) {
      if (wakes == kMaxWakesPerWait) {
        std::this_thread::sleep_until(until);
        break;
      }
      // Events Xlib read along with some reply leave nothing on the connection to wait
      // for. A wait that ends without events has come to its end.
      if (!watch_.Queued() && !watch_.WaitReadable(until)) break;
      TakeEvents(machine, true);
      asked = true;
      if (keyEnds && (machine.keysWaiting() > 0 || pointer_.Busy())) return;
      if (Clock::now() >= until) break;
    }
  } else {
    std::this_thread::sleep_until(until);
  }
  // Without events the wait has just come to its end; near enough for the gaps.
  const auto end = asked ? Clock::now() : until;
  const bool lively = !watch_.Active() || end - lastEvent_ < kAfterEvents;
  TakeEvents(machine, !asked && (lively || end - lastPump_ >= kQuietPumpGap));
}

// Blocks until the display sends something or kLongWait has passed (then SDL is asked
// for what it does unasked, such as a signal turned into a quit event).
void WindowHost::LongWait(Machine& machine) {
  PresentChanges(machine);
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
    TakeEvents(machine, false);  // put there by SDL or another thread: no wait for them
    return;
  }
  if (watch_.Active()) {
    if (!watch_.Queued()) watch_.WaitReadable(Clock::now() + kLongWait);
  } else {
    // Ends at once when an event comes.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(kLongWait.count()));
  }
  TakeEvents(machine, true);
}

bool WindowHost::MayBlock(const Machine& machine, Clock::time_point now) const {
  // A still screen at a prompt: nothing visible depends on the pace of the loop then.
  // A stand-in at work (the computer thinking or typing) needs the passes to go on.
  return !forcePresent_ && !machine.StandInBusy() && !machine.HasChanges() &&
         now - lastChange_ >= kStillScreen &&
         now - lastEvent_ >= kAfterEvents && feeder_.UsedUp() && machine.keysWaiting() == 0 &&
         !pointer_.Busy() && !restoring_ && audio_.Resting();
}

void WindowHost::PushKey(const std::string& key) {
  if (machine_ != nullptr) machine_->PushKey(key);
}

void WindowHost::TakeShot(const std::string& path) {
  TakeScriptShot(path, machine_);
}

double WindowHost::ClockSeconds() const {
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

}  // namespace keth

// For builds with LeakSanitizer: libdbus, which SDL uses for the screen saver and input
// methods, keeps a few global allocations for the life of the process by design.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
