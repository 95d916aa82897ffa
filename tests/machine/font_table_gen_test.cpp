// Tests of the build-time font table generator: PSF1 and PSF2 fonts with Unicode tables
// are mapped by code page 437, missing glyphs fall back with a warning, bad fonts fail.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/test_host.h"

namespace keth {
namespace {

namespace fs = std::filesystem;

const std::string kGenerator = std::string(KETH_BUILD_DIR) + "/buildtools/keth_font_table_gen";

struct Glyph {
  std::uint8_t fill;            // every row of the glyph holds this byte
  std::vector<char32_t> codes;  // Unicode values it shows
};

void PutLe32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

std::string Psf2(const std::vector<Glyph>& glyphs, int height = 14) {
  std::string out = "\x72\xb5\x4a\x86";
  for (std::uint32_t v :
       {0u, 32u, 1u, static_cast<std::uint32_t>(glyphs.size()), static_cast<std::uint32_t>(height),
        static_cast<std::uint32_t>(height), 8u})
    PutLe32(out, v);
  for (const Glyph& g : glyphs)
    out += std::string(static_cast<std::size_t>(height), static_cast<char>(g.fill));
  for (const Glyph& g : glyphs) {
    for (char32_t c : g.codes) out += Utf8(c);
    out += '\xFE' + Utf8(U'B') + Utf8(0x301);  // a sequence, which must not count as 'B'
    out += '\xFF';
  }
  return out;
}

std::string Psf1(const std::vector<Glyph>& glyphs) {
  std::string out = "\x36\x04\x02\x0e";
  for (std::size_t i = 0; i < 256; ++i)
    out += std::string(14, static_cast<char>(i < glyphs.size() ? glyphs[i].fill : 0));
  for (std::size_t i = 0; i < 256; ++i) {
    if (i < glyphs.size()) {
      for (char32_t c : glyphs[i].codes) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
      }
      out += std::string("\xFE\xFF\x42\x00\x01\x03", 6);  // a sequence: not a glyph for 'B'
    }
    out += "\xFF\xFF";
  }
  return out;
}

class FontGenerator : public ::testing::Test {
 protected:
  void SetUp() override { folder = test::MakeTempFolder(); }
  void TearDown() override { fs::remove_all(folder); }

  void WriteGzip(const std::string& name, const std::string& bytes) const {
    gzFile out = gzopen((folder / name).c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size())),
              static_cast<int>(bytes.size()));
    gzclose(out);
  }

  // Runs the generator; its exit status, what it printed, and the rows of each code.
  int Run(const std::string& font) {
    const std::string command = kGenerator + " " + (folder / font).string() + " " +
                                (folder / "out.cpp").string() + " 2> " +
                                (folder / "err.txt").string();
    const int status = std::system(command.c_str());
    std::ifstream err(folder / "err.txt");
    messages.assign(std::istreambuf_iterator<char>(err), {});
    ReadTable();
    return WEXITSTATUS(status);
  }

  void ReadTable() {
    rows.clear();
    std::ifstream in(folder / "out.cpp");
    for (std::string line; std::getline(in, line);) {
      const auto mark = line.find("},  // ");
      if (line.rfind("    {0x", 0) != 0 || mark == std::string::npos) continue;
      const int code = std::stoi(line.substr(mark + 7));
      rows[code] = static_cast<int>(std::stoul(line.substr(5, 4), nullptr, 16));
    }
  }

  fs::path folder;
  std::string messages;
  std::map<int, int> rows;  // code -> value of its first glyph row
};

const std::vector<Glyph> kGlyphs = {{0x11, {U'A'}},           {0x22, {0x2588}}, {0x33, {U'?'}},
                                    {0x44, {0x263A, 0x2639}}, {0x55, {0x25B6}}, {0x66, {U' '}}};

TEST_F(FontGenerator, Psf2GlyphsAreMappedByCodePage) {
  WriteGzip("f.psf.gz", Psf2(kGlyphs));
  ASSERT_EQ(Run("f.psf.gz"), 0) << messages;
  ASSERT_EQ(rows.size(), 256u);
  EXPECT_EQ(rows[65], 0x11);
  EXPECT_EQ(rows[219], 0x22);
  EXPECT_EQ(rows[1], 0x44);
  EXPECT_EQ(rows[0], 0x00);    // code 0 is blank whatever the font holds
  EXPECT_EQ(rows[16], 0x55);   // U+25BA falls back on the look-alike U+25B6
  EXPECT_EQ(rows[255], 0x66);  // the no-break space falls back on the blank
  EXPECT_EQ(rows[66], 0x33);   // no glyph for 'B': the question mark
  EXPECT_NE(messages.find("code 66 (U+0042) has no glyph"), std::string::npos);
}

TEST_F(FontGenerator, Psf1GlyphsAreMappedByCodePage) {
  WriteGzip("f.psf.gz", Psf1(kGlyphs));
  ASSERT_EQ(Run("f.psf.gz"), 0) << messages;
  EXPECT_EQ(rows[65], 0x11);
  EXPECT_EQ(rows[219], 0x22);
  EXPECT_EQ(rows[2], 0x33);
  EXPECT_EQ(rows[66], 0x33);
}

TEST_F(FontGenerator, FontsThatCannotBeUsedFailWithAMessage) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"not a font", "hello", "not a PSF1 or PSF2 font"},
      {"8 x 16 glyphs", Psf2(kGlyphs, 16), "must have 8 x 14 glyphs"},
      {"truncated", Psf2(kGlyphs).substr(0, 40), "truncated"},
  };
  for (const Case& c : cases) {
    WriteGzip("bad.psf.gz", c.bytes);
    EXPECT_EQ(Run("bad.psf.gz"), 1) << c.what;
    EXPECT_NE(messages.find(c.message), std::string::npos) << c.what << ": " << messages;
  }
  EXPECT_EQ(Run("missing.psf.gz"), 1);
  EXPECT_NE(messages.find("cannot open font file"), std::string::npos) << messages;
}

}  // namespace
}  // namespace keth
