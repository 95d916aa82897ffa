// Speed of the machine's screen work that the game does most: page copies around every
// prompt, drawing one piece as the board does, a full-screen fill and a picture strip.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "machine/host.h"
#include "machine/image_block.h"
#include "machine/machine.h"
#include "machine/quiet_host.h"

namespace {

using keth::QuietHost;

struct Bench {
  QuietHost host;
  keth::Machine machine{host, std::filesystem::temp_directory_path(), ""};
  Bench() { machine.SetGraphicsMode(); }
};

void BM_CopyPage(benchmark::State& state) {
  Bench b;
  b.machine.FillBox(0, 0, 639, 349, 3);
  for (auto _ : state) {
    b.machine.CopyPage(0, 1);
    b.machine.CopyPage(1, 0);
    benchmark::DoNotOptimize(b.machine.page(1).data());
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_CopyPage);

// One man as the board draws it: a light red disc with two black rings.
void BM_DrawPiece(benchmark::State& state) {
  Bench b;
  b.machine.FillBox(81, 45, 318, 275, 4);
  for (auto _ : state) {
    b.machine.DrawCircle(185, 117, 14, 12);
    b.machine.FloodFill(185, 117, 12, 12);
    b.machine.DrawCircle(185, 117, 14, 0);
    b.machine.DrawCircle(185, 117, 11, 0);
    benchmark::DoNotOptimize(b.machine.Pixel(185, 117));
  }
}
BENCHMARK(BM_DrawPiece);

void BM_FloodFillScreen(benchmark::State& state) {
  Bench b;
  int colour = 1;
  for (auto _ : state) {
    b.machine.FloodFill(320, 175, colour, 15);
    colour = colour % 14 + 1;
  }
}
BENCHMARK(BM_FloodFillScreen);

// The same fill with a fill colour unlike the border, which has to mark the pixels done.
void BM_FloodFillScreenOtherBorder(benchmark::State& state) {
  Bench b;
  for (auto _ : state) b.machine.FloodFill(320, 175, 2, 15);
}
BENCHMARK(BM_FloodFillScreenOtherBorder);

void BM_PutImageStrip(benchmark::State& state) {
  Bench b;
  keth::IndexedImage image{640, 91, std::vector<std::uint8_t>(640 * 91)};
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<std::uint8_t>(i * 7 % 16);
  const std::vector<std::uint8_t> block = keth::EncodeImageBlock(image);
  for (auto _ : state) {
    b.machine.PutImage(0, 91, block);
    benchmark::DoNotOptimize(b.machine.Pixel(0, 91));
  }
}
BENCHMARK(BM_PutImageStrip);

void BM_PrintTextRow(benchmark::State& state) {
  Bench b;
  const std::string row(80, 'W');
  for (auto _ : state) {
    b.machine.MoveTextCursor(12, 1);
    b.machine.PrintText(row, false);
  }
}
BENCHMARK(BM_PrintTextRow);

}  // namespace

BENCHMARK_MAIN();
