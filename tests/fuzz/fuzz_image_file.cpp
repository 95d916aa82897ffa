// Fuzz target: an image file of any bytes loaded into a block of the game's sizes, put on
// the screen, used as the glyph sheet for a name, and looked at by keth-art: a stop is
// always one of the machine's texts, and nothing reads or writes outside its bounds.
#include <cstdint>
#include <string>
#include <vector>

#include "art_files.h"
#include "fuzz_support.h"
#include "machine/platform_error.h"
#include "players/player_panel.h"

namespace keth::fuzz {
namespace {

// Loads the file into a block of `capacity` bytes; empty when the machine refuses it.
std::vector<std::uint8_t> Load(Machine& m, std::size_t capacity) {
  std::vector<std::uint8_t> block(capacity, 0);
  try {
    m.LoadImageFile("\\ART\\PIC.FCE", block);
  } catch (const PlatformError& e) {
    Check(IsMachineText(e.text()), "a refused image file stops with a machine text");
    return {};
  }
  return block;
}

void Put(Machine& m, int x, int y, const std::vector<std::uint8_t>& block) {
  try {
    m.PutImage(x, y, block);
  } catch (const PlatformError& e) {
    Check(e.text() == std::string(kIllegalFunctionCall), "PutImage refuses with its one text");
  }
}

// keth-art either builds the letter strip within the screen's bounds or says why not.
void LookAtGlyphs(const std::vector<std::uint8_t>& data) {
  bool drawable = data.size() >= 2600;
  for (int g = 0; g < art::kGlyphCount; ++g)
    drawable = drawable && art::GlyphProblem(data, g).empty();
  try {
    const IndexedImage strip = art::GlyphStrip(data);
    Check(drawable, "keth-art shows only sheets whose letters the game can draw");
    Check(strip.width <= 26 * 640 && strip.height <= 350, "the letter strip stays screen-sized");
  } catch (const art::ArtError&) {
    Check(!drawable, "keth-art refuses a sheet only for a reason");
  }
  try {
    art::DecodePictureData(data);
  } catch (const art::ArtError&) {
  }
}

}  // namespace
}  // namespace keth::fuzz

void keth::fuzz::FuzzOne(Input& in) {
  static const std::size_t capacities[] = {kScratchBlockBytes, kGlyphSheetBytes, 64};
  const std::size_t capacity = capacities[in.Choice(3)];
  const int x = (in.Byte() << 8 | in.Byte()) % 700 - 30;
  const int y = (in.Byte() << 8 | in.Byte()) % 400 - 30;
  const std::string file = in.Rest();
  Drive::Get().Write("ART/PIC.FCE", file);
  FuzzGame g;
  g.machine.SetGraphicsMode();
  const std::vector<std::uint8_t> block = Load(g.machine, capacity);
  if (block.empty()) return;
  Put(g.machine, x, y, block);
  g.game.flow.GlyphSheet = block;
  DrawGlyphText(g.game, x, y, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // keth-art looks at the data the file announces, as it reads it.
  const std::size_t announced =
      static_cast<unsigned char>(file[5]) | static_cast<unsigned char>(file[6]) << 8;
  LookAtGlyphs(std::vector<std::uint8_t>(block.begin(), block.begin() + announced));
}
