// Test support for files on a host folder: a temporary folder removed afterwards, whole
// files read and written as bytes, and the picture an image file holds.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "machine/image_block.h"

namespace keth::test {

namespace fs = std::filesystem;

// A fresh folder, removed with everything in it when the test ends.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "keth-art-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  fs::path operator/(const std::string& name) const { return path_ / name; }
  const fs::path& path() const { return path_; }
  // The names in the folder, sorted; leftovers of a failed write would show here.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path path_;
};

inline std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The picture held by an image file with one ImageBlock; empty when it holds none.
inline IndexedImage ReadPictureFile(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  if (bytes.size() < 7 || bytes[0] != 0xFD) return {};
  const std::size_t length = bytes[5] | (bytes[6] << 8);
  if (bytes.size() < 7 + length) return {};
  auto image = DecodeImageBlock(std::span(bytes).subspan(7, length));
  return image ? *image : IndexedImage{};
}

}  // namespace keth::test
