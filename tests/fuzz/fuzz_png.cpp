// Fuzz target: a PNG file of any bytes, read as keth-art reads pictures and, when it is
// small enough to be a picture of the game, turned into an image file.
#include <cstdint>
#include <string>

#include "art_convert.h"
#include "art_files.h"
#include "fuzz_support.h"
#include "png/png_io.h"

void keth::fuzz::FuzzOne(Input& in) {
  std::string error;
  const std::string bytes = in.Rest();
  const std::optional<RgbaImage> png =
      ReadPngData(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &error);
  if (!png) {
    Check(!error.empty(), "a refused PNG says why");
    return;
  }
  Check(png->width >= 1 && png->height >= 1 && png->width <= 16384 && png->height <= 16384,
        "a picture read has a sane size");
  Check(png->rgba.size() == static_cast<std::size_t>(png->width) * png->height * 4,
        "four bytes a pixel");
  if (png->width > 640 || png->height > 350) return;
  const IndexedImage indexed = art::QuantiseNearest(art::FromRgba(*png));
  try {
    const std::vector<std::uint8_t> file = art::PictureFile(indexed);
    Check(file.size() >= 7 && file[0] == kImageFileMark, "an image file starts with its mark");
  } catch (const art::ArtError&) {
  }
}
