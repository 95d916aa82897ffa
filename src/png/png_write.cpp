// Writing PNG files: pictures of EGA colour indices as palette PNGs, and true-colour
// pictures with transparency.
#include <png.h>

#include <cstring>

#include "png/png_io.h"

namespace keth {

namespace {

bool Fail(std::string* error, const std::string& message) {
  if (error != nullptr) *error = message;
  return false;
}

// Writes `pixels` (rows `stride` pixels apart; 0 for as wide as the picture) as a PNG
// of the given size and libpng format, with `colourMap` for a palette format; false with
// libpng's reason when the file cannot be written.
bool WritePng(const std::filesystem::path& path, int width, int height, png_uint_32 format,
              const void* pixels, int stride, const std::uint8_t* colourMap, int colours,
              std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = format;
  png.colormap_entries = static_cast<png_uint_32>(colours);
  if (!png_image_write_to_file(&png, path.c_str(), 0, pixels, stride, colourMap)) {
    const std::string message = png.message;
    png_image_free(&png);
    return Fail(error, "cannot write " + path.string() + ": " + message);
  }
  return true;
}

}  // namespace

bool WriteIndexedPng(const std::filesystem::path& path, const IndexedImage& image,
                     std::string* error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
    return Fail(error, "the picture's size does not match its pixels");
  }
  for (std::uint8_t colour : image.pixels) {
    if (colour > 15) return Fail(error, "a pixel has a colour outside the 16 EGA colours");
  }
  std::uint8_t colourMap[16 * 3];
  for (int i = 0; i < 16; ++i) {
    colourMap[3 * i] = static_cast<std::uint8_t>(kEgaPalette[i] >> 16);
    colourMap[3 * i + 1] = static_cast<std::uint8_t>(kEgaPalette[i] >> 8);
    colourMap[3 * i + 2] = static_cast<std::uint8_t>(kEgaPalette[i]);
  }
  return WritePng(path, image.width, image.height, PNG_FORMAT_RGB_COLORMAP, image.pixels.data(),
                  image.width, colourMap, 16, error);
}

bool WriteRgbaPng(const std::filesystem::path& path, const RgbaImage& image, std::string* error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return Fail(error, "the picture's size does not match its pixels");
  }
  return WritePng(path, image.width, image.height, PNG_FORMAT_RGBA, image.rgba.data(), 0, nullptr,
                  0, error);
}

}  // namespace keth
