// The X11 connection under an SDL window, watched so that a wait can end as soon as the
// display has something to say, and SDL is asked for events only then: asking costs
// more than the wait itself.
#pragma once

#include <SDL.h>

#include <chrono>

namespace keth {

class DisplayWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // Watches the connection of `window` when SDL draws it through X11; with any other
  // video driver the watch stays inactive.
  void Attach(SDL_Window* window);
  void Detach();
  bool Active() const { return fd_ >= 0; }

  // Xlib has read events from the connection that SDL has not taken yet (they came in
  // with the reply to some other request). No waiting on the connection sees them.
  bool Queued() const;

  // Waits until the connection has something to read (true) or `until` has come
  // (false); with `until` past, looks once. A signal also ends the wait with true: SDL
  // turns SIGINT and SIGTERM into a quit event when it is next asked for events.
  bool WaitReadable(Clock::time_point until) const;

 private:
  void* display_ = nullptr;  // Xlib's Display, kept opaque to spare users Xlib's macros
  int fd_ = -1;
};

}  // namespace keth
