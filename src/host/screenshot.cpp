// Page 0 of the machine as a PNG file.
#include "host/screenshot.h"

#include <iostream>

#include "png/png_io.h"

namespace keth {

bool WriteScreenshot(const std::filesystem::path& path, const Machine& machine,
                     std::string* error) {
  const Page& page = machine.page(0);
  IndexedImage image{kScreenWidth, kScreenHeight,
                     std::vector<std::uint8_t>(page.begin(), page.end())};
  return WriteIndexedPng(path, image, error);
}

void TakeScriptShot(const std::filesystem::path& path, const Machine* machine) {
  std::string error;
  if (machine != nullptr && !WriteScreenshot(path, *machine, &error)) {
    std::cerr << "keth: " << error << "\n";
  }
}

}  // namespace keth
