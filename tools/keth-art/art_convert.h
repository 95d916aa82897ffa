// Turning true-colour pictures into pictures of EGA palette indices: nearest colour,
// Floyd-Steinberg dithering and resizing, as used by the keth-art tool.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/image_block.h"
#include "png/png_io.h"

namespace keth::art {

// A picture as three floats (red, green, blue, 0..255) per pixel, row by row.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<float> rgb;  // width * height * 3 entries
  float* at(int x, int y) { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
  const float* at(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
  }
};

// The RGB picture of a PNG; translucent pixels are blended over black, as the screen
// behind a picture is black.
RgbImage FromRgba(const RgbaImage& image);

// The palette index (0..15) whose colour lies nearest to (r, g, b) in RGB space; on a tie
// the lower index wins.
int NearestColour(float r, float g, float b);

// Every pixel mapped to its nearest palette colour.
IndexedImage QuantiseNearest(const RgbImage& image);

// Floyd-Steinberg error diffusion onto the palette, serpentine, for photographs.
IndexedImage QuantiseDithered(const RgbImage& image);

// The picture resampled to width x height: area averaging where it shrinks, linear
// interpolation where it grows.
RgbImage Resize(const RgbImage& image, int width, int height);

// The palette picture as RGB, for tests and for re-importing.
RgbImage FromIndexed(const IndexedImage& image);

}  // namespace keth::art
