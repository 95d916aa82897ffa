// Planar ImageBlock encoding and decoding, and the 7-byte image file header.
#include "machine/image_block.h"

#include <algorithm>

namespace keth {

// Converts pictures between one colour index per pixel and a planar layout that spreads each
// index's low four bits over four one-bit rows. Encoder and decoder compute the same offsets and
// bit masks, so a change to one must be mirrored in the other. The size header is read first,
// because the plane row length and the total block length both follow from it.
BlockSize ReadBlockSize(std::span<const std::uint8_t> block) {
  if (block.size() < 4) return {};
  return {block[0] | (block[1] << 8), block[2] | (block[3] << 8)};
}

std::vector<std::uint8_t> EncodeImageBlock(const IndexedImage& image) {
  // The zero fill matters: the loop only sets bits, so clear pixels and the padding past the width
  // stay 0.
  std::vector<std::uint8_t> out(ImageBlockBytes(image.width, image.height), 0);
  out[0] = static_cast<std::uint8_t>(image.width & 0xFF);
  out[1] = static_cast<std::uint8_t>(image.width >> 8);
  out[2] = static_cast<std::uint8_t>(image.height & 0xFF);
  out[3] = static_cast<std::uint8_t>(image.height >> 8);
  const std::size_t rowBytes = PlaneRowBytes(image.width);
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t* row = out.data() + 4 + static_cast<std::size_t>(y) * 4 * rowBytes;
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t colour = image.at(x, y);
      // The leftmost pixel sits in the high bit: x = 10 gives byte 1, mask 0x20.
      const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
      for (int plane = 0; plane < 4; ++plane) {
        if (colour & (1 << plane)) row[plane * rowBytes + x / 8] |= bit;
      }
    }
  }
  return out;
}

std::optional<IndexedImage> DecodeImageBlock(std::span<const std::uint8_t> block) {
  const BlockSize size = ReadBlockSize(block);
  // The loops below rely on the announced size, so it is checked here: 10 x 3 needs 4 + 3 * 4 * 2
  // = 28 bytes.
  if (block.size() < 4 || block.size() < ImageBlockBytes(size.width, size.height))
    return std::nullopt;
  IndexedImage image{size.width, size.height,
                     std::vector<std::uint8_t>(static_cast<std::size_t>(size.width) * size.height)};
  const std::size_t rowBytes = PlaneRowBytes(size.width);
  for (int y = 0; y < size.height; ++y) {
    const std::uint8_t* row = block.data() + 4 + static_cast<std::size_t>(y) * 4 * rowBytes;
    for (int x = 0; x < size.width; ++x) {
      const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
      std::uint8_t colour = 0;
      for (int plane = 0; plane < 4; ++plane) {
        // Plane n supplies bit n of the index: bits set in planes 0 and 2 give colour 5.
        if (row[plane * rowBytes + x / 8] & bit) colour |= static_cast<std::uint8_t>(1 << plane);
      }
      image.pixels[static_cast<std::size_t>(y) * size.width + x] = colour;
    }
  }
  return image;
}

std::vector<std::uint8_t> MakeImageFile(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out(kImageFileHeaderBytes + data.size(), 0);
  out[0] = kImageFileMark;
  // Bytes 1 to 4 keep the zero fill; a length of 300 is stored low byte first, as 0x2C, 0x01.
  out[5] = static_cast<std::uint8_t>(data.size() & 0xFF);
  out[6] = static_cast<std::uint8_t>((data.size() >> 8) & 0xFF);
  std::copy(data.begin(), data.end(), out.begin() + kImageFileHeaderBytes);
  return out;
}

}  // namespace keth
