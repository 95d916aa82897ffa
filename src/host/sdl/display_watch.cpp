// Finding and watching the X11 connection of an SDL window.
#include "host/sdl/display_watch.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <cstring>

namespace keth {

void DisplayWatch::Attach(SDL_Window* window) {
  Detach();
  const char* driver = SDL_GetCurrentVideoDriver();
  if (window == nullptr || driver == nullptr || std::strcmp(driver, "x11") != 0) return;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
      info.info.x11.display == nullptr) {
    return;
  }
  display_ = info.info.x11.display;
  fd_ = ConnectionNumber(info.info.x11.display);
#endif
}

void DisplayWatch::Detach() {
  display_ = nullptr;
  fd_ = -1;
}

bool DisplayWatch::Queued() const {
#if defined(SDL_VIDEO_DRIVER_X11)
  // QLength is Xlib's display macro for the length of its event queue: what
  // XEventsQueued(display, QueuedAlready) returns, without a call into the library.
  // Only this thread uses the connection, so reading it unlocked is safe.
  return display_ != nullptr && QLength(static_cast<Display*>(display_)) > 0;
#else
  return false;
#endif
}

bool DisplayWatch::WaitReadable(Clock::time_point until) const {
  // A deadline that has passed still looks once, without waiting.
  const auto left = std::max(until - Clock::now(), Clock::duration::zero());
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  const timespec timeout{static_cast<time_t>(seconds.count()),
                         static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
  pollfd watched{fd_, POLLIN, 0};
  // ppoll takes its timeout in nanoseconds, so the wait ends on the grid point rather
  // than on a whole millisecond, and never before it (the same monotonic clock).
  return ppoll(&watched, 1, &timeout, nullptr) != 0;  // readable, or a signal came
}

}  // namespace keth
