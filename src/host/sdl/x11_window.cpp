// The window manager's full-screen support and the window's icons, asked of and set on
// the X display with Xlib calls looked up in the libX11 that SDL has loaded.
#include "host/sdl/x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace keth {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

struct XlibCalls {
  decltype(&XInternAtom) internAtom = nullptr;
  decltype(&XGetWindowProperty) getProperty = nullptr;
  decltype(&XChangeProperty) changeProperty = nullptr;
  decltype(&XFree) free = nullptr;
  decltype(&XSync) sync = nullptr;
  decltype(&XSetErrorHandler) setErrorHandler = nullptr;

  bool Complete() const {
    return internAtom && getProperty && changeProperty && free && sync && setErrorHandler;
  }

  static const XlibCalls& Get() {
    static const XlibCalls calls = Load();
    return calls;
  }

 private:
  template <typename Function>
  static void Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
  }
  static XlibCalls Load() {
    XlibCalls calls;
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return calls;
    Find(library, "XInternAtom", calls.internAtom);
    Find(library, "XGetWindowProperty", calls.getProperty);
    Find(library, "XChangeProperty", calls.changeProperty);
    Find(library, "XFree", calls.free);
    Find(library, "XSync", calls.sync);
    Find(library, "XSetErrorHandler", calls.setErrorHandler);
    dlclose(library);  // SDL keeps it loaded
    return calls;
  }
};

// The X11 display and window of an SDL window, or nothing.
bool X11Of(SDL_Window* window, Display*& display, Window& xwindow) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (window == nullptr || driver == nullptr || std::strcmp(driver, "x11") != 0) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return display != nullptr && XlibCalls::Get().Complete();
}

// A property of 32-bit items, as Xlib hands them over (in longs); empty when the window
// has none of that type, or is gone.
std::vector<unsigned long> Property(Display* display, Window window, Atom property, Atom type) {
  const XlibCalls& x = XlibCalls::Get();
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  if (x.getProperty(display, window, property, 0, 4096, False, type, &actualType, &format, &count,
                    &after, &data) == Success &&
      data != nullptr && actualType == type && format == 32) {
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    items.assign(longs, longs + count);
  }
  if (data != nullptr) x.free(data);
  return items;
}

// A window manager that has ended leaves its check window named on the root window,
// and asking about a window that is gone is an error: errors are passed over here.
int PassOver(Display* /*display*/, XErrorEvent* /*error*/) {
  return 0;
}

}  // namespace

namespace {

bool ManagerTakesFullScreen(Display* display) {
  const XlibCalls& x = XlibCalls::Get();
  const Atom check = x.internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  const Atom supported = x.internAtom(display, "_NET_SUPPORTED", True);
  const Atom fullscreen = x.internAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
  if (check == None || supported == None || fullscreen == None) return false;
  const Window root = DefaultRootWindow(display);
  const std::vector<unsigned long> named = Property(display, root, check, XA_WINDOW);
  if (named.empty()) return false;
  x.sync(display, False);
  const XErrorHandler previous = x.setErrorHandler(&PassOver);
  const std::vector<unsigned long> itself = Property(display, named[0], check, XA_WINDOW);
  x.sync(display, False);
  x.setErrorHandler(previous);
  if (itself.empty() || itself[0] != named[0]) return false;
  const std::vector<unsigned long> atoms = Property(display, root, supported, XA_ATOM);
  return std::find(atoms.begin(), atoms.end(), fullscreen) != atoms.end();
}

}  // namespace

bool NeedsOwnFullScreen(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  return X11Of(window, display, xwindow) && !ManagerTakesFullScreen(display);
}

bool SetX11Icons(SDL_Window* window, std::span<const IconImage> icons) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return false;
  const XlibCalls& x = XlibCalls::Get();
  const Atom property = x.internAtom(display, "_NET_WM_ICON", False);
  if (property == None) return false;
  // Width, height and the pixels of each icon, one long for each 32-bit item.
  std::vector<unsigned long> items;
  for (const IconImage& icon : icons) {
    items.push_back(static_cast<unsigned long>(icon.size));
    items.push_back(static_cast<unsigned long>(icon.size));
    items.insert(items.end(), icon.argb, icon.argb + icon.size * icon.size);
  }
  x.changeProperty(display, xwindow, property, XA_CARDINAL, 32, PropModeReplace,
                   reinterpret_cast<const unsigned char*>(items.data()),
                   static_cast<int>(items.size()));
  return true;
}

#else

bool NeedsOwnFullScreen(SDL_Window* /*window*/) {
  return false;
}

bool SetX11Icons(SDL_Window* /*window*/, std::span<const IconImage> /*icons*/) {
  return false;
}

#endif

}  // namespace keth
