// Reading PNG pictures of any colour type as 8-bit RGBA, for the artwork tools and tests.
// Uses libpng's simplified reader; pictures larger than a sane limit are refused.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "png/png_io.h"

namespace keth {
namespace {

// Nothing the game uses comes near this; it keeps a hostile header from asking for
// gigabytes of memory.
constexpr png_uint_32 kMaxSide = 16384;
constexpr std::size_t kMaxPixels = std::size_t{64} * 1024 * 1024;

// A picture file larger than this is no picture of the game's; its chunks could make the
// reader hold as much again.
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{256} * 1024 * 1024;

std::uint32_t BigEndian(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// libpng takes every chunk's length at its word and makes room for it before reading
// it: a 300-byte file whose chunk announces 1.4 GB asked for 1.4 GB. Each chunk must fit
// in what follows it in the file; "" when all do (or the bytes are no PNG at all, which
// libpng reports itself).
std::string ChunkProblem(const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 8 || !std::equal(kSignature, kSignature + 8, data)) return "";
  for (std::size_t at = 8; at + 8 <= size;) {
    const std::uint32_t length = BigEndian(data + at);
    std::string type(reinterpret_cast<const char*>(data + at + 4), 4);
    for (char& c : type) c = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c : '?';
    if (length > size - at - 8 || size - at - 8 - length < 4) {
      return "its " + type + " chunk announces " + std::to_string(length) +
             " bytes, more than the file holds";
    }
    if (type == "IEND") break;
    at += std::size_t{12} + length;
  }
  return "";
}

struct ImageGuard {
  png_image* image;
  ~ImageGuard() { png_image_free(image); }
};

bool Fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

std::string LibpngMessage(const png_image& image, const std::string& fallback) {
  return image.message[0] != '\0' ? std::string(image.message) : fallback;
}

// `begin` starts libpng's simplified reader on the image (from a file or from memory).
template <typename Begin>
bool ReadInto(const Begin& begin, RgbaImage& out, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ImageGuard guard{&image};
  if (begin(&image) == 0) {
    return Fail(error, "not a readable PNG picture: " + LibpngMessage(image, "bad header"));
  }
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide ||
      static_cast<std::size_t>(image.width) * image.height > kMaxPixels) {
    return Fail(error, "PNG picture of " + std::to_string(image.width) + " x " +
                           std::to_string(image.height) + " pixels is too large");
  }
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
  if (png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) == 0) {
    return Fail(error, "damaged PNG picture: " + LibpngMessage(image, "read failed"));
  }
  return true;
}

}  // namespace

std::optional<RgbaImage> ReadPng(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Fail(error, "cannot open " + path.string());
    return std::nullopt;
  }
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > kMaxFileBytes) {
    Fail(error, "PNG file of " + std::to_string(size) + " bytes is too large");
    return std::nullopt;
  }
  const std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
  return ReadPngData(bytes.data(), bytes.size(), error);
}

std::optional<RgbaImage> ReadPngData(const void* data, std::size_t size, std::string* error) {
  const std::string problem = ChunkProblem(static_cast<const std::uint8_t*>(data), size);
  if (!problem.empty()) {
    Fail(error, "damaged PNG picture: " + problem);
    return std::nullopt;
  }
  RgbaImage out;
  const auto begin = [data, size](png_image* image) {
    return png_image_begin_read_from_memory(image, data, size);
  };
  if (!ReadInto(begin, out, error)) return std::nullopt;
  return out;
}

}  // namespace keth
