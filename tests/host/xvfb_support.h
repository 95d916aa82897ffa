// Test support for the window host: virtual X displays (Xvfb) of a chosen size, and the
// few Xlib and XTest calls the tests make as another client of the display, loaded at
// run time as SDL loads Xlib itself (the tests do not link it).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace keth::test {

// Whether a program of this name is installed (on PATH).
inline bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "";
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

class XvfbServer {
 public:
  explicit XvfbServer(std::string screen = "1024x768x24") : screen_(std::move(screen)) {}
  ~XvfbServer() { Stop(); }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Whether an Xvfb program is on the PATH. One that is there but does not start is a
  // broken installation, not a missing one.
  static bool Installed() {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    for (std::size_t at = 0; at <= folders.size();) {
      const std::size_t end = std::min(folders.find(':', at), folders.size());
      const std::string folder = folders.substr(at, end - at);
      if (!folder.empty() && access((folder + "/Xvfb").c_str(), X_OK) == 0) return true;
      at = end + 1;
    }
    return false;
  }

  // Tries a few display numbers: tests running side by side each start their own.
  bool Start() {
    int number = 150 + getpid() % 500;
    for (int attempt = 0; attempt < 10; ++attempt, number += 7) {
      if (!std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock") &&
          StartOn(number)) {
        return true;
      }
    }
    return false;
  }
  // Why the last start did not work.
  const std::string& why() const { return why_; }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
  }
  bool Running() const { return pid_ > 0; }
  const std::string& display() const { return display_; }

 private:
  bool StartOn(int number) {
    display_ = ":" + std::to_string(number);
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", screen_.c_str(), "-noreset",
             "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    const std::filesystem::path socket = "/tmp/.X11-unix/X" + std::to_string(number);
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {  // it did not start
        pid_ = 0;
        why_ = "Xvfb " + display_ + " ended at once (" +
               (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                  : "signal " + std::to_string(WTERMSIG(status))) +
               ")";
        return false;
      }
      if (std::filesystem::exists(socket)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    Stop();
    why_ = "Xvfb " + display_ + " made no socket within 5 seconds";
    return false;
  }

  std::string screen_;
  pid_t pid_ = 0;
  std::string display_;
  std::string why_;
};

// A window manager of a test's own on its display, started in a process group of its own
// (with the session bus some need, and without the accessibility bus) and stopped with
// the whole group.
class WindowManagerProcess {
 public:
  explicit WindowManagerProcess(std::vector<std::string> command) : command_(std::move(command)) {}
  ~WindowManagerProcess() { Stop(); }
  WindowManagerProcess(const WindowManagerProcess&) = delete;
  WindowManagerProcess& operator=(const WindowManagerProcess&) = delete;

  bool Installed() const {
    for (const std::string& program : command_) {
      if (program == "--") break;
      if (program.rfind("-", 0) != 0 && !OnPath(program)) return false;
    }
    return true;
  }
  bool Start(const std::string& display) {
    std::vector<char*> argv;
    for (std::string& a : command_) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      setenv("DISPLAY", display.c_str(), 1);
      setenv("NO_AT_BRIDGE", "1", 1);
      setenv("GTK_A11Y", "none", 1);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    if (pid_ > 0) setpgid(pid_, pid_);
    return pid_ > 0;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  std::vector<std::string> command_;
  pid_t pid_ = 0;
};

// Xlib and XTest as another client (or through SDL's own connection) would call them.
struct XClient {
  Display* (*OpenDisplay)(const char*) = nullptr;
  int (*CloseDisplay)(Display*) = nullptr;
  Window (*RootOf)(Display*) = nullptr;
  Status (*QueryTree)(Display*, Window, Window*, Window*, Window**, unsigned*) = nullptr;
  Status (*FetchName)(Display*, Window, char**) = nullptr;
  int (*Free)(void*) = nullptr;
  int (*DestroyWindow)(Display*, Window) = nullptr;
  Status (*GetWindowAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
  XImage* (*GetImage)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long,
                      int) = nullptr;
  int (*KillClient)(Display*, XID) = nullptr;
  int (*SetInputFocus)(Display*, Window, int, Time) = nullptr;
  int (*Sync)(Display*, Bool) = nullptr;
  int (*Flush)(Display*) = nullptr;
  KeyCode (*KeysymToKeycode)(Display*, KeySym) = nullptr;
  int (*FakeKeyEvent)(Display*, unsigned, Bool, unsigned long) = nullptr;
  Atom (*InternAtom)(Display*, const char*, Bool) = nullptr;
  Window (*CreateSimpleWindow)(Display*, Window, int, int, unsigned, unsigned, unsigned,
                               unsigned long, unsigned long) = nullptr;
  int (*MapWindow)(Display*, Window) = nullptr;
  int (*GetWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                           unsigned long*, unsigned long*, unsigned char**) = nullptr;
  Bool (*TranslateCoordinates)(Display*, Window, Window, int, int, int*, int*, Window*) = nullptr;

  bool Load() {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (x11 == nullptr || xtst == nullptr) return false;
    bool ok = true;
    auto get = [&ok](void* library, const char* name, auto& function) {
      function =
          reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      ok = ok && function != nullptr;
    };
    get(x11, "XOpenDisplay", OpenDisplay);
    get(x11, "XCloseDisplay", CloseDisplay);
    get(x11, "XDefaultRootWindow", RootOf);
    get(x11, "XQueryTree", QueryTree);
    get(x11, "XFetchName", FetchName);
    get(x11, "XFree", Free);
    get(x11, "XDestroyWindow", DestroyWindow);
    get(x11, "XGetWindowAttributes", GetWindowAttributes);
    get(x11, "XGetImage", GetImage);
    get(x11, "XKillClient", KillClient);
    get(x11, "XSetInputFocus", SetInputFocus);
    get(x11, "XSync", Sync);
    get(x11, "XFlush", Flush);
    get(x11, "XKeysymToKeycode", KeysymToKeycode);
    get(xtst, "XTestFakeKeyEvent", FakeKeyEvent);
    get(x11, "XInternAtom", InternAtom);
    get(x11, "XCreateSimpleWindow", CreateSimpleWindow);
    get(x11, "XMapWindow", MapWindow);
    get(x11, "XGetWindowProperty", GetWindowProperty);
    get(x11, "XTranslateCoordinates", TranslateCoordinates);
    return ok;
  }

  // Maps a window of its own and waits up to `seconds` for it to be shown: a window
  // manager that has just started may drop the windows mapped while it starts up.
  bool ShowsNewWindows(Display* display, int seconds) const {
    const Window probe = CreateSimpleWindow(display, RootOf(display), 0, 0, 10, 10, 0, 0, 0);
    MapWindow(display, probe);
    Flush(display);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    XWindowAttributes attributes{};
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      shown =
          GetWindowAttributes(display, probe, &attributes) && attributes.map_state == IsViewable;
    }
    DestroyWindow(display, probe);
    Sync(display, False);
    return shown;
  }

  // Where a window is on the screen (its top-left corner in root coordinates) and its size.
  struct Place {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Place&) const = default;
  };
  Place PlaceOf(Display* display, Window window) const {
    XWindowAttributes attributes{};
    Place place;
    Window child = 0;
    if (!GetWindowAttributes(display, window, &attributes) ||
        !TranslateCoordinates(display, window, RootOf(display), 0, 0, &place.x, &place.y, &child)) {
      return {};
    }
    place.w = attributes.width;
    place.h = attributes.height;
    return place;
  }

  // A property of 32-bit items (CARDINAL, WINDOW, ATOM), as Xlib hands them over in longs.
  std::vector<unsigned long> Property32(Display* display, Window window, const char* name,
                                        Atom type) const {
    std::vector<unsigned long> items;
    const Atom property = InternAtom(display, name, True);
    if (property == 0) return items;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (GetWindowProperty(display, window, property, 0, 1 << 20, False, type, &actual, &format,
                          &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
      const auto* longs = reinterpret_cast<const unsigned long*>(data);
      items.assign(longs, longs + count);
    }
    if (data != nullptr) Free(data);
    return items;
  }

  // The 24-bit colours (0xRRGGBB) of a rectangle of a window (or of the root window), row
  // after row; empty when it cannot be read.
  std::vector<std::uint32_t> Colours(Display* display, Window window, int x, int y, int w,
                                     int h) const {
    std::vector<std::uint32_t> colours;
    XImage* image = GetImage(display, window, x, y, static_cast<unsigned>(w),
                             static_cast<unsigned>(h), ~0UL, ZPixmap);
    if (image == nullptr) return colours;
    colours.reserve(static_cast<std::size_t>(w) * h);
    for (int row = 0; row < h; ++row) {
      for (int column = 0; column < w; ++column) {
        colours.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFFu);
      }
    }
    XDestroyImage(image);
    return colours;
  }

  // Presses and releases the key of `symbol` on `window`, and waits for the server's
  // reply to a later request: the key's events come before it, so on SDL's own
  // connection Xlib has read them into its queue when this returns.
  void Type(Display* display, Window window, KeySym symbol) const {
    Press(display, window, symbol);
    Sync(display, False);
  }
  // The same, but only sends the requests: the key's events then come on the connection,
  // for whoever reads it next.
  void Press(Display* display, Window window, KeySym symbol) const {
    SetInputFocus(display, window, RevertToParent, CurrentTime);
    const KeyCode code = KeysymToKeycode(display, symbol);
    FakeKeyEvent(display, code, True, 0);
    FakeKeyEvent(display, code, False, 0);
    Flush(display);
  }

  // The window of this title below `parent`, or 0.
  Window Find(Display* display, Window parent, const std::string& title) const {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!QueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
      char* name = nullptr;
      if (FetchName(display, children[i], &name) && name != nullptr) {
        if (title == name) found = children[i];
        Free(name);
      }
      if (found == 0) found = Find(display, children[i], title);
    }
    if (children != nullptr) Free(children);
    return found;
  }

  // Waits up to `seconds` for a window of this title to be shown on the display.
  Window WaitFor(Display* display, const std::string& title, int seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      const Window found = Find(display, RootOf(display), title);
      XWindowAttributes attributes{};
      if (found != 0 && GetWindowAttributes(display, found, &attributes) &&
          attributes.map_state == IsViewable) {
        return found;
      }
      if (std::chrono::steady_clock::now() > end) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
};

}  // namespace keth::test
