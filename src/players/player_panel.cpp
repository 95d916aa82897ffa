// The right-hand panel: each player's portrait and name in glyph-sheet letters, and the
// marker area filled in the colour of the player whose turn it is.
#include "players/player_panel.h"

#include <algorithm>
#include <span>
#include <vector>

#include "game/game.h"
#include "machine/image_block.h"
#include "machine/machine.h"
#include "machine/texts.h"
#include "players/config_file.h"

namespace keth {

namespace {

struct PanelPlace {
  int portraitX, portraitY;
  int nameX, nameY;  // first line; the second line is 7 pixels lower
};
constexpr PanelPlace kPlaces[3] = {{0, 0, 0, 0}, {405, 2, 510, 57}, {543, 75, 420, 157}};
constexpr int kSecondLineDrop = 7;
constexpr int kGlyphSlotBytes = 100;
constexpr int kGlyphAdvance = 6;
constexpr int kMarkerBorder = 15;

struct NameLines {
  std::string first;
  std::string second;
};

// Everything before the first blank, and everything after it.
NameLines SplitName(const std::string& name) {
  const std::size_t blank = name.find(' ');
  if (blank == std::string::npos) return {name, ""};
  return {name.substr(0, blank), name.substr(blank + 1)};
}

// The computer's own portrait, when the portrait folder holds one.
constexpr const char* kComputerPortrait = "COMPUTER.FCE";

// The portrait file of a player: the computer's own for the computer's seat, else the
// first portrait record of that name with a base name, else the fallback for an empty
// seat or for a player without a portrait.
std::string PortraitFile(Game& game, int player, const std::string& name) {
  ReadPathSettings(game);
  if (player == game.flow.ComputerSeat) {
    const std::string computer = game.config.PortraitDirectory + kComputerPortrait;
    if (game.m.FileExists(computer)) return computer;
    return game.config.PortraitDirectory + "NPH.FCE";
  }
  const FaceListT faces = LoadFaceList(game);
  const std::string& directory = game.config.PortraitDirectory;
  for (int i = 1; i <= faces.count; ++i) {
    const FaceEntry& face = faces.entries[i];
    const std::string base = TrimRight(face.portrait);
    if (TrimRight(face.name) == name && !base.empty()) return directory + base + ".FCE";
  }
  return directory + (name.empty() ? "NPY.FCE" : "NPH.FCE");
}

void DrawPortrait(Game& game, const PanelPlace& place, const std::string& file) {
  std::vector<std::uint8_t> block(kScratchBlockBytes, 0);
  game.m.LoadImageFile(file, block);
  game.m.PutImage(place.portraitX, place.portraitY, block);
}

void DrawPlayer(Game& game, int player) {
  const PanelPlace& place = kPlaces[player];
  const std::string name = TrimRight(game.flow.PlayerNames[player]);
  NameLines lines = SplitName(name);
  DrawPortrait(game, place, PortraitFile(game, player, name));
  if (TrimRight(lines.first).empty()) lines = {"NOT PLAYING", "AT PRESENT"};
  DrawGlyphText(game, place.nameX, place.nameY, lines.first);
  DrawGlyphText(game, place.nameX, place.nameY + kSecondLineDrop, lines.second);
}

// The 100-byte slot of glyph g (1-based), as far as the sheet reaches; empty when it does
// not reach that slot.
std::span<const std::uint8_t> GlyphSlot(const std::vector<std::uint8_t>& sheet, int glyph) {
  const std::size_t offset = static_cast<std::size_t>(kGlyphSlotBytes) * (glyph - 1);
  if (offset >= sheet.size()) return {};
  return std::span<const std::uint8_t>(sheet).subspan(offset).first(
      std::min<std::size_t>(kGlyphSlotBytes, sheet.size() - offset));
}

// A letter is drawn only when its image lies wholly inside its slot and wholly on the
// screen. A sheet's letters are images of their slots: one that announces more pixels
// than its slot holds (a hostile or broken sheet) would draw the next letters' bytes, or
// stop the program past the end of the sheet, so it draws nothing. Near the right edge
// the last letters of a long name are left out instead of stopping the program.
bool FitsItsSlot(std::span<const std::uint8_t> slot) {
  if (slot.size() < 4) return false;
  const BlockSize size = ReadBlockSize(slot);
  return ImageBlockBytes(size.width, size.height) <= slot.size();
}
bool Drawable(int x, int y, std::span<const std::uint8_t> slot) {
  if (!FitsItsSlot(slot)) return false;
  const BlockSize size = ReadBlockSize(slot);
  return x >= 0 && y >= 0 && x + size.width <= kScreenWidth && y + size.height <= kScreenHeight;
}

int MarkerPlayer(const Game& game) {
  return game.flow.CurrentPlayer == 1 ? 1 : 2;
}
int MarkerX(int player) {
  return player == 1 ? 610 : 435;
}
int MarkerY(int player) {
  return (player - 1) * 95 + 40;
}
int MarkerColour(int player) {
  return player == 1 ? 12 : 14;
}

// The largest width and height of the letters of the glyph sheet that can be drawn.
BlockSize LargestGlyph(const std::vector<std::uint8_t>& sheet) {
  BlockSize largest;
  for (int glyph = 1; glyph <= 26; ++glyph) {
    const std::span<const std::uint8_t> slot = GlyphSlot(sheet, glyph);
    if (!FitsItsSlot(slot)) continue;
    const BlockSize size = ReadBlockSize(slot);
    largest.width = std::max(largest.width, size.width);
    largest.height = std::max(largest.height, size.height);
  }
  return largest;
}

constexpr int kNameLength = 25;

}  // namespace

void SaveNameBackdrops(Game& game) {
  const BlockSize glyph = LargestGlyph(game.flow.GlyphSheet);
  for (int player = 1; player <= 2; ++player) {
    std::vector<std::uint8_t>& backdrop = game.flow.NameBackdrops[player];
    backdrop.clear();
    if (glyph.width == 0 || glyph.height == 0) continue;
    const PanelPlace& place = kPlaces[player];
    const int right = place.nameX + kGlyphAdvance * (kNameLength - 1) + glyph.width - 1;
    const int bottom = place.nameY + kSecondLineDrop + glyph.height - 1;
    backdrop = game.m.GetImage(place.nameX, place.nameY, std::min(right, kScreenWidth - 1),
                               std::min(bottom, kScreenHeight - 1));
  }
}

// The names are drawn letter by letter over what the screen shows there, which after
// "Another game" is the screen of the game before: its longer names would show through
// around the new letters. Both name areas get the bare board picture back first, before
// either portrait is drawn, so that no portrait is covered.
void DrawPortraits(Game& game) {
  for (int player = 1; player <= 2; ++player) {
    const std::vector<std::uint8_t>& backdrop = game.flow.NameBackdrops[player];
    if (!backdrop.empty()) game.m.PutImage(kPlaces[player].nameX, kPlaces[player].nameY, backdrop);
  }
  DrawPlayer(game, 1);
  DrawPlayer(game, 2);
}

void DrawGlyphText(Game& game, int x, int y, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 'A' || c > 'Z') continue;
    const std::span<const std::uint8_t> slot = GlyphSlot(game.flow.GlyphSheet, c - 64);
    const int left = x + kGlyphAdvance * static_cast<int>(i);
    if (Drawable(left, y, slot)) game.m.PutImage(left, y, slot);
  }
}

void MarkActivePlayer(Game& game) {
  const int p = MarkerPlayer(game);
  game.m.FloodFill(MarkerX(p), MarkerY(p), MarkerColour(p), kMarkerBorder);
}

void ClearActivePlayer(Game& game) {
  const int p = MarkerPlayer(game);
  game.m.FloodFill(MarkerX(p), MarkerY(p), 0, kMarkerBorder);
}

}  // namespace keth
