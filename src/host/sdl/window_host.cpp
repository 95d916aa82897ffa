// The window host's set-up, event handling, presenting and pacing.
#include "host/sdl/window_host.h"

#include <array>
#include <iostream>
#include <thread>
#include <utility>

#include "host/clock_time.h"
#include "host/screenshot.h"
#include "host/sdl/key_mapping.h"
#include "host/sdl/page_painter.h"
#include "host/sdl/window_geometry.h"
#include "png/png_io.h"

namespace keth {

namespace {

// The page is painted into the window's own surface by the host, so no renderer is
// needed. Without this hint SDL would open a trial OpenGL context to decide how to back
// the surface, which on a software rasteriser leaves dozens of threads behind.
void SetWindowHints() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

SDL_Window* OpenWindow() {
  SDL_Rect usable{0, 0, FourThreeWidth(2), 700 + kWindowFrameAllowance};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int k = ComfortableFactor(usable.w, usable.h);
  SDL_Window* window = SDL_CreateWindow("Keth", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        FourThreeWidth(k), kScreenHeight * k, SDL_WINDOW_RESIZABLE);
  if (window != nullptr) SDL_SetWindowMinimumSize(window, FourThreeWidth(1), kScreenHeight);
  return window;
}

std::array<std::uint32_t, 16> MappedPalette(const SDL_PixelFormat* format) {
  std::array<std::uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i) {
    colours[i] =
        SDL_MapRGB(format, static_cast<Uint8>(kEgaPalette[i] >> 16),
                   static_cast<Uint8>(kEgaPalette[i] >> 8), static_cast<Uint8>(kEgaPalette[i]));
  }
  return colours;
}

}  // namespace

WindowHost::WindowHost(std::vector<ScriptItem> script, std::unique_ptr<SoundLog> log)
    : feeder_(std::move(script)), log_(std::move(log)) {
  if (!log_) log_ = std::make_unique<SoundLog>();
  SetWindowHints();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    const std::string why = SDL_GetError();
    SDL_Quit();
    throw HostStartError("cannot open a window: " + why);
  }
  sdlStarted_ = true;
  window_ = OpenWindow();
  if (window_ == nullptr || SDL_GetWindowSurface(window_) == nullptr) {
    const std::string why = SDL_GetError();
    CloseWindow();
    throw HostStartError("cannot open a window: " + why);
  }
  SDL_StartTextInput();
  audioReady_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

WindowHost::~WindowHost() {
  CloseWindow();
}

void WindowHost::CloseWindow() {
  audio_.Close();
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  staging_ = nullptr;
  window_ = nullptr;
  if (sdlStarted_) SDL_Quit();
  sdlStarted_ = false;
}

void WindowHost::Attach(Machine& machine) {
  machine_ = &machine;
  std::string error = "no audio subsystem";
  if (!audio_.Open(machine.soundQueue(), audioReady_, &error)) {
    std::cerr << "keth: no sound (" << error << "); tunes play silently\n";
  }
  lastChange_ = Clock::now();
  feeder_.Begin(*this);
  Present(machine);
}

void WindowHost::Finish(Machine& /*machine*/) {
  audio_.Update(*log_);
  CloseWindow();
}

void WindowHost::Idle(Machine& machine) {
  machine_ = &machine;
  PresentIfDue(machine);
  const bool block = MayBlock(machine);
  WaitStep(block);
  // Asking the display for events costs more than the wait itself, so a blinking wait
  // asks every other step; a key still shows within a frame.
  if (block || Clock::now() - lastPump_ >= kPumpGap) {
    PumpEvents(machine);
    lastPump_ = Clock::now();
  }
  audio_.Update(*log_);
  feeder_.Idle(*this);  // the keyboard takes over once the script is used up
}

void WindowHost::Pause(Machine& machine) {
  machine_ = &machine;
  PresentIfDue(machine);
  WaitStep(false);
  PumpEvents(machine);
  audio_.Update(*log_);
}

void WindowHost::KeyTaken(Machine& machine) {
  machine_ = &machine;
  keySincePresent_ = true;
  feeder_.KeyTaken(*this);
}

void WindowHost::StopSound(Machine& /*machine*/) {
  audio_.Stop(*log_);
}

LocalTime WindowHost::Now() const {
  return RealLocalTime();
}

void WindowHost::PumpEvents(Machine& machine) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        // Closing the window ends the program as Esc at a prompt does.
        machine.EndProgram();
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_SHOWN ||
            event.window.event == SDL_WINDOWEVENT_RESTORED) {
          forcePresent_ = true;
        }
        break;
      case SDL_KEYDOWN:
        HandleKeyDown(event.key);
        break;
      case SDL_TEXTINPUT:
        if (SDL_GetModState() & KMOD_LALT) break;  // Alt with a letter makes no character
        for (const std::string& key : TextInputKeys(event.text.text)) Deliver(key);
        break;
      default:
        break;
    }
  }
}

void WindowHost::HandleKeyDown(const SDL_KeyboardEvent& key) {
  const Uint16 modifiers = key.keysym.mod;
  if (IsFullscreenToggle(key.keysym.scancode, modifiers)) {
    if (key.repeat == 0) ToggleFullscreen();
    return;
  }
  const std::string text = KeyDownText(key.keysym.scancode, key.keysym.sym, modifiers);
  if (!text.empty()) Deliver(text);
}

void WindowHost::Deliver(const std::string& key) {
  // While the script types, the keyboard waits its turn.
  if (feeder_.UsedUp() && machine_ != nullptr) machine_->PushKey(key);
}

void WindowHost::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  forcePresent_ = true;
}

void WindowHost::PresentIfDue(const Machine& machine) {
  const auto now = Clock::now();
  // The version grows with every drawing call, also one that repaints what is already
  // there (a cursor box drawn on every pass), so the page itself tells a real change.
  // Comparing costs more than a pass of the loop: it is done once per kPresentGap, or
  // at once after a key.
  const bool due = keySincePresent_ || now - lastCompare_ >= kPresentGap;
  if (machine.screenVersion() != seenVersion_ && due) {
    seenVersion_ = machine.screenVersion();
    lastCompare_ = now;
    if (machine.page(0) != shown_) {
      changed_ = true;
      lastChange_ = now;
    }
  }
  if (forcePresent_ || changed_) Present(machine);
}

void WindowHost::Present(const Machine& machine) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  SDL_Rect changed{};
  if (PaintChanges(machine.page(0), surface, forcePresent_, changed)) {
    if (forcePresent_) {
      SDL_UpdateWindowSurface(window_);
    } else {
      SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
    }
  }
  shown_ = machine.page(0);
  changed_ = false;
  forcePresent_ = false;
  keySincePresent_ = false;
  lastPresent_ = Clock::now();
}

// Paints the rows that differ from what is shown (all of them, with black bars, when
// `full`), straight into a 32-bit surface or through a 32-bit staging surface.
bool WindowHost::PaintChanges(const Page& page, SDL_Surface* surface, bool full,
                              SDL_Rect& changed) {
  const std::optional<RowRange> rows =
      full ? std::optional<RowRange>(RowRange{0, kScreenHeight - 1}) : ChangedRows(page, shown_);
  if (!rows) return false;
  SDL_Surface* target = surface;
  if (surface->format->BytesPerPixel != 4) {
    if (staging_ == nullptr || staging_->w != surface->w || staging_->h != surface->h) {
      if (staging_ != nullptr) SDL_FreeSurface(staging_);
      staging_ =
          SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
      if (staging_ == nullptr) return false;
    }
    target = staging_;
  }
  if (full) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
  const PixelTarget pixels{static_cast<std::uint32_t*>(target->pixels), target->pitch / 4,
                           target->w, target->h};
  const PixelRect place = PictureRect(target->w, target->h);
  const auto painted = PaintPage(page, MappedPalette(target->format), pixels, place, *rows);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (!painted) return full;
  changed = SDL_Rect{0, painted->first, target->w, painted->last - painted->first + 1};
  if (full) changed = SDL_Rect{0, 0, target->w, target->h};
  if (target != surface) SDL_BlitSurface(target, &changed, surface, &changed);
  return true;
}

bool WindowHost::MayBlock(Machine& machine) const {
  // A still screen at a prompt: nothing visible depends on the pace of the loop then.
  return !changed_ && !forcePresent_ && Clock::now() - lastChange_ >= kStillScreen &&
         feeder_.UsedUp() && machine.keysWaiting() == 0 && machine.soundQueue().Empty();
}

void WindowHost::WaitStep(bool block) {
  if (block) {
    SDL_WaitEventTimeout(nullptr, kLongWaitMs);
    nextStep_ = Clock::now();
    return;
  }
  const auto now = Clock::now();
  nextStep_ += kStep;
  if (nextStep_ + kStep < now) {
    nextStep_ = now;  // the program was busy: the grid starts anew from here
    return;
  }
  std::this_thread::sleep_until(nextStep_);
}

void WindowHost::PushKey(const std::string& key) {
  if (machine_ != nullptr) machine_->PushKey(key);
}

void WindowHost::TakeShot(const std::string& path) {
  std::string error;
  if (machine_ != nullptr && !WriteScreenshot(path, *machine_, &error)) {
    std::cerr << "keth: " << error << "\n";
  }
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
