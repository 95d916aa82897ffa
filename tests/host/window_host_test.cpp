// The window host on a virtual X display (Xvfb, skipped where there is none): keys from
// SDL events, the script before the keyboard, closing the window, sounds logged as the
// audio device starts them and dropped by EndProgram, pictures from the script.
#include "host/sdl/window_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "host/sdl/window_geometry.h"
#include "presentation/platform_error.h"
#include "support/test_host.h"

namespace keth {
namespace {

namespace fs = std::filesystem;

// One Xvfb server for the whole suite.
class XvfbServer {
 public:
  // Tries a few display numbers: tests running side by side each start their own.
  bool Start() {
    int number = 150 + getpid() % 500;
    for (int attempt = 0; attempt < 10; ++attempt, ++number) {
      if (!fs::exists("/tmp/.X" + std::to_string(number) + "-lock") && StartOn(number)) return true;
    }
    return false;
  }
  bool StartOn(int number) {
    display_ = ":" + std::to_string(number);
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", "1024x768x24", "-noreset",
             "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(number);
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {  // it did not start
        pid_ = 0;
        return false;
      }
      if (fs::exists(socket)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    Stop();
    return false;
  }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

class WindowHostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new XvfbServer;
    running_ = server_->Start();
  }
  static void TearDownTestSuite() {
    server_->Stop();
    delete server_;
  }

  void SetUp() override {
    if (!running_) GTEST_SKIP() << "no Xvfb to open a window on";
    setenv("DISPLAY", server_->display().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // an audio device that plays in real time
  }
  void TearDown() override {
    if (host && machine) host->Finish(*machine);
    machine.reset();
    host.reset();
    fs::remove_all(folder);
  }

  void Start(const std::string& script = "") {
    auto log = std::make_unique<SoundLog>();
    ASSERT_TRUE(log->Open(folder / "sounds.log", nullptr));
    const KeyScript parsed = ParseKeyScript(script);
    ASSERT_FALSE(parsed.error);
    host = std::make_unique<WindowHost>(parsed.items, std::move(log));
    machine = std::make_unique<Machine>(*host, folder, "");
    host->Attach(*machine);
  }

  // The keys ReadKey returns over `passes` passes.
  std::vector<std::string> KeysOver(int passes) {
    std::vector<std::string> keys;
    for (int i = 0; i < passes; ++i) {
      std::string key = machine->ReadKey();
      if (!key.empty()) keys.push_back(std::move(key));
    }
    return keys;
  }

  std::vector<std::string> LogLines() const {
    return e2e::Sandbox::ReadLines(folder / "sounds.log");
  }

  static void PushText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    SDL_PushEvent(&event);
  }
  static void PushKeyDown(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
  }

  static inline XvfbServer* server_ = nullptr;
  static inline bool running_ = false;
  fs::path folder = test::MakeTempFolder();
  std::unique_ptr<WindowHost> host;
  std::unique_ptr<Machine> machine;
};

TEST_F(WindowHostTest, TypedKeysReachTheKeyBufferOnceEach) {
  Start();
  PushKeyDown(SDL_SCANCODE_A, SDLK_a);  // a printable key: its character comes as text
  PushText("a");
  PushKeyDown(SDL_SCANCODE_B, SDLK_b, KMOD_LSHIFT);
  PushText("B");
  PushKeyDown(SDL_SCANCODE_UP, SDLK_UP);
  PushKeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN);
  EXPECT_EQ(KeysOver(20), (std::vector<std::string>{"a", "B", std::string("\0H", 2), "\r"}));
}

TEST_F(WindowHostTest, ScriptIsTypedFirstThenTheKeyboardTakesOver) {
  Start("xy");
  PushText("k");  // typed while the script still types: it waits its turn and is lost
  EXPECT_EQ(KeysOver(20), (std::vector<std::string>{"x", "y"}));
  PushText("z");
  EXPECT_EQ(KeysOver(20), std::vector<std::string>{"z"});
}

TEST_F(WindowHostTest, AltEnterIsNoKey) {
  Start();
  PushKeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
  EXPECT_TRUE(KeysOver(20).empty());
}

// The colour the window's surface shows at (x, y), as 0xRRGGBB.
std::uint32_t SurfaceColour(SDL_Window* window, int x, int y) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return 0xFFFFFFFFu;
  const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(reinterpret_cast<const std::uint32_t*>(row)[x], surface->format, &r, &g, &b);
  return (r << 16) | (g << 8) | b;
}

TEST_F(WindowHostTest, OpensAtTheLargestComfortableSizeAndShowsThePage) {
  Start();
  int w = 0, h = 0;
  SDL_GetWindowSize(host->window(), &w, &h);
  EXPECT_EQ(w, 934);  // a 1024 x 768 display holds 700 rows with room for a frame
  EXPECT_EQ(h, 700);
  machine->FillBox(0, 0, 639, 174, 14);
  machine->FillBox(0, 175, 639, 349, 1);
  KeysOver(2);
  EXPECT_EQ(SurfaceColour(host->window(), 0, 0), 0xFFFF55u);
  EXPECT_EQ(SurfaceColour(host->window(), 933, 349), 0xFFFF55u);
  EXPECT_EQ(SurfaceColour(host->window(), 933, 350), 0x0000AAu);
}

TEST_F(WindowHostTest, AltEnterSwitchesFullScreenWithBlackBars) {
  Start();
  machine->FillBox(0, 0, 639, 349, 14);
  KeysOver(2);
  PushKeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
  KeysOver(20);
  EXPECT_NE(SDL_GetWindowFlags(host->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  int w = 0, h = 0;
  SDL_GetWindowSize(host->window(), &w, &h);
  const PixelRect place = PictureRect(w, h);
  ASSERT_GT(place.x, 0);  // the window now fills the 1024 x 768 display
  EXPECT_EQ(SurfaceColour(host->window(), place.x - 1, h / 2), 0u);
  EXPECT_EQ(SurfaceColour(host->window(), place.x + place.w / 2, place.y + place.h / 2), 0xFFFF55u);
  PushKeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
  KeysOver(20);
  EXPECT_EQ(SDL_GetWindowFlags(host->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

TEST_F(WindowHostTest, ClosingTheWindowEndsTheProgram) {
  Start();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_THROW(KeysOver(20), ProgramEnd);
}

TEST_F(WindowHostTest, SoundsAreLoggedAsTheDeviceStartsThem) {
  Start();
  ASSERT_TRUE(machine->soundQueue().TryPush({Sound::Kind::Tone, 440.0, 0.05}));
  ASSERT_TRUE(machine->soundQueue().TryPush({Sound::Kind::Rest, 0.0, 0.05}));
  for (int i = 0; i < 5000 && LogLines().size() < 2; ++i) host->Pause(*machine);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"tone 440 0.05", "rest 0.05"}));
}

TEST_F(WindowHostTest, EndProgramDropsQueuedSounds) {
  Start();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(machine->soundQueue().TryPush({Sound::Kind::Tone, 440.0, 2.0}));
  }
  for (int i = 0; i < 5000 && LogLines().empty(); ++i) host->Pause(*machine);
  EXPECT_THROW(machine->EndProgram(), ProgramEnd);
  EXPECT_TRUE(machine->soundQueue().Empty());
  for (int i = 0; i < 50; ++i) host->Pause(*machine);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"tone 440 2"});
}

TEST_F(WindowHostTest, ScriptShotPicturesPageZero) {
  const fs::path shot = folder / "shot.png";
  Start("<shot " + shot.string() + ">");
  machine->FillBox(0, 0, 9, 9, 14);
  KeysOver(3);
  const auto picture = e2e::ReadShot(shot);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->at(9, 9), 14);
  EXPECT_EQ(picture->at(10, 9), 0);
}

// The real program in a window, driven by a key script, ends as the headless run does
// and pictures the same screens.
TEST_F(WindowHostTest, WindowRunOfTheProgramMatchesTheHeadlessRun) {
  e2e::Sandbox box;
  box.WriteArtwork();
  e2e::RunOptions options;
  options.keys = "ANN<Enter>BOB<Enter><shot prompt.png><Esc>";
  const e2e::RunResult headless = box.Run(options);
  const auto headlessPrompt = e2e::ReadShot(box.Path("prompt.png"));
  fs::remove(box.Path("prompt.png"));
  options.env = {
      {"KETH_HOST", "window"}, {"DISPLAY", server_->display()}, {"SDL_AUDIODRIVER", "dummy"}};
  const e2e::RunResult window = box.Run(options);
  const auto windowPrompt = e2e::ReadShot(box.Path("prompt.png"));
  EXPECT_EQ(headless.status, 0) << headless.err;
  EXPECT_EQ(window.status, 0) << window.err;
  ASSERT_TRUE(headlessPrompt && windowPrompt && headless.screen && window.screen);
  EXPECT_EQ(e2e::FirstDifference(*windowPrompt, *headlessPrompt), "");
  EXPECT_EQ(e2e::FirstDifference(*window.screen, *headless.screen), "");
  EXPECT_EQ(e2e::ScreenText(*windowPrompt, 22, 3, 12), "ANN , select");
}

}  // namespace
}  // namespace keth
