// The window host's events: keys into the key buffer, the pointer's handed on, the window
// closed or taken away, exposed, resized (never below its smallest size), and switched to
// full screen and back.
#include <algorithm>

#include "host/sdl/key_mapping.h"
#include "host/sdl/window_host.h"
#include "host/sdl/x11_window.h"

namespace keth {

// Takes the events in SDL's queue: those pushed there by SDL itself or by another thread
// at any time, and, when `ask`, first those the display has sent.
void WindowHost::TakeEvents(Machine& machine, bool ask) {
  if (ask) {
    SDL_PumpEvents();
    lastPump_ = Clock::now();
  }
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    lastEvent_ = Clock::now();
    switch (event.type) {
      case SDL_QUIT:
        // Closing the window ends the program as Esc at a prompt does.
        machine.EndProgram();
      case SDL_WINDOWEVENT:
        HandleWindowEvent(machine, event.window);
        break;
      case SDL_KEYDOWN:
        HandleKeyDown(event.key);
        break;
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEWHEEL:
        HandlePointerEvent(machine, event);
        break;
      case SDL_SYSWMEVENT:
        watch_.Look(*event.syswm.msg);
        break;
      case SDL_TEXTINPUT:
        if (SDL_GetModState() & KMOD_LALT) break;  // Alt with a letter makes no character
        Typed();
        for (const std::string& key : TextInputKeys(event.text.text)) Deliver(key);
        break;
      default:
        break;
    }
  }
  FinishRestore();
}

void WindowHost::HandleWindowEvent(Machine& machine, const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      machine.EndProgram();
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      KeepMinimumSize(event.data1, event.data2);
      forcePresent_ = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
      forcePresent_ = true;
      break;
    default:
      break;
  }
}

// A window the display server took away (it ended, it killed this client, another client
// destroyed the window) ends the run as closing the window does: the run's picture and
// files are written as ever.
void WindowHost::EndIfDisplayLost(Machine& machine) {
  if (watch_.TakenAway()) machine.EndProgram();
}

void WindowHost::HandleKeyDown(const SDL_KeyboardEvent& key) {
  const Uint16 modifiers = key.keysym.mod;
  if (IsFullscreenToggle(key.keysym.scancode, modifiers)) {
    if (key.repeat == 0) ToggleFullscreen();
    return;
  }
  const std::string text = KeyDownText(key.keysym.scancode, key.keysym.sym, modifiers);
  if (text.empty()) return;
  Typed();
  Deliver(text);
}

// The keyboard takes over from the pointer: what a click had begun is dropped, and the
// pointer hides until it moves.
void WindowHost::Typed() {
  pointer_.Drop();
  ShowPointer(false);
}

void WindowHost::Deliver(const std::string& key) {
  // While the script types, the keyboard waits its turn.
  if (feeder_.UsedUp() && machine_ != nullptr) machine_->PushKey(key);
}

// Full screen covers the display: the window manager's full screen where a manager runs
// that does it, else the window itself moved and sized over the display (SDL's full
// screen would leave it as it was and paint the picture for the whole display into it).
// Leaving puts the window back where it was and at the size it had.
void WindowHost::ToggleFullscreen() {
  const bool managed = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (covering_) {
    covering_ = false;
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  } else if (managed) {
    SDL_SetWindowFullscreen(window_, 0);
    restoreFrom_ = Clock::now() + kRestoreGrace;
    restoring_ = true;
  } else {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    windowedFrame_ = FrameNow();
    restoring_ = false;
    SDL_Rect display{};
    covering_ =
        NeedsOwnFullScreen(window_) &&
        SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display) == 0;
    if (covering_) {
      SDL_SetWindowPosition(window_, display.x, display.y);
      SDL_SetWindowSize(window_, display.w, display.h);
      SDL_RaiseWindow(window_);
    } else {
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
  }
  forcePresent_ = true;
}

FrameBorders WindowHost::FrameNow() const {
  FrameBorders frame;
  if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) !=
      0) {
    frame = {};
  }
  return frame;
}

// Back from the window manager's full screen, the manager puts the window back itself,
// and its frame with it. The host moves it only where the manager leaves it elsewhere,
// and only once the frame is back: SDL places a window by its frame, which a window in
// full screen has none of, and a move asked for before the frame is back puts the window
// the frame's width off, further on each round trip.
void WindowHost::FinishRestore() {
  if (!restoring_) return;
  const auto now = Clock::now();
  if (now > restoreFrom_ + kRestoreGiveUp) restoring_ = false;
  if (!restoring_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) return;
  PixelRect place;
  SDL_GetWindowPosition(window_, &place.x, &place.y);
  SDL_GetWindowSize(window_, &place.w, &place.h);
  if (place == windowed_) {
    restoring_ = false;
    return;
  }
  const FrameBorders frame = FrameNow();
  const bool framed = frame.top == windowedFrame_.top && frame.left == windowedFrame_.left &&
                      frame.bottom == windowedFrame_.bottom && frame.right == windowedFrame_.right;
  if (now < restoreFrom_ || !framed) return;
  SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
  SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  restoring_ = false;
}

// Without a window manager nothing keeps the window at its smallest size: a window made
// smaller is made that size again, so that every column of the picture stays visible.
void WindowHost::KeepMinimumSize(int width, int height) {
  if (covering_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) return;
  if (width >= kMinimumWindow.w && height >= kMinimumWindow.h) return;
  SDL_SetWindowSize(window_, std::max(width, kMinimumWindow.w), std::max(height, kMinimumWindow.h));
}

}  // namespace keth
