// Start-up and the preparation of each game: random seed, key table, artwork, grids,
// and the choice between local play and play by mail. Also the full-screen pictures.
#include "flow/startup.h"

#include <array>

#include "flow/computer_game.h"
#include "flow/local_game.h"
#include "flow/mail_restore.h"
#include "game/game.h"
#include "machine/machine.h"
#include "machine/pictures.h"
#include "players/player_panel.h"
#include "rules/board_model.h"

namespace keth {

namespace {

void StoreKeyTable(FlowState& flow) {
  flow.keys = KeyTable{};
}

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
  if (game.flow.ComputerLevel > 0) return {EnterNamesAgainstComputer};
  return {EnterPlayerNames};
}

void LoadArtwork(Game& game) {
  Machine& m = game.m;
  m.SetGraphicsMode();
  DrawFourStrips(game, "BOARD.001", "BOARD.002", "BOARD.003", "BOARD.004");
  game.flow.GlyphSheet.assign(kGlyphSheetBytes, 0);
  m.LoadImageFile("\\KETH\\CHARS.SET", game.flow.GlyphSheet);
  SaveNameBackdrops(game);
  m.CopyPage(0, 1);
}

}  // namespace keth
