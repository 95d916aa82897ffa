// The full-screen pictures, each drawn from its four strip files under the artwork prefix,
// and the pointer that ties the speech bubble to a player's portrait.
#include "machine/pictures.h"

#include <array>
#include <cstdint>
#include <vector>

#include "game/game.h"
#include "machine/machine.h"

namespace keth {

namespace {

constexpr std::array<int, 4> kStripRows = {0, 91, 181, 271};

}  // namespace

void DrawFourStrips(Game& game, const std::string& file1, const std::string& file2,
                    const std::string& file3, const std::string& file4) {
  Machine& m = game.m;
  const std::array<const std::string*, 4> files = {&file1, &file2, &file3, &file4};
  std::vector<std::uint8_t> scratch(kScratchBlockBytes, 0);
  for (std::size_t k = 0; k < files.size(); ++k) {
    m.LoadImageFile(m.CommandLine() + *files[k], scratch);
    m.PutImage(0, kStripRows[k], scratch);
  }
}

void ShowBubble(Game& game) {
  DrawFourStrips(game, "BUBBLE.001", "BUBBLE.002", "BUBBLE.003", "BUBBLE.004");
}

void DrawBubbleTail(Game& game, int player) {
  if (player != 1 && player != 2) return;
  const int fromX = player == 1 ? 415 : 555;
  const int toX = player == 1 ? 330 : 385;
  const int top = player == 1 ? 70 : 130;
  Machine& m = game.m;
  for (int y = top; y <= top + 10; ++y) m.DrawLine(fromX, y, toX, y + 50, 0);
  for (int y : {top, top + 1, top + 10, top + 11}) m.DrawLine(fromX, y, toX, y + 50, 15);
}

}  // namespace keth
