// Finding and watching the X11 connection of an SDL window, and keeping a window the
// display server takes away from ending the process.
#include "host/sdl/display_watch.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cstring>

namespace keth {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The Xlib calls that guard the connection, looked up in the libX11 that SDL has
// loaded: the host does not link Xlib itself.
struct XlibErrorCalls {
  decltype(&XSetIOErrorHandler) setIoHandler = nullptr;
  void (*setIoExitHandler)(Display*, void (*)(Display*, void*), void*) = nullptr;
  decltype(&XSetErrorHandler) setErrorHandler = nullptr;
  decltype(&XUnlockDisplay) unlock = nullptr;

  bool Complete() const { return setIoHandler && setIoExitHandler && setErrorHandler && unlock; }

  static const XlibErrorCalls& Get() {
    static const XlibErrorCalls calls = Load();
    return calls;
  }

 private:
  template <typename Function>
  static void Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
  }
  static XlibErrorCalls Load() {
    XlibErrorCalls calls;
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return calls;
    Find(library, "XSetIOErrorHandler", calls.setIoHandler);
    Find(library, "XSetIOErrorExitHandler", calls.setIoExitHandler);
    Find(library, "XSetErrorHandler", calls.setErrorHandler);
    Find(library, "XUnlockDisplay", calls.unlock);
    dlclose(library);  // SDL keeps it loaded
    return calls;
  }
};

// Xlib's error handler is given no pointer of ours, so the guarding watch is found here;
// one window host runs in a process.
DisplayWatch*& GuardingWatch() {
  static DisplayWatch* watch = nullptr;
  return watch;
}

// Xlib's own handler of a closed connection prints a message and ends the process;
// returning goes on to the connection's exit handler instead.
int KeepRunning(Display* /*display*/) {
  return 0;
}

}  // namespace

#endif

void DisplayWatch::Attach(SDL_Window* window) {
  Detach();
  takenAway_ = false;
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
  window_ = info.info.x11.window;
  fd_ = ConnectionNumber(info.info.x11.display);
  GuardConnection();
#endif
}

void DisplayWatch::Detach() {
  UnguardConnection();
  display_ = nullptr;
  window_ = 0;
  fd_ = -1;
}

void DisplayWatch::Look(const SDL_SysWMmsg& message) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (message.subsystem != SDL_SYSWM_X11) return;
  const XEvent& event = message.msg.x11.event;
  if (event.type == DestroyNotify && event.xdestroywindow.window == window_) takenAway_ = true;
#else
  static_cast<void>(message);
#endif
}

void DisplayWatch::NoteLoss(void* watch) {
  static_cast<DisplayWatch*>(watch)->takenAway_ = true;
}

int DisplayWatch::PassOverErrorsOfTheGoneWindow(void* display, void* error) {
#if defined(SDL_VIDEO_DRIVER_X11)
  auto* e = static_cast<XErrorEvent*>(error);
  DisplayWatch* watch = GuardingWatch();
  // A window that no longer exists: SDL's requests about it fail until it is closed.
  if (watch != nullptr && display == watch->display_ && e->resourceid == watch->window_ &&
      (e->error_code == BadWindow || e->error_code == BadDrawable)) {
    watch->takenAway_ = true;
    return 0;
  }
  auto previous = reinterpret_cast<XErrorHandler>(watch ? watch->previousErrorHandler_ : nullptr);
  return previous != nullptr ? previous(static_cast<Display*>(display), e) : 0;
#else
  static_cast<void>(display);
  static_cast<void>(error);
  return 0;
#endif
}

void DisplayWatch::GuardConnection() {
#if defined(SDL_VIDEO_DRIVER_X11)
  const XlibErrorCalls& calls = XlibErrorCalls::Get();
  if (!calls.Complete() || GuardingWatch() != nullptr) return;
  GuardingWatch() = this;
  previousIoHandler_ = reinterpret_cast<void*>(calls.setIoHandler(&KeepRunning));
  previousErrorHandler_ =
      reinterpret_cast<void*>(calls.setErrorHandler([](Display* display, XErrorEvent* error) {
        return PassOverErrorsOfTheGoneWindow(display, error);
      }));
  // Called instead of ending the process; Xlib marks the connection broken, and every
  // later call on it returns at once.
  calls.setIoExitHandler(
      static_cast<Display*>(display_),
      [](Display* display, void* watch) {
        NoteLoss(watch);
        // With threads enabled Xlib calls this holding the display's user lock; it is
        // released so that the display can still be closed.
        XlibErrorCalls::Get().unlock(display);
      },
      this);
  guarded_ = true;
  // Events as they came from the display, for the window's destruction.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
}

void DisplayWatch::UnguardConnection() {
#if defined(SDL_VIDEO_DRIVER_X11)
  // A window taken away keeps the guard: closing it still goes through Xlib, which
  // would otherwise end the process on the first call that finds it broken.
  if (!guarded_ || takenAway_) return;
  const XlibErrorCalls& calls = XlibErrorCalls::Get();
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
  calls.setIoExitHandler(static_cast<Display*>(display_), nullptr, nullptr);
  calls.setErrorHandler(reinterpret_cast<XErrorHandler>(previousErrorHandler_));
  calls.setIoHandler(reinterpret_cast<XIOErrorHandler>(previousIoHandler_));
  GuardingWatch() = nullptr;
  guarded_ = false;
#endif
}

bool DisplayWatch::Queued() const {
#if defined(SDL_VIDEO_DRIVER_X11)
  // QLength is Xlib's display macro for the length of its event queue: what
  // XEventsQueued(display, QueuedAlready) returns, without a call into the library.
  // Only this thread uses the connection, so reading it unlocked is safe.
  return display_ != nullptr && !takenAway_ && QLength(static_cast<Display*>(display_)) > 0;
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
