// Build-time tool: reads a gzip'd PSF console font with a Unicode table and writes the
// 8 x 14 code page 437 glyph table kFont8x14 as a C++ source file.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kGlyphHeight = 14;

// The Unicode value shown by each code page 437 code; code 0 is blank.
constexpr std::array<std::uint16_t, 256> kCp437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 128..255
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Look-alikes tried when a font has no glyph for a code's own Unicode value.
const std::map<std::uint32_t, std::vector<std::uint32_t>> kAlternatives = {
    {0x00A0, {0x0020}},         {0x2219, {0x00B7, 0x2022}}, {0x00DF, {0x03B2}},
    {0x03A9, {0x2126}},         {0x00B5, {0x03BC}},         {0x03B5, {0x2208}},
    {0x2302, {0x0394, 0x25B3}}, {0x25AC, {0x2580}},         {0x221F, {0x2514}},
    {0x2310, {0x00AC}},         {0x20A7, {0x0050}},         {0x25BA, {0x25B6, 0x25B8}},
    {0x25C4, {0x25C0, 0x25C2}}, {0x221E, {0x0038}},         {0x2229, {0x006E}},
    {0x2261, {0x003D}},         {0x207F, {0x006E}},
};

struct Font {
  std::size_t glyphCount = 0;
  std::size_t glyphBytes = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> glyphs;
  std::map<std::uint32_t, std::size_t> unicode;  // code point -> glyph index
  bool hasUnicode = false;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "keth_font_table_gen: %s\n", message.c_str());
  std::exit(1);
}

std::vector<std::uint8_t> ReadGzip(const char* path) {
  gzFile in = gzopen(path, "rb");
  if (in == nullptr) Fail(std::string("cannot open font file ") + path);
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 65536> chunk{};
  for (;;) {
    const int got = gzread(in, chunk.data(), static_cast<unsigned>(chunk.size()));
    if (got < 0) {
      gzclose(in);
      Fail(std::string("cannot read font file ") + path + " (not a valid gzip file)");
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    if (bytes.size() > (64u << 20)) Fail("font file is implausibly large");
  }
  gzclose(in);
  return bytes;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// PSF1 Unicode table: per glyph, 16-bit values up to 0xFFFF; 0xFFFE starts sequences.
void ReadPsf1Unicode(const std::vector<std::uint8_t>& b, std::size_t at, Font& font) {
  for (std::size_t glyph = 0; glyph < font.glyphCount && at + 1 < b.size(); ++glyph) {
    bool inSequence = false;
    while (at + 1 < b.size()) {
      const std::uint32_t value = b[at] | (b[at + 1] << 8);
      at += 2;
      if (value == 0xFFFF) break;
      if (value == 0xFFFE) inSequence = true;
      if (!inSequence) font.unicode.emplace(value, glyph);
    }
  }
}

// Decodes one UTF-8 character at `at`; nothing when malformed (one byte is then skipped).
std::optional<std::uint32_t> DecodeUtf8(const std::vector<std::uint8_t>& b, std::size_t& at) {
  const std::uint8_t lead = b[at++];
  int extra = lead < 0x80         ? 0
              : (lead >> 5) == 6  ? 1
              : (lead >> 4) == 14 ? 2
              : (lead >> 3) == 30 ? 3
                                  : -1;
  if (extra < 0) return std::nullopt;
  std::uint32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (at >= b.size() || (b[at] & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (b[at++] & 0x3F);
  }
  return value;
}

// PSF2 Unicode table: per glyph, UTF-8 characters up to 0xFF; 0xFE starts sequences.
void ReadPsf2Unicode(const std::vector<std::uint8_t>& b, std::size_t at, Font& font) {
  for (std::size_t glyph = 0; glyph < font.glyphCount && at < b.size(); ++glyph) {
    bool inSequence = false;
    while (at < b.size()) {
      if (b[at] == 0xFF) {
        ++at;
        break;
      }
      if (b[at] == 0xFE) {
        inSequence = true;
        ++at;
        continue;
      }
      const auto value = DecodeUtf8(b, at);
      if (value && !inSequence) font.unicode.emplace(*value, glyph);
    }
  }
}

Font ParsePsf(const std::vector<std::uint8_t>& b) {
  Font font;
  std::size_t glyphStart = 0;
  bool psf2 = false;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    font.glyphCount = (b[2] & 0x01) ? 512 : 256;
    font.hasUnicode = (b[2] & 0x06) != 0;
    font.glyphBytes = b[3];
    font.width = 8;
    font.height = b[3];
    glyphStart = 4;
  } else if (b.size() >= 32 && b[0] == 0x72 && b[1] == 0xB5 && b[2] == 0x4A && b[3] == 0x86) {
    psf2 = true;
    glyphStart = Le32(b, 8);
    font.hasUnicode = (Le32(b, 12) & 1) != 0;
    font.glyphCount = Le32(b, 16);
    font.glyphBytes = Le32(b, 20);
    font.height = static_cast<int>(Le32(b, 24));
    font.width = static_cast<int>(Le32(b, 28));
  } else {
    Fail("the font is not a PSF1 or PSF2 font");
  }
  if (font.width != 8 || font.height != kGlyphHeight || font.glyphBytes != kGlyphHeight)
    Fail("the font must have 8 x 14 glyphs, it has " + std::to_string(font.width) + " x " +
         std::to_string(font.height));
  if (font.glyphCount == 0 || font.glyphCount > 65536 || glyphStart > b.size() ||
      (b.size() - glyphStart) / font.glyphBytes < font.glyphCount)
    Fail("the font file is truncated");
  const std::size_t glyphEnd = glyphStart + font.glyphCount * font.glyphBytes;
  font.glyphs.assign(b.begin() + static_cast<std::ptrdiff_t>(glyphStart),
                     b.begin() + static_cast<std::ptrdiff_t>(glyphEnd));
  if (font.hasUnicode) {
    if (psf2)
      ReadPsf2Unicode(b, glyphEnd, font);
    else
      ReadPsf1Unicode(b, glyphEnd, font);
  }
  return font;
}

std::optional<std::size_t> FindGlyph(const Font& font, std::uint32_t value) {
  const auto it = font.unicode.find(value);
  if (it != font.unicode.end()) return it->second;
  return std::nullopt;
}

// The glyph index for one code page 437 code, with fallbacks and a warning.
std::optional<std::size_t> GlyphFor(const Font& font, int code) {
  if (!font.hasUnicode)
    return code < static_cast<int>(font.glyphCount) ? std::optional(code) : std::nullopt;
  const std::uint32_t value = kCp437[code];
  if (auto glyph = FindGlyph(font, value)) return glyph;
  if (const auto alt = kAlternatives.find(value); alt != kAlternatives.end()) {
    for (std::uint32_t other : alt->second) {
      if (auto glyph = FindGlyph(font, other)) {
        std::fprintf(stderr,
                     "keth_font_table_gen: warning: code %d (U+%04X) has no glyph, using U+%04X\n",
                     code, value, other);
        return glyph;
      }
    }
  }
  std::fprintf(stderr, "keth_font_table_gen: warning: code %d (U+%04X) has no glyph, using '?'\n",
               code, value);
  return FindGlyph(font, '?');
}

void WriteTable(const Font& font, const char* outPath) {
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  if (!out) Fail(std::string("cannot write ") + outPath);
  out << "// Generated by keth_font_table_gen: the 8 x 14 code page 437 font, one entry of 14\n"
         "// pixel rows per character code, the most significant bit leftmost.\n"
         "#include \"machine/font.h\"\n\nnamespace keth {\n\n"
         "const std::uint8_t kFont8x14[256][14] = {\n";
  for (int code = 0; code < 256; ++code) {
    const auto glyph = code == 0 ? std::nullopt : GlyphFor(font, code);
    out << "    {";
    for (int row = 0; row < kGlyphHeight; ++row) {
      const int bits = glyph ? font.glyphs[*glyph * font.glyphBytes + row] : 0;
      char text[8];
      std::snprintf(text, sizeof text, "0x%02X", bits);
      out << text << (row + 1 < kGlyphHeight ? ", " : "");
    }
    out << "},  // " << code << "\n";
  }
  out << "};\n\n}  // namespace keth\n";
  if (!out.flush()) Fail(std::string("cannot write ") + outPath);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: keth_font_table_gen <font.psf.gz> <out.cpp>");
  const Font font = ParsePsf(ReadGzip(argv[1]));
  if (!font.hasUnicode)
    std::fprintf(stderr,
                 "keth_font_table_gen: warning: the font has no Unicode table; "
                 "its glyph order is taken as code page 437\n");
  WriteTable(font, argv[2]);
  return 0;
}
