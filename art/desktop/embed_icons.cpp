// keth-icon-embed: writes a C++ source that holds the menu icon at the given sizes as
// 32-bit pixels, for the window's icon. Usage: keth-icon-embed OUT.cpp SIZE...
#include <charconv>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_art.h"
#include "generated_source.h"

namespace {

const keth::generated::SourceFrame kFrame{
    .program = "keth-icon-embed",
    .from = "the menu icon's art",
    .header = "window_icons.h",
    .type = "WindowIcon",
    .table = "kIcons",
    .function = "WindowIcons",
};

std::string Source(const std::vector<keth::RgbaImage>& icons) {
  std::ostringstream code;
  keth::generated::OpenSource(code, kFrame);
  for (std::size_t i = 0; i < icons.size(); ++i) {
    code << "const std::uint32_t kIcon" << i << "[] = {";
    const auto& rgba = icons[i].rgba;
    for (std::size_t p = 0; p + 3 < rgba.size(); p += 4) {
      const std::uint32_t argb = std::uint32_t{rgba[p + 3]} << 24 | std::uint32_t{rgba[p]} << 16 |
                                 std::uint32_t{rgba[p + 1]} << 8 | rgba[p + 2];
      code << (p % 32 == 0 ? "\n    " : "") << "0x" << std::hex << argb << std::dec << "u,";
    }
    code << "\n};\n";
  }
  keth::generated::OpenTable(code, kFrame);
  for (std::size_t i = 0; i < icons.size(); ++i) {
    code << "    {" << icons[i].width << ", kIcon" << i << "},\n";
  }
  keth::generated::CloseSource(code, kFrame);
  return code.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: keth-icon-embed OUT.cpp SIZE...\n";
    return 2;
  }
  std::vector<keth::RgbaImage> icons;
  for (int i = 2; i < argc; ++i) {
    const std::string text = argv[i];
    int size = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
    keth::RgbaImage icon;
    if (ec == std::errc() && end == text.data() + text.size()) icon = keth::desktop::DrawIcon(size);
    if (icon.width == 0) {
      std::cerr << "keth-icon-embed: there is no icon of " << text << " pixels\n";
      return 2;
    }
    icons.push_back(std::move(icon));
  }
  return keth::generated::WriteAtomically(argv[1], Source(icons), kFrame.program) ? 0 : 1;
}
