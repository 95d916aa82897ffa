// Pacing figures of the window host under an X display (Xvfb when none is given): the
// CPU a waiting game costs (and, for comparison, a process that only sleeps on the same
// grid), how soon a typed key shows on the screen, and how long a loop of 200 empty
// ReadKey passes lasts. A plain program; prints its figures.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#define KETH_BINARY ""
#include "../tests/e2e/e2e_support.h"
#include "host/sdl/window_host.h"
#include "presentation/machine.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using keth::e2e::Sandbox;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The few Xlib and XTest calls the measurements need, loaded at run time so the
// program builds without the X development packages.
struct XApi {
  Display* (*OpenDisplay)(const char*);
  int (*CloseDisplay)(Display*);
  Window (*RootOf)(Display*);
  Status (*QueryTree)(Display*, Window, Window*, Window*, Window**, unsigned*);
  Status (*FetchName)(Display*, Window, char**);
  int (*Free)(void*);
  Bool (*TranslateCoordinates)(Display*, Window, Window, int, int, int*, int*, Window*);
  XImage* (*GetImage)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
  KeyCode (*KeysymToKeycode)(Display*, KeySym);
  int (*SetInputFocus)(Display*, Window, int, Time);
  int (*Sync)(Display*, Bool);
  int (*FakeKeyEvent)(Display*, unsigned, Bool, unsigned long);

  bool Load() {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (x11 == nullptr || xtst == nullptr) return false;
    bool ok = true;
    auto get = [&](void* lib, const char* name, auto& fn) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      ok = ok && fn != nullptr;
    };
    get(x11, "XOpenDisplay", OpenDisplay);
    get(x11, "XCloseDisplay", CloseDisplay);
    get(x11, "XDefaultRootWindow", RootOf);
    get(x11, "XQueryTree", QueryTree);
    get(x11, "XFetchName", FetchName);
    get(x11, "XFree", Free);
    get(x11, "XTranslateCoordinates", TranslateCoordinates);
    get(x11, "XGetImage", GetImage);
    get(x11, "XKeysymToKeycode", KeysymToKeycode);
    get(x11, "XSetInputFocus", SetInputFocus);
    get(x11, "XSync", Sync);
    get(xtst, "XTestFakeKeyEvent", FakeKeyEvent);
    return ok;
  }
};

// An Xvfb server of our own when no display is given.
struct OwnDisplay {
  pid_t pid = 0;
  ~OwnDisplay() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  bool Start(XApi& x) {
    int number = 97;
    while (fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) ++number;
    const std::string name = ":" + std::to_string(number);
    pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1280x1024x24", "-noreset", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    setenv("DISPLAY", name.c_str(), 1);
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (Display* d = x.OpenDisplay(name.c_str())) {
        x.CloseDisplay(d);
        return true;
      }
    }
    return false;
  }
};

// The game binary in a window, started with a key script in a sandbox.
struct WindowRun {
  pid_t pid = 0;
  explicit WindowRun(pid_t child) : pid(child) {}
  WindowRun(const Sandbox& box, const std::string& keys) {
    Sandbox::WriteBytes(box.Path("keys.txt"), keys);
    const fs::path binary = fs::read_symlink("/proc/self/exe").parent_path() / "keth";
    pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      setenv("KETH_HOST", "window", 1);
      setenv("KETH_DRIVE", box.drive().c_str(), 1);
      setenv("KETH_KEYS", box.Path("keys.txt").c_str(), 1);
      execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~WindowRun() {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  long CpuTicks() const {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (f == nullptr) return -1;
    char buffer[2048] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    std::string stat(buffer, n);
    std::size_t at = stat.rfind(')');
    long values[15] = {};
    for (int field = 3; field <= 15 && at != std::string::npos; ++field) {
      at = stat.find(' ', at + 1);
      values[field - 1] = std::strtol(stat.c_str() + at + 1, nullptr, 10);
    }
    return values[13] + values[14];  // utime + stime
  }
};

// CPU share of one core that a running process uses over `seconds`, after 2 s to settle.
double MeasuredShare(WindowRun& run, int seconds) {
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long before = run.CpuTicks();
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const long after = run.CpuTicks();
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  return 100.0 * (after - before) / sysconf(_SC_CLK_TCK) / wall;
}

// CPU share of one core over `seconds`, after the program has settled at its wait.
double CpuShare(const Sandbox& box, const std::string& keys, int seconds) {
  WindowRun run(box, keys);
  return MeasuredShare(run, seconds);
}

// For comparison: the CPU share of a process that does nothing but sleep to the next step
// of the same grid, measured as CpuShare measures the game.
double BareGridShare(int seconds) {
  const pid_t pid = fork();
  if (pid == 0) {
    auto next = Clock::now();
    const auto end = next + std::chrono::seconds(seconds + 4);
    while (next < end) {
      next += std::chrono::microseconds(keth::kPacingStepMicroseconds);
      std::this_thread::sleep_until(next);
    }
    _exit(0);
  }
  WindowRun run(pid);
  return MeasuredShare(run, seconds);
}

Window FindWindow(XApi& x, Display* d, Window parent, const char* title) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (!x.QueryTree(d, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* name = nullptr;
    if (x.FetchName(d, children[i], &name) && name != nullptr) {
      if (std::string(name) == title) found = children[i];
      x.Free(name);
    }
    if (found == 0) found = FindWindow(x, d, children[i], title);
  }
  if (children != nullptr) x.Free(children);
  return found;
}

std::string Grab(XApi& x, Display* d, Window w, int left, int top, int width, int height) {
  XImage* image = x.GetImage(d, w, left, top, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return "";
  std::string bytes(image->data, static_cast<std::size_t>(image->bytes_per_line) * height);
  image->f.destroy_image(image);
  return bytes;
}

// Milliseconds from a key press sent to the X server until the window shows its
// effect, for `count` presses that alternate a letter and Backspace in the name field.
std::vector<double> KeyLatencies(XApi& x, const Sandbox& box, int count) {
  WindowRun run(box, "");
  Display* d = x.OpenDisplay(nullptr);
  Window w = 0;
  for (int i = 0; i < 100 && w == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    w = FindWindow(x, d, x.RootOf(d), "Keth");
  }
  std::vector<double> latencies;
  if (w == 0) return latencies;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  x.SetInputFocus(d, w, RevertToParent, CurrentTime);
  x.Sync(d, False);
  // The name field: text row 23 from column 20, at the window's scale (k = 2).
  const int left = 152 * 934 / 640, top = 308 * 2, width = 40, height = 28;
  for (int i = 0; i < count; ++i) {
    const KeySym sym = i % 2 == 0 ? XK_a : XK_BackSpace;
    const std::string before = Grab(x, d, w, left, top, width, height);
    const KeyCode code = x.KeysymToKeycode(d, sym);
    const auto sent = Clock::now();
    x.FakeKeyEvent(d, code, True, 0);
    x.FakeKeyEvent(d, code, False, 0);
    x.Sync(d, False);
    while (Grab(x, d, w, left, top, width, height) == before) {
      if (Clock::now() - sent > std::chrono::seconds(2)) break;
    }
    latencies.push_back(Ms(Clock::now() - sent));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  x.CloseDisplay(d);
  return latencies;
}

// The program's side of a blinking cursor: 200 passes of an empty ReadKey loop that
// draws the cursor box on every pass, lit for 100 passes and dark for 100.
std::vector<double> BlinkLoops(const Sandbox& box, int loops) {
  keth::WindowHost host({}, nullptr);
  std::vector<double> seconds;
  {
    keth::Machine machine(host, box.drive(), "");
    host.Attach(machine);
    machine.SetGraphicsMode();
    for (int loop = 0; loop < loops; ++loop) {
      const auto start = Clock::now();
      for (int pass = 0; pass < 200; ++pass) {
        machine.DrawBox(100, 100, 129, 129, pass < 100 ? 15 : 0);
        machine.ReadKey();
      }
      seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    host.Finish(machine);
  }
  return seconds;
}

// A screen that changes once and then stays still: 200 passes right after the change,
// and the passes made in one second once it has been still for a second.
std::pair<double, long> StillLoop(const Sandbox& box) {
  keth::WindowHost host({}, nullptr);
  std::pair<double, long> result;
  {
    keth::Machine machine(host, box.drive(), "");
    host.Attach(machine);
    machine.SetGraphicsMode();
    machine.FillBox(0, 0, 99, 99, 14);
    const auto start = Clock::now();
    for (int pass = 0; pass < 200; ++pass) machine.ReadKey();
    result.first = std::chrono::duration<double>(Clock::now() - start).count();
    while (Clock::now() - start < std::chrono::seconds(1)) machine.ReadKey();
    const auto still = Clock::now();
    for (result.second = 0; Clock::now() - still < std::chrono::seconds(1); ++result.second) {
      machine.ReadKey();
    }
    host.Finish(machine);
  }
  return result;
}

void Summary(const char* what, std::vector<double> values, const char* unit) {
  if (values.empty()) {
    std::printf("%-44s not measured\n", what);
    return;
  }
  std::sort(values.begin(), values.end());
  std::printf("%-44s min %.3f  median %.3f  max %.3f %s (%zu runs)\n", what, values.front(),
              values[values.size() / 2], values.back(), unit, values.size());
}

}  // namespace

int main() {
  XApi x{};
  if (!x.Load()) {
    std::fprintf(stderr, "pacing: libX11/libXtst cannot be loaded\n");
    return 1;
  }
  OwnDisplay own;
  const char* display = std::getenv("DISPLAY");
  if ((display == nullptr || *display == '\0') && !own.Start(x)) {
    std::fprintf(stderr, "pacing: no display and Xvfb did not start\n");
    return 1;
  }
  std::printf("display %s\n", std::getenv("DISPLAY"));
  Sandbox box;
  box.WriteArtwork();
  std::printf("%-44s %.2f %%\n", "CPU, name field waiting (10 s)", CpuShare(box, "", 10));
  std::printf("%-44s %.2f %%\n", "CPU, prompt box waiting (10 s)",
              CpuShare(box, "ANN<Enter>BOB<Enter>", 10));
  std::printf("%-44s %.2f %%\n", "CPU, blinking move cursor (10 s)",
              CpuShare(box, "ANN<Enter>BOB<Enter> ", 10));
  std::printf("%-44s %.2f %%\n", "CPU, bare sleep on the same grid (10 s)", BareGridShare(10));
  Summary("key press to changed window", KeyLatencies(x, box, 40), "ms");
  Summary("200 empty ReadKey passes, screen changing", BlinkLoops(box, 10), "s");
  const auto [after, passes] = StillLoop(box);
  std::printf("%-44s %.3f s\n", "200 passes right after a change", after);
  std::printf("%-44s %ld\n", "passes in 1 s at a screen still for 1 s", passes);
  return 0;
}
