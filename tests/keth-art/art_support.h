// Helpers for the artwork tests: temporary folders, true-colour PNGs written straight
// with libpng, running keth-art in-process or as the built program, and reading back
// the image files it makes.
#pragma once

#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "art_commands.h"
#include "machine/image_block.h"
#include "png/png_io.h"
#include "support/drive_files.h"

namespace keth::art::test {

namespace fs = std::filesystem;
using keth::test::ReadBytes;
using keth::test::ReadPictureFile;
using keth::test::TempFolder;
using keth::test::WriteBytes;

// An RGB picture with one 0xRRGGBB value per pixel.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline RgbPicture MakeRgb(int width, int height, std::uint32_t colour = 0) {
  return {width, height,
          std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, colour)};
}

inline bool WriteRgbPng(const fs::path& path, const RgbPicture& picture) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t p : picture.pixels) {
    bytes.push_back(static_cast<std::uint8_t>(p >> 16));
    bytes.push_back(static_cast<std::uint8_t>(p >> 8));
    bytes.push_back(static_cast<std::uint8_t>(p));
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(picture.width);
  png.height = static_cast<png_uint_32>(picture.height);
  png.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&png, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

inline IndexedImage MakeIndexed(int width, int height, std::uint8_t colour = 0) {
  return {width, height,
          std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, colour)};
}

struct ToolRun {
  int status = -1;
  std::string out, err;
};

// keth-art's commands, run in-process.
inline ToolRun RunArt(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  ToolRun run;
  run.status = RunKethArt(args, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// The built keth-art program, its standard output and error going into one text.
inline ToolRun RunArtProgram(const std::string& args, const fs::path& capture) {
  const std::string command =
      std::string("'") + KETH_ART_TOOL + "' " + args + " > '" + capture.string() + "' 2>&1";
  ToolRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  const std::vector<std::uint8_t> text = ReadBytes(capture);
  run.out.assign(text.begin(), text.end());
  return run;
}

}  // namespace keth::art::test
