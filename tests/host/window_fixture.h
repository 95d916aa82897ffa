// Test support for the window host: a window host and its machine on a virtual display,
// driven pass by pass, with the colours its window surface shows.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/key_script.h"
#include "host/sdl/window_host.h"
#include "host/sound_log.h"
#include "machine/machine.h"
#include "support/test_host.h"
#include "window_icons.h"
#include "xvfb_start.h"

namespace keth::test {

class WindowHostRun {
 public:
  // Points SDL at `display` (and at an audio device that plays in real time).
  explicit WindowHostRun(const std::string& display) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  ~WindowHostRun() {
    if (host && machine) host->Finish(*machine);
    machine.reset();
    host.reset();
    unsetenv("SDL_VIDEODRIVER");
    std::filesystem::remove_all(folder);
  }

  void Start(const std::string& script = "") {
    auto log = std::make_unique<SoundLog>();
    ASSERT_TRUE(log->Open(folder / "sounds.log", nullptr));
    const KeyScript parsed = ParseKeyScript(script);
    ASSERT_FALSE(parsed.error);
    host = std::make_unique<WindowHost>(parsed.items, std::move(log), WindowIcons());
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

  // The keys ReadKey returns over `passes` passes of a screen that changes on every
  // pass, so that the host never waits for longer than a frame.
  std::vector<std::string> KeysOverChangingScreen(int passes) {
    std::vector<std::string> keys;
    for (int i = 0; i < passes; ++i) {
      machine->FillBox(600, 0, 639, 9, i % 2 == 0 ? 4 : 2);
      std::string key = machine->ReadKey();
      if (!key.empty()) keys.push_back(std::move(key));
    }
    return keys;
  }

  // Passes for two batches: the host has presented what was drawn before (the passes of
  // a batch run together, and present when they wait).
  void ShowChanges() {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 2 * WindowHost::kBatch) machine->ReadKey();
  }

  SDL_Window* window() const { return host->window(); }
  PixelSize WindowSize() const {
    PixelSize size;
    SDL_GetWindowSize(host->window(), &size.w, &size.h);
    return size;
  }

  // The colour the window's surface shows at (x, y), as 0xRRGGBB.
  std::uint32_t SurfaceColour(int x, int y) const {
    SDL_Surface* surface = SDL_GetWindowSurface(host->window());
    if (surface == nullptr || surface->format->BytesPerPixel != 4) return 0xFFFFFFFFu;
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h) return 0xFFFFFFFFu;
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(reinterpret_cast<const std::uint32_t*>(row)[x], surface->format, &r, &g, &b);
    return (r << 16) | (g << 8) | b;
  }

  std::filesystem::path folder = MakeTempFolder();
  std::unique_ptr<WindowHost> host;
  std::unique_ptr<Machine> machine;
};

}  // namespace keth::test
