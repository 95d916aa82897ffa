// The real program in a window whose display server takes it away (Xvfb, skipped where
// there is none): the server ends, it kills the program's connection as xkill does, or
// another client destroys the window. Each ends the run as closing the window does:
// status 0 and the run's picture written, never a hang or Xlib's exit.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/e2e_support.h"
#include "xvfb_start.h"

namespace keth {
namespace {

enum class Loss { ServerEnds, ClientKilled, WindowDestroyed };

struct LossCase {
  const char* name;
  Loss loss;
};

class TakenAway : public ::testing::TestWithParam<LossCase> {};

TEST_P(TakenAway, EndsTheRunAsClosingTheWindowDoes) {
  test::XClient x;
  if (!x.Load()) GTEST_SKIP() << "no Xlib to act as another client";
  test::XvfbServer server;
  server.Start();
  KETH_REQUIRE_XVFB(server);
  e2e::Sandbox box;
  box.WriteArtwork();
  e2e::RunOptions options;  // no keys: the keyboard types, and nobody does
  options.timeoutSeconds = 30;
  const e2e::RunResult headless = box.Run(options);  // the name field, where it waits
  options.env = {
      {"KETH_HOST", "window"}, {"DISPLAY", server.display()}, {"SDL_AUDIODRIVER", "dummy"}};
  const pid_t game = box.Launch(options);
  Display* display = x.OpenDisplay(server.display().c_str());
  ASSERT_NE(display, nullptr);
  const Window window = x.WaitFor(display, "Keth", 20);
  ASSERT_NE(window, 0u);
  // Shown, and soon at the name field, where it waits for a key.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  switch (GetParam().loss) {
    case Loss::ServerEnds:
      x.CloseDisplay(display);
      display = nullptr;
      server.Stop();
      break;
    case Loss::ClientKilled:
      x.KillClient(display, window);
      break;
    case Loss::WindowDestroyed:
      x.DestroyWindow(display, window);
      break;
  }
  if (display != nullptr) x.Sync(display, False);
  const e2e::RunResult run = box.Collect(game, options);
  if (display != nullptr) x.CloseDisplay(display);
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(run.screen && headless.screen);
  EXPECT_EQ(e2e::FirstDifference(*run.screen, *headless.screen), "");
}

INSTANTIATE_TEST_SUITE_P(Losses, TakenAway,
                         ::testing::Values(LossCase{"ServerEnds", Loss::ServerEnds},
                                           LossCase{"ClientKilled", Loss::ClientKilled},
                                           LossCase{"WindowDestroyed", Loss::WindowDestroyed}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keth
