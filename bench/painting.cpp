// Speed of painting page 0 into the window's pixels: a whole picture at the sizes a
// window takes (whole factors and sharp bilinear ones), and the few rows of a change.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/sdl/page_painter.h"

namespace {

std::array<std::uint32_t, 16> Colours() {
  std::array<std::uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[i] = 0xFF000000u | (0x0A0B0Cu * i);
  return colours;
}

// A busy page: text-like detail everywhere, so no row is one colour.
std::unique_ptr<keth::Page> BusyPage() {
  auto page = std::make_unique<keth::Page>();
  for (int y = 0; y < keth::kScreenHeight; ++y) {
    for (int x = 0; x < keth::kScreenWidth; ++x) {
      (*page)[static_cast<std::size_t>(y) * keth::kScreenWidth + x] =
          static_cast<std::uint8_t>((x * 5 + y * 3 + (x ^ y)) % 16);
    }
  }
  return page;
}

// Arguments: picture width and height; the page area painted, left, top, right, bottom.
void BM_Paint(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const keth::PageArea area{static_cast<int>(state.range(2)), static_cast<int>(state.range(3)),
                            static_cast<int>(state.range(4)), static_cast<int>(state.range(5))};
  const auto page = BusyPage();
  const auto colours = Colours();
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  const keth::PixelTarget target{pixels.data(), w, w, h};
  keth::PagePainter painter;
  for (auto _ : state) {
    benchmark::DoNotOptimize(painter.Paint(*page, colours, target, {0, 0, w, h}, area));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Paint)
    ->ArgNames({"w", "h", "left", "top", "right", "bottom"})
    ->Args({933, 700, 0, 0, 639, 349})      // rows a whole factor, columns sharp bilinear
    ->Args({960, 720, 0, 0, 639, 349})      // the opening size on a 1280 x 720 display
    ->Args({1024, 768, 0, 0, 639, 349})     // on 1366 x 768 and 1024 x 768
    ->Args({1400, 1050, 0, 0, 639, 349})    // rows a whole factor
    ->Args({1440, 1080, 0, 0, 639, 349})    // full screen on 1920 x 1080
    ->Args({1920, 1440, 0, 0, 639, 349})    // full screen on 2560 x 1440
    ->Args({1280, 700, 0, 0, 639, 349})     // both whole factors
    ->Args({1440, 1080, 0, 100, 639, 129})  // the rows of a cursor box
    ->Args({1440, 1080, 50, 100, 79, 129})  // a cursor box
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
