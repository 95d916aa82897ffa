// Pacing figures of the window host under an X display (Xvfb when none is given): how
// often a waiting game wakes the processor and what CPU that costs (and, for comparison,
// a process that only sleeps on the 3 ms grid), how soon a typed key shows on the screen,
// how steady a 200-pass blink is, and how soon a queued sound starts. A plain program;
// prints its figures.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#define KETH_BINARY ""
#include "../tests/e2e/e2e_support.h"
#include "../tests/host/xvfb_support.h"
#include "host/sdl/window_geometry.h"
#include "host/sdl/window_host.h"
#include "machine/machine.h"
#include "machine/sound_cues.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using keth::e2e::Sandbox;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}
double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// ---- What a process costs: time on a processor and wake-ups, over all its threads. ----

struct Counters {
  double cpuSeconds = 0;  // time the threads ran (schedstat, nanoseconds)
  long switches = 0;      // voluntary and involuntary context switches
};

long Field(const std::string& text, const std::string& name) {
  const std::size_t at = text.find(name);
  return at == std::string::npos ? 0 : std::strtol(text.c_str() + at + name.size(), nullptr, 10);
}

std::string ReadText(const std::string& path) {
  return Sandbox::ReadBytes(path);
}

// Every thread of the process counts: the main thread, SDL's audio thread, and any
// other a library starts. A thread that ended before the second reading is missed.
Counters Read(pid_t pid) {
  Counters counters;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return counters;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string task = tasks + "/" + entry->d_name;
    counters.cpuSeconds += std::strtod(ReadText(task + "/schedstat").c_str(), nullptr) / 1e9;
    const std::string status = ReadText(task + "/status");
    counters.switches +=
        Field(status, "voluntary_ctxt_switches:") + Field(status, "nonvoluntary_ctxt_switches:");
  }
  closedir(dir);
  return counters;
}

struct Cost {
  double cpuPercent = 0;
  double wakeupsPerSecond = 0;
};

// Measures `pid` over `seconds` of wall time (or runs `during` in this thread, which
// then is the process measured).
template <typename During>
Cost Measure(pid_t pid, double seconds, During during) {
  const Counters before = Read(pid);
  const auto start = Clock::now();
  during(start +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
  const Counters after = Read(pid);
  const double wall = Seconds(Clock::now() - start);
  return {100.0 * (after.cpuSeconds - before.cpuSeconds) / wall,
          (after.switches - before.switches) / wall};
}

Cost MeasureChild(pid_t pid, double seconds) {
  return Measure(pid, seconds, [](Clock::time_point end) { std::this_thread::sleep_until(end); });
}

// The X calls the measurements make are loaded at run time, as the window tests do.
using XApi = keth::test::XClient;

// ---- The game binary in a window, started with a key script in a sandbox. ----

struct WindowRun {
  pid_t pid = 0;
  explicit WindowRun(pid_t child) : pid(child) {}
  WindowRun(const Sandbox& box, const std::string& keys, const std::vector<std::string>& args = {},
            const char* audioDriver = nullptr) {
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
      if (audioDriver != nullptr) setenv("SDL_AUDIODRIVER", audioDriver, 1);
      std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
  }
  ~WindowRun() {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
};

// The cost of the game waiting where `keys` leave it, over `seconds` after `settle` s.
Cost WaitCost(const Sandbox& box, const std::string& keys, double seconds,
              const std::vector<std::string>& args = {}, const char* audioDriver = nullptr,
              int settle = 2) {
  WindowRun run(box, keys, args, audioDriver);
  std::this_thread::sleep_for(std::chrono::seconds(settle));
  return MeasureChild(run.pid, seconds);
}

// For comparison: a process that does nothing but sleep to the next point of a grid of
// this pitch (the 3 ms pass grid, or the window host's batch points).
Cost BareGridCost(double seconds, Clock::duration pitch) {
  const pid_t pid = fork();
  if (pid == 0) {
    auto next = Clock::now();
    const auto end = next + std::chrono::seconds(static_cast<int>(seconds) + 4);
    while (next < end) {
      next += pitch;
      std::this_thread::sleep_until(next);
    }
    _exit(0);
  }
  WindowRun run(pid);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  return MeasureChild(pid, seconds);
}

// A station for the player list: a local user and two players, and a new-game request.
bool WriteNewGameStation(const Sandbox& box) {
  const fs::path cfg = fs::read_symlink("/proc/self/exe").parent_path() / "keth-cfg";
  const std::string drive = " --drive '" + box.drive().string() + "'";
  for (const char* args : {" user ANN", " add-player BOB", " add-player CLEO",
                           " add-bbs HOMEBBS --format QWK --c 1"}) {
    const std::string command = "'" + cfg.string() + "'" + drive + args + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
  }
  std::string record(1676, ' ');
  record.replace(40, 8, "NEW GAME");
  record.replace(65, 4, "KETH");
  record.replace(146, 3, "ONE");
  box.WriteDriveFile("KETH/KETH-IN.DAT", record);
  return true;
}

std::string Grab(XApi& x, Display* d, Window w, const keth::PixelRect& r) {
  XImage* image = x.GetImage(d, w, r.x, r.y, r.w, r.h, AllPlanes, ZPixmap);
  if (image == nullptr) return "";
  std::string bytes(image->data, static_cast<std::size_t>(image->bytes_per_line) * r.h);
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
    w = x.Find(d, x.RootOf(d), "Keth");
  }
  std::vector<double> latencies;
  if (w == 0) return latencies;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  XWindowAttributes attributes{};
  x.GetWindowAttributes(d, w, &attributes);
  x.SetInputFocus(d, w, RevertToParent, CurrentTime);
  x.Sync(d, False);
  // The name field: text row 23 from column 20, at the window's picture.
  const keth::PixelRect place = keth::PictureRect(attributes.width, attributes.height);
  const keth::PixelRect field{place.x + 152 * place.w / 640, place.y + 308 * place.h / 350,
                              40 * place.w / 640, 28 * place.h / 350};
  for (int i = 0; i < count; ++i) {
    const KeySym sym = i % 2 == 0 ? XK_a : XK_BackSpace;
    const std::string before = Grab(x, d, w, field);
    const KeyCode code = x.KeysymToKeycode(d, sym);
    const auto sent = Clock::now();
    x.FakeKeyEvent(d, code, True, 0);
    x.FakeKeyEvent(d, code, False, 0);
    x.Sync(d, False);
    while (Grab(x, d, w, field) == before) {
      if (Clock::now() - sent > std::chrono::seconds(2)) break;
    }
    latencies.push_back(Ms(Clock::now() - sent));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  x.CloseDisplay(d);
  return latencies;
}

// ---- In this process: a WindowHost and a Machine. ----

struct InProcess {
  keth::WindowHost host{{}, nullptr};
  keth::Machine machine;
  explicit InProcess(const Sandbox& box) : machine(host, box.drive(), "") {
    host.Attach(machine);
    machine.SetGraphicsMode();
  }
  ~InProcess() { host.Finish(machine); }
};

struct Blinks {
  std::vector<double> periods;  // seconds of each blink of 200 passes
  // Each toggle's time less 0.3 s per toggle since the first: on a steady grid these
  // differ by less than a batch: each pass runs within half a batch of its due time.
  std::vector<double> offsets;
};

// The program's side of a blinking cursor, as the move entry does it: an empty ReadKey
// loop that draws the cursor box on every pass, lit for 100 passes and dark for 100.
Blinks BlinkLoops(const Sandbox& box, int blinks) {
  InProcess p(box);
  Blinks result;
  Clock::time_point first{}, blinkStart{};
  for (int toggle = 0; toggle <= 2 * blinks; ++toggle) {
    const auto now = Clock::now();
    if (toggle == 0) first = blinkStart = now;
    result.offsets.push_back(Seconds(now - first) - 0.3 * toggle);
    if (toggle > 0 && toggle % 2 == 0) {
      result.periods.push_back(Seconds(now - blinkStart));
      blinkStart = now;
    }
    if (toggle == 2 * blinks) break;
    for (int pass = 0; pass < 100; ++pass) {
      p.machine.DrawBox(100, 100, 129, 129, toggle % 2 == 0 ? 15 : 0);
      p.machine.ReadKey();
    }
  }
  return result;
}

// A screen that changes once and then stays still: 200 passes right after the change,
// and the passes made in one second once it has been still for a second.
std::pair<double, long> StillLoop(const Sandbox& box) {
  InProcess p(box);
  p.machine.FillBox(0, 0, 99, 99, 14);
  const auto start = Clock::now();
  for (int pass = 0; pass < 200; ++pass) p.machine.ReadKey();
  std::pair<double, long> result{Seconds(Clock::now() - start), 0};
  while (Clock::now() - start < std::chrono::seconds(1)) p.machine.ReadKey();
  const auto still = Clock::now();
  for (; Clock::now() - still < std::chrono::seconds(1); ++result.second) p.machine.ReadKey();
  return result;
}

// The end-of-game tune played slower, so that it lasts beyond the measurement, while
// the program waits at a still screen (as at the winner's prompt).
Cost TuneCost(const Sandbox& box, double seconds) {
  InProcess p(box);
  p.machine.FillBox(0, 0, 639, 349, 1);
  const auto settle = Clock::now();
  while (Clock::now() - settle < std::chrono::seconds(1)) p.machine.ReadKey();
  p.machine.PlayTune("MBT32");  // 16 sixteenth notes at 32 quarters a minute: 7.5 s
  p.machine.PlayTune(keth::kEndOfGameTune);
  p.machine.PlayTune("T120");
  return Measure(getpid(), seconds, [&](Clock::time_point end) {
    while (Clock::now() < end) p.machine.ReadKey();
  });
}

// Milliseconds from a Beep at a still screen, with the speaker resting, until the main
// thread sees it started (an upper bound of when it started): the program then pauses
// on the 3 ms grid, as a foreground tune does, so it looks every step.
std::vector<double> SoundStarts(const Sandbox& box, int count) {
  std::vector<double> starts;
  keth::WindowHost::Clock::time_point queued{};
  const fs::path log = box.Path("start.log");
  auto sounds = std::make_unique<keth::SoundLog>();
  if (!sounds->Open(log, nullptr)) return starts;
  keth::WindowHost host({}, std::move(sounds));
  {
    keth::Machine machine(host, box.drive(), "");
    host.Attach(machine);
    machine.SetGraphicsMode();
    for (int i = 0; i < count; ++i) {
      const auto rest = Clock::now();
      while (!host.SpeakerResting() || Clock::now() - rest < std::chrono::milliseconds(1200)) {
        machine.ReadKey();
      }
      const auto size = fs::file_size(log);
      queued = Clock::now();
      machine.Beep();
      while (fs::file_size(log) == size && Clock::now() - queued < std::chrono::seconds(2)) {
        host.Pause(machine);
      }
      starts.push_back(Ms(Clock::now() - queued));
    }
    host.Finish(machine);
  }
  return starts;
}

void Summary(const char* what, std::vector<double> values, const char* unit) {
  if (values.empty()) {
    std::printf("%-50s not measured\n", what);
    return;
  }
  std::sort(values.begin(), values.end());
  std::printf("%-50s min %.3f  median %.3f  max %.3f %s (%zu)\n", what, values.front(),
              values[values.size() / 2], values.back(), unit, values.size());
}

void Print(const char* what, const Cost& cost) {
  std::printf("%-50s %6.1f wake-ups/s  %5.2f %% CPU\n", what, cost.wakeupsPerSecond,
              cost.cpuPercent);
}

}  // namespace

int main() {
  XApi x{};
  if (!x.Load()) {
    std::fprintf(stderr, "pacing: libX11/libXtst cannot be loaded\n");
    return 1;
  }
  keth::test::XvfbServer own("1280x1024x24");  // a display of our own when none is given
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    if (!own.Start()) {
      std::fprintf(stderr, "pacing: no display and Xvfb did not start\n");
      return 1;
    }
    setenv("DISPLAY", own.display().c_str(), 1);
  }
  std::printf("display %s\n", std::getenv("DISPLAY"));
  Sandbox box;
  box.WriteArtwork();
  const double window = 10;
  std::fprintf(stderr, "pacing: waits of the game, 12 s each\n");
  Print("name field (still screen)", WaitCost(box, "", window));
  Print("name field, SDL's dummy audio device", WaitCost(box, "", window, {}, "dummy"));
  Print("prompt box (still screen)", WaitCost(box, "ANN<Enter>BOB<Enter>", window));
  Print("move entry, blinking cursor", WaitCost(box, "ANN<Enter>BOB<Enter> ", window));
  Sandbox station;
  station.WriteArtwork("ART/");
  if (WriteNewGameStation(station)) {
    Print("player list (still screen)", WaitCost(station, "", window, {"C:\\ART\\"}));
  }
  // Against the computer, once it has replied (and built its endgame tables in the
  // sandbox's data folder, a few seconds of one core the first time).
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const std::string savedDataHome = dataHome != nullptr ? dataHome : "";
  setenv("XDG_DATA_HOME", box.Path("data").c_str(), 1);
  Print("computer game after its reply (still screen)",
        WaitCost(box, "ANN<Enter> G3F4", window, {"--computer=1"}, nullptr, 10));
  if (dataHome != nullptr) {
    setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  Print("bare sleep on the 3 ms grid",
        BareGridCost(window, std::chrono::microseconds(keth::kPacingStepMicroseconds)));
  Print(
      "bare sleep on the 25 ms batch grid",
      BareGridCost(window, std::chrono::duration_cast<Clock::duration>(keth::WindowHost::kBatch)));
  std::fprintf(stderr, "pacing: a background tune, 7 s each\n");
  Print("background tune, no audio device", TuneCost(box, 6));
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Print("background tune, SDL's dummy audio device", TuneCost(box, 6));
  Summary("Beep to started, resting dummy device", SoundStarts(box, 10), "ms");
  unsetenv("SDL_AUDIODRIVER");
  std::fprintf(stderr, "pacing: key presses\n");
  Summary("key press to changed window", KeyLatencies(x, box, 40), "ms");
  std::fprintf(stderr, "pacing: 20 blinks\n");
  const Blinks blinks = BlinkLoops(box, 20);
  Summary("blink of 200 empty ReadKey passes", blinks.periods, "s");
  const auto [early, late] = std::minmax_element(blinks.offsets.begin(), blinks.offsets.end());
  std::printf("%-50s %.1f ms\n", "spread of the 41 toggles about the 0.3 s grid",
              (*late - *early) * 1000);
  const auto [after, passes] = StillLoop(box);
  std::printf("%-50s %.3f s\n", "200 passes right after a change", after);
  std::printf("%-50s %ld\n", "passes in 1 s at a screen still for 1 s", passes);
  return 0;
}
