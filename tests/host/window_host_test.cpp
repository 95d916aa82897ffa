// The window host on a virtual X display (Xvfb, skipped where there is none): keys from
// SDL events and from the X server, clicks and taps, the pointer's shape, the script
// before the keyboard, closing the window, sounds logged as the audio device starts
// them, dropped by EndProgram, and the device resting between them, pictures from the
// script, the plain waits of another video driver, and the real program in a window.
#include "host/sdl/window_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "game/game.h"
#include "host/sdl/display_watch.h"
#include "machine/platform_error.h"
#include "machine/prompt_box.h"
#include "window_fixture.h"

// Last: Xlib's macros (None, Bool, Status) must not reach the headers above.
#include <SDL_syswm.h>
#include <X11/keysym.h>

namespace keth {
namespace {

namespace fs = std::filesystem;

class WindowHostUnderXvfb : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new test::XvfbServer;
    server_->Start();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    KETH_REQUIRE_XVFB(*server_);
    run_ = std::make_unique<test::WindowHostRun>(server_->display());
  }
  void TearDown() override { run_.reset(); }

  void Start(const std::string& script = "") { run_->Start(script); }
  Machine& machine() { return *run_->machine; }
  WindowHost& host() { return *run_->host; }
  std::vector<std::string> KeysOver(int passes) { return run_->KeysOver(passes); }
  std::vector<std::string> KeysOverChangingScreen(int passes) {
    return run_->KeysOverChangingScreen(passes);
  }
  std::vector<std::string> LogLines() const {
    return e2e::Sandbox::ReadLines(run_->folder / "sounds.log");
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

  static inline test::XvfbServer* server_ = nullptr;
  std::unique_ptr<test::WindowHostRun> run_;
};

TEST_F(WindowHostUnderXvfb, TypedKeysReachTheKeyBufferOnceEach) {
  Start();
  PushKeyDown(SDL_SCANCODE_A, SDLK_a);  // a printable key: its character comes as text
  PushText("a");
  PushKeyDown(SDL_SCANCODE_B, SDLK_b, KMOD_LSHIFT);
  PushText("B");
  PushKeyDown(SDL_SCANCODE_UP, SDLK_UP);
  PushKeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN);
  EXPECT_EQ(KeysOver(20), (std::vector<std::string>{"a", "B", std::string("\0H", 2), "\r"}));
}

// Events in SDL's own queue (pushed by SDL itself or by another thread) need no asking of
// the display: every ReadKey reads the queue, and a key found there is waiting.
TEST_F(WindowHostUnderXvfb, AKeyInSdlsQueueIsTakenByTheNextReadKey) {
  Start();
  KeysOverChangingScreen(5);
  for (const char* key : {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"}) {
    PushText(key);
    EXPECT_EQ(machine().ReadKey(), key);
  }
}

// At a still screen the host blocks on the display; a key already in SDL's queue is
// taken without that wait.
TEST_F(WindowHostUnderXvfb, AKeyInSdlsQueueIsTakenAtAStillScreen) {
  Start();
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < WindowHost::kStillScreen * 2) {
    machine().ReadKey();
  }
  PushText("s");
  EXPECT_EQ(KeysOver(2), std::vector<std::string>{"s"});
}

TEST_F(WindowHostUnderXvfb, WaitsWatchTheDisplayConnection) {
  Start();
  EXPECT_TRUE(host().WatchesDisplay());
}

// Events Xlib has read along with a reply leave nothing on the connection that a wait
// could see; the host still takes such a key at the next ReadKey, not at its next asking
// of SDL for events by the clock.
TEST_F(WindowHostUnderXvfb, AKeyXlibHasAlreadyReadIsTakenByTheNextReadKey) {
  test::XClient x;
  if (!x.Load()) GTEST_SKIP() << "no XTest library";
  Start();
  ASSERT_TRUE(host().WatchesDisplay());
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(host().window(), &info));
  DisplayWatch watch;
  watch.Attach(host().window());
  for (const KeySym symbol : {XK_k, XK_m}) {
    // Long enough without events for the host to ask SDL only every kQuietPumpGap.
    KeysOverChangingScreen(150);
    x.Type(info.info.x11.display, info.info.x11.window, symbol);
    ASSERT_TRUE(watch.Queued());
    EXPECT_EQ(machine().ReadKey(), symbol == XK_k ? "k" : "m");
  }
  EXPECT_TRUE(KeysOverChangingScreen(20).empty());  // each key came once
}

// A key typed while the program is busy (no ReadKey runs) has reached the host when the
// next prompt appears: the prompt's flush throws it away, whether it waits in Xlib's
// queue, on the display's connection or in SDL's queue, and only a key typed while the
// prompt is shown answers it.
TEST_F(WindowHostUnderXvfb, AKeyTypedWhileBusyDoesNotAnswerTheNextPrompt) {
  test::XClient x;
  if (!x.Load()) GTEST_SKIP() << "no XTest library";
  Start();
  ASSERT_TRUE(host().WatchesDisplay());
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(host().window(), &info));
  Display* display = info.info.x11.display;
  Game game(machine());
  KeysOverChangingScreen(20);  // the window is shown and has the focus
  for (const char* where : {"Xlib", "connection", "SDL"}) {
    const std::string place = where;
    if (place == "Xlib") x.Type(display, info.info.x11.window, XK_y);
    if (place == "connection") {
      x.Press(display, info.info.x11.window, XK_y);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the server sends it
    }
    if (place == "SDL") PushText("y");
    // The answer, typed until the prompt has taken a key: the first may come before the
    // prompt is shown and be thrown away too.
    std::atomic<bool> answered = false;
    std::thread typist([&answered] {
      while (!answered) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PushText("n");
      }
    });
    const std::string key = AskKey(game, "Do you want to resign (Y)?", 14);
    answered = true;
    typist.join();
    EXPECT_EQ(key, "N") << "a Y typed ahead in " << where;
    KeysOverChangingScreen(20);  // the answers typed after it
  }
}

// With another video driver, asked for by name, there is no connection to watch: the
// waits are plain sleeps and SDL is asked for events every frame; keys and pictures work
// as ever.
TEST_F(WindowHostUnderXvfb, WithoutX11KeysAndPicturesWorkAsEver) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  Start();
  EXPECT_FALSE(host().WatchesDisplay());
  machine().FillBox(0, 0, 639, 349, 14);
  PushText("z");
  EXPECT_EQ(KeysOver(3), std::vector<std::string>{"z"});
  run_->ShowChanges();
  EXPECT_EQ(run_->SurfaceColour(0, 0), 0xFFFF55u);
}

// SDL makes mouse events of touches (their `which` is SDL_TOUCH_MOUSEID): a tap is a
// click. At a message a click with the main button goes on; the other buttons do nothing.
TEST_F(WindowHostUnderXvfb, ClicksAndTapsAtAMessageTypeTheKeyThatGoesOn) {
  Start();
  KeysOverChangingScreen(5);  // painted: the picture's place is known
  const PixelSize size = run_->WindowSize();
  const auto click = [&](Uint8 button, Uint32 which) {
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event event{};
      event.type = type;
      event.button.which = which;
      event.button.button = button;
      event.button.clicks = 1;
      event.button.x = size.w / 2;
      event.button.y = size.h / 2;
      SDL_PushEvent(&event);
    }
    std::vector<std::string> keys;
    for (int i = 0; i < 20; ++i) {
      std::string key = machine().ReadKey(MessageHint('\r'));
      if (!key.empty()) keys.push_back(key);
    }
    return keys;
  };
  EXPECT_EQ(click(SDL_BUTTON_LEFT, 0), std::vector<std::string>{"\r"});
  EXPECT_EQ(click(SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), std::vector<std::string>{"\r"});
  EXPECT_TRUE(click(SDL_BUTTON_RIGHT, 0).empty());
  EXPECT_TRUE(click(SDL_BUTTON_MIDDLE, 0).empty());
}

// A hand where a click acts (anywhere at a message), the arrow where it does nothing (at
// a question only a typed key answers); hidden once a key is typed, back when it moves.
TEST_F(WindowHostUnderXvfb, ThePointerShowsWhereAClickActsAndHidesWhileTyping) {
  Start();
  KeysOverChangingScreen(5);
  const PixelSize size = run_->WindowSize();
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = size.w / 2;
  motion.motion.y = size.h / 2;
  SDL_PushEvent(&motion);
  for (int i = 0; i < 5; ++i) machine().ReadKey(MessageHint());
  EXPECT_EQ(host().pointerShape(), PointerShape::Hand);
  SDL_Cursor* hand = SDL_GetCursor();
  for (int i = 0; i < 5; ++i) machine().ReadKey(WaitHint{});
  EXPECT_EQ(host().pointerShape(), PointerShape::Arrow);
  EXPECT_NE(SDL_GetCursor(), hand);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  PushText("a");
  EXPECT_EQ(KeysOver(5), std::vector<std::string>{"a"});
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  SDL_PushEvent(&motion);
  KeysOver(5);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(WindowHostUnderXvfb, ScriptIsTypedFirstThenTheKeyboardTakesOver) {
  Start("xy");
  PushText("k");  // typed while the script still types: it waits its turn and is lost
  EXPECT_EQ(KeysOver(20), (std::vector<std::string>{"x", "y"}));
  PushText("z");
  EXPECT_EQ(KeysOver(20), std::vector<std::string>{"z"});
}

TEST_F(WindowHostUnderXvfb, AltEnterIsNoKey) {
  Start();
  PushKeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
  EXPECT_TRUE(KeysOver(20).empty());
}

TEST_F(WindowHostUnderXvfb, ClosingTheWindowEndsTheProgram) {
  Start();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_THROW(KeysOver(20), ProgramEnd);
}

TEST_F(WindowHostUnderXvfb, SoundsAreLoggedAsTheDeviceStartsThem) {
  Start();
  ASSERT_TRUE(machine().soundQueue().TryPush({Sound::Kind::Tone, 440.0, 0.05}));
  ASSERT_TRUE(machine().soundQueue().TryPush({Sound::Kind::Rest, 0.0, 0.05}));
  host().SoundQueued(machine());
  for (int i = 0; i < 5000 && LogLines().size() < 2; ++i) host().Pause(machine());
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"tone 440 0.05", "rest 0.05"}));
}

TEST_F(WindowHostUnderXvfb, EndProgramDropsQueuedSounds) {
  Start();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(machine().soundQueue().TryPush({Sound::Kind::Tone, 440.0, 2.0}));
  }
  host().SoundQueued(machine());
  for (int i = 0; i < 5000 && LogLines().empty(); ++i) host().Pause(machine());
  EXPECT_THROW(machine().EndProgram(), ProgramEnd);
  EXPECT_TRUE(machine().soundQueue().Empty());
  for (int i = 0; i < 50; ++i) host().Pause(machine());
  EXPECT_EQ(LogLines(), std::vector<std::string>{"tone 440 2"});
}

// Once nothing has sounded for a while the device's thread is held still; a sound queued
// then plays at once, and the device rests again after it.
TEST_F(WindowHostUnderXvfb, TheSpeakerRestsBetweenSounds) {
  Start();
  EXPECT_FALSE(host().SpeakerResting());  // a fresh device plays silence for a while
  const auto rested = [&] {
    const auto start = std::chrono::steady_clock::now();
    while (!host().SpeakerResting() &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
      host().Pause(machine());
    }
    return host().SpeakerResting();
  };
  ASSERT_TRUE(rested());
  machine().Beep();
  EXPECT_FALSE(host().SpeakerResting());
  for (int i = 0; i < 5000 && LogLines().empty(); ++i) host().Pause(machine());
  EXPECT_EQ(LogLines(), std::vector<std::string>{"beep"});
  EXPECT_TRUE(rested());
  machine().PlayTune("MBL64O4C");
  EXPECT_FALSE(host().SpeakerResting());
  for (int i = 0; i < 5000 && LogLines().size() < 2; ++i) host().Pause(machine());
  EXPECT_EQ(LogLines().size(), 2u);
}

TEST_F(WindowHostUnderXvfb, ScriptShotPicturesPageZero) {
  const fs::path shot = run_->folder / "shot.png";
  Start("<shot " + shot.string() + ">");
  machine().FillBox(0, 0, 9, 9, 14);
  KeysOver(3);
  const auto picture = e2e::ReadShot(shot);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->at(9, 9), 14);
  EXPECT_EQ(picture->at(10, 9), 0);
}

// The real program in a window, driven by a key script, ends as the headless run does
// and pictures the same screens.
TEST_F(WindowHostUnderXvfb, WindowRunOfTheProgramMatchesTheHeadlessRun) {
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
