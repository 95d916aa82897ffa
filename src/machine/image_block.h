// The planar picture layout of image blocks and image files: width, height, then per
// pixel row four plane rows. Encoding and decoding for PutImage and the artwork tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace keth {

// A picture as one colour index (0..15) per pixel, row by row.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height entries
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Bytes one plane row takes: ceil(width / 8).
inline std::size_t PlaneRowBytes(int width) {
  return (static_cast<std::size_t>(width) + 7) / 8;
}

// Bytes of a whole ImageBlock of this size, the 4-byte width/height header included.
inline std::size_t ImageBlockBytes(int width, int height) {
  return 4 + static_cast<std::size_t>(height) * 4 * PlaneRowBytes(width);
}

// The ImageBlock bytes of a picture (little-endian width and height, then the planes).
std::vector<std::uint8_t> EncodeImageBlock(const IndexedImage& image);

// The picture held by an ImageBlock; nothing when the bytes are too few for the size
// the block announces. Bytes after the pixel rows are ignored.
std::optional<IndexedImage> DecodeImageBlock(std::span<const std::uint8_t> block);

// The width and height announced by a block's first four bytes (0, 0 when fewer).
struct BlockSize {
  int width = 0;
  int height = 0;
};
BlockSize ReadBlockSize(std::span<const std::uint8_t> block);

// An image file: 0xFD, segment and offset words (unused), data length, then the data.
inline constexpr std::uint8_t kImageFileMark = 0xFD;
inline constexpr std::size_t kImageFileHeaderBytes = 7;
std::vector<std::uint8_t> MakeImageFile(std::span<const std::uint8_t> data);

}  // namespace keth
