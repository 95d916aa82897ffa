// The window host's events: keys into the key buffer, the window closed or taken away,
// exposed, resized, and switched to full screen and back.
#include "host/sdl/key_mapping.h"
#include "host/sdl/window_host.h"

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
      case SDL_SYSWMEVENT:
        watch_.Look(*event.syswm.msg);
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

void WindowHost::HandleWindowEvent(Machine& machine, const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      machine.EndProgram();
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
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
  if (!text.empty()) Deliver(text);
}

void WindowHost::Deliver(const std::string& key) {
  // While the script types, the keyboard waits its turn.
  if (feeder_.UsedUp() && machine_ != nullptr) machine_->PushKey(key);
}

// Full screen covers the display; leaving it puts the window back where it was and at
// the size it had, which not every window manager does by itself.
void WindowHost::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    if (windowed_.w > 0) {
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
  }
  forcePresent_ = true;
}

}  // namespace keth
