// The window host's set-up, event handling, presenting and pacing.
#include "host/sdl/window_host.h"

#include <iostream>
#include <thread>
#include <utility>

#include "host/clock_time.h"
#include "host/screenshot.h"
#include "host/sdl/key_mapping.h"
#include "host/sdl/window_geometry.h"
#include "png/png_io.h"
#include "presentation/machine.h"

namespace keth {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// The picture changes rarely and only the changes are shown, so the software renderer
// is cheap everywhere, and it spares displays with a software rasteriser the cost of
// OpenGL. SDL_RENDER_DRIVER in the environment still chooses another.
void SetRenderHints() {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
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

}  // namespace

WindowHost::WindowHost(std::vector<ScriptItem> script, std::unique_ptr<SoundLog> log)
    : feeder_(std::move(script)), log_(std::move(log)) {
  if (!log_) log_ = std::make_unique<SoundLog>();
  SetRenderHints();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    const std::string why = SDL_GetError();
    SDL_Quit();
    throw HostStartError("cannot open a window: " + why);
  }
  sdlStarted_ = true;
  window_ = OpenWindow();
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
  }
  if (texture_ == nullptr) {
    const std::string why = SDL_GetError();
    CloseWindow();
    throw HostStartError("cannot open a window: " + why);
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_StartTextInput();
  audioReady_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

WindowHost::~WindowHost() {
  CloseWindow();
}

void WindowHost::CloseWindow() {
  audio_.Close();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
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
  WaitStep(MayBlock(machine));
  PumpEvents(machine);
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
  if (machine.screenVersion() != seenVersion_) {
    seenVersion_ = machine.screenVersion();
    lastChange_ = now;
  }
  const bool changed = presentedVersion_ != machine.screenVersion();
  // Present a change at once after a key; otherwise at most once per kPresentGap, so a
  // loop that redraws on every pass does not present on every pass.
  if (forcePresent_ || (changed && (keySincePresent_ || now - lastPresent_ >= kPresentGap))) {
    Present(machine);
  }
}

void WindowHost::Present(const Machine& machine) {
  UploadPage(machine);
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const PixelRect place = PictureRect(width, height);
  const SDL_Rect target{place.x, place.y, place.w, place.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
  presentedVersion_ = machine.screenVersion();
  keySincePresent_ = false;
  forcePresent_ = false;
  lastPresent_ = Clock::now();
}

void WindowHost::UploadPage(const Machine& machine) {
  if (uploadedVersion_ == machine.screenVersion()) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  const Page& page = machine.page(0);
  for (int y = 0; y < kScreenHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < kScreenWidth; ++x) {
      row[x] = kOpaque | kEgaPalette[page[static_cast<std::size_t>(y) * kScreenWidth + x] & 15];
    }
  }
  SDL_UnlockTexture(texture_);
  uploadedVersion_ = machine.screenVersion();
}

bool WindowHost::MayBlock(Machine& machine) const {
  // A still screen at a prompt: nothing visible depends on the pace of the loop then.
  return presentedVersion_ == machine.screenVersion() && !forcePresent_ &&
         Clock::now() - lastChange_ >= kStillScreen && feeder_.UsedUp() &&
         machine.keysWaiting() == 0 && machine.soundQueue().Empty();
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
