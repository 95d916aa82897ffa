// The X11 connection under an SDL window, watched so that a wait can end as soon as the
// display has something to say, and SDL is asked for events only then: asking costs
// more than the wait itself. A window the display server takes away (the connection
// closed, the window destroyed) is noted here rather than ending the process, so that
// the run can end as closing the window does.
#pragma once

#include <SDL.h>

#include <chrono>

namespace keth {

class DisplayWatch {
 public:
  using Clock = std::chrono::steady_clock;

  DisplayWatch() = default;
  ~DisplayWatch() { Detach(); }
  DisplayWatch(const DisplayWatch&) = delete;
  DisplayWatch& operator=(const DisplayWatch&) = delete;

  // Watches the connection of `window` when SDL draws it through X11; with any other
  // video driver the watch stays inactive.
  void Attach(SDL_Window* window);
  // Before the connection is closed.
  void Detach();
  bool Active() const { return fd_ >= 0; }

  // Xlib has read events from the connection that SDL has not taken yet (they came in
  // with the reply to some other request). No waiting on the connection sees them.
  bool Queued() const;

  // Waits until the connection has something to read (true) or `until` has come
  // (false); with `until` past, looks once. A signal also ends the wait with true: SDL
  // turns SIGINT and SIGTERM into a quit event when it is next asked for events.
  bool WaitReadable(Clock::time_point until) const;

  // An event as it came from the display (SDL_SYSWMEVENT): the window's destruction.
  void Look(const SDL_SysWMmsg& message);

  // The display server took the window away: it closed the connection (it ended, or it
  // killed this client, as xkill does), or another client destroyed the window. Xlib's
  // calls on a closed connection do nothing from then on, and its errors about the
  // destroyed window are passed over. Where Xlib cannot report a closed connection
  // without ending the process (before libX11 1.7), it still ends it.
  bool TakenAway() const { return takenAway_; }

 private:
  static void NoteLoss(void* watch);
  static int PassOverErrorsOfTheGoneWindow(void* display, void* error);
  void GuardConnection();
  void UnguardConnection();

  void* display_ = nullptr;   // Xlib's Display, kept opaque to spare users Xlib's macros
  unsigned long window_ = 0;  // the window's X11 id
  int fd_ = -1;
  bool guarded_ = false;
  bool takenAway_ = false;
  void* previousIoHandler_ = nullptr;  // Xlib's process-wide handlers before ours
  void* previousErrorHandler_ = nullptr;
};

}  // namespace keth
