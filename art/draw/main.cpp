// keth-art-draw: draws the sources of the bundled artwork as PNG pictures, and writes the
// sample configuration that gives the sample players their portraits (the computer's
// portrait has no record: the game finds it by its file name).
// Usage: keth-art-draw OUTDIR BASENAME... (the sample portraits the build expects).
#include <fstream>
#include <iostream>
#include <set>

#include "pictures.h"

namespace {

using keth::draw::Canvas;

bool WritePalettePng(const std::filesystem::path& path, const Canvas& canvas) {
  std::string error;
  if (keth::WriteIndexedPng(path, canvas.image(), &error)) return true;
  std::cerr << "keth-art-draw: " << path.string() << ": " << error << "\n";
  return false;
}

bool WriteTrueColourPng(const std::filesystem::path& path, const keth::RgbaImage& image) {
  std::string error;
  if (keth::WriteRgbaPng(path, image, &error)) return true;
  std::cerr << "keth-art-draw: " << error << "\n";
  return false;
}

std::string Padded(const std::string& text, std::size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// 80-byte records: "P" with the portrait directory, then one "C" record ("N" = in use,
// player name in 25 characters, portrait base name in 8) per sample player.
bool WriteSampleConfig(const std::filesystem::path& path) {
  std::string records = Padded("P\\KETH\\FACES\\", 80);
  for (const auto& player : keth::draw::SamplePlayers()) {
    records += Padded("CN" + Padded(player.name, 25) + Padded(player.baseName, 8), 80);
  }
  std::ofstream out(path, std::ios::binary);
  out << records;
  return static_cast<bool>(out.flush());
}

bool ExpectedPortraits(int argc, char** argv) {
  std::set<std::string> wanted(argv + 2, argv + argc), drawn;
  for (const auto& player : keth::draw::SamplePlayers()) drawn.insert(player.baseName);
  if (wanted == drawn) return true;
  std::cerr << "keth-art-draw: the build lists other sample portraits than the ones drawn:";
  for (const auto& name : drawn) std::cerr << " " << name;
  std::cerr << "\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: keth-art-draw OUTDIR BASENAME...\n";
    return 2;
  }
  if (!ExpectedPortraits(argc, argv)) return 1;
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  bool ok = WritePalettePng(out / "board.png", keth::draw::DrawBoardPicture()) &&
            WritePalettePng(out / "bubble.png", keth::draw::DrawBubblePicture()) &&
            WritePalettePng(out / "glyphs.png", keth::draw::DrawGlyphStrip()) &&
            WritePalettePng(out / "npy.png", keth::draw::DrawEmptySeat()) &&
            WritePalettePng(out / "nph.png", keth::draw::DrawNoPortrait()) &&
            WriteTrueColourPng(out / "computer.png", keth::draw::RenderComputerPortrait()) &&
            WriteSampleConfig(out / "keth-cfg.dat");
  for (const auto& player : keth::draw::SamplePlayers()) {
    ok = ok && WriteTrueColourPng(out / ("face-" + player.baseName + ".png"),
                                  keth::draw::RenderSampleFace(player.baseName));
  }
  return ok ? 0 : 1;
}
