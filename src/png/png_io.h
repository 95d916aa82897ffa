// Reading and writing PNG pictures for screenshots and the artwork tools: palette
// pictures of the 16 EGA colours and true-colour pictures with transparency.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "machine/image_block.h"

namespace keth {

// The 16 EGA palette colours as 0xRRGGBB.
inline constexpr std::uint32_t kEgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Writes a picture of colour indices in the EGA palette colours; false with a message
// in `error` when the file cannot be written.
bool WriteIndexedPng(const std::filesystem::path& path, const IndexedImage& image,
                     std::string* error = nullptr);

// A PNG read as 8-bit RGBA, 4 bytes per pixel, row by row.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};
std::optional<RgbaImage> ReadPng(const std::filesystem::path& path, std::string* error = nullptr);
// The same from the bytes of a PNG file in memory.
std::optional<RgbaImage> ReadPngData(const void* data, std::size_t size,
                                     std::string* error = nullptr);

// Writes a true-colour picture with its transparency; false with a message in `error`
// when the file cannot be written.
bool WriteRgbaPng(const std::filesystem::path& path, const RgbaImage& image,
                  std::string* error = nullptr);

}  // namespace keth
