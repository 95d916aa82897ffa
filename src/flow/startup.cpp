// Start-up and the preparation of each game: random seed, key table, artwork, grids,
// and the choice between local play and play by mail. Also the full-screen pictures.
#include "flow/startup.h"

#include <array>

#include "board/board_model.h"
#include "flow/game.h"
#include "flow/local_game.h"
#include "flow/mail_restore.h"

namespace keth {

namespace {

constexpr std::array<int, 4> kStripRows = {0, 91, 181, 271};

void StoreKeyTable(FlowState& flow) { flow.keys = KeyTable{}; }

}  // namespace

Step StartUp(Game& game) {
  Machine& m = game.m;
  m.SeedRandom(m.SecondsSinceMidnight());
  game.flow.MessageLines.assign(kMessageLineLimit + 1, std::string());
  StoreKeyTable(game.flow);
  LoadArtwork(game);
  return {PrepareGame};
}

Step PrepareGame(Game& game) {
  game.board = BoardState{};
  game.flow.PlayerNames = {};
  game.flow.PlayerFlags = {};
  InitBoard(game.board);
  if (!game.m.CommandLine().empty()) return {RestoreMailGame};
  game.flow.CurrentPlayer = 1;
  return {EnterPlayerNames};
}

void LoadArtwork(Game& game) {
  Machine& m = game.m;
  m.SetGraphicsMode();
  DrawFourStrips(game, "BOARD.001", "BOARD.002", "BOARD.003", "BOARD.004");
  game.flow.GlyphSheet.assign(kGlyphSheetBytes, 0);
  m.LoadImageFile("\\KETH\\CHARS.SET", game.flow.GlyphSheet);
  m.CopyPage(0, 1);
}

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

}  // namespace keth
