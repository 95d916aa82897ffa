// Reading PNG pictures of any colour type as 8-bit RGBA, for the artwork tools and tests.
// Uses libpng's simplified reader; pictures larger than a sane limit are refused.
#include <png.h>

#include <cstdio>
#include <memory>

#include "png/png_io.h"

namespace keth {
namespace {

// Nothing the game uses comes near this; it keeps a hostile header from asking for
// gigabytes of memory.
constexpr png_uint_32 kMaxSide = 16384;
constexpr std::size_t kMaxPixels = std::size_t{64} * 1024 * 1024;

struct ImageGuard {
  png_image* image;
  ~ImageGuard() { png_image_free(image); }
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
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
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    Fail(error, "cannot open " + path.string());
    return std::nullopt;
  }
  RgbaImage out;
  std::FILE* stream = file.get();
  const auto begin = [stream](png_image* image) {
    return png_image_begin_read_from_stdio(image, stream);
  };
  if (!ReadInto(begin, out, error)) return std::nullopt;
  return out;
}

std::optional<RgbaImage> ReadPngData(const void* data, std::size_t size, std::string* error) {
  RgbaImage out;
  const auto begin = [data, size](png_image* image) {
    return png_image_begin_read_from_memory(image, data, size);
  };
  if (!ReadInto(begin, out, error)) return std::nullopt;
  return out;
}

}  // namespace keth
