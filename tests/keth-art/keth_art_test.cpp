// Tests of keth-art: nearest colours, dithering, resizing, image files, glyph sheets,
// strips, info, and that bad input is refused without leaving any file behind.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <set>

#include "art_convert.h"
#include "art_support.h"

namespace keth::art::test {
namespace {

// Plain average of the three channels, 0 to 255, with no weighting for the eye. In C++ the shift
// binds tighter than the mask, so each channel is moved down first and masked afterwards. 0xAA5500
// gives (170 + 85 + 0) / 3 = 85.
double Brightness(std::uint32_t rgb) {
  return ((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) / 3.0;
}

TEST(NearestColour, EveryPaletteColourMapsToItself) {
  // This can hold only while the sixteen entries all differ: of two equal entries, one would come
  // back as the other's index.
  for (int index = 0; index < 16; ++index) {
    const std::uint32_t c = kEgaPalette[index];
    EXPECT_EQ(NearestColour(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF), index) << index;
  }
}

TEST(NearestColour, OffPaletteColoursGoToTheClosestOne) {
  struct Case {
    std::uint32_t rgb;
    int expected;
  };
  // The greys 0x2A and 0x2B sit on either side of the midpoint between black and 0x555555: 42 is
  // 42 away from black and 43 from dark grey, while 43 is 43 away from black and 42 from dark
  // grey. A change of rounding or of the distance rule shows up here first.
  const Case cases[] = {
      {0x101010, 0}, {0x0A0AB4, 1},  {0x60605A, 8},  {0xB4B4B4, 7},  {0xF0F0F0, 15},
      {0xA05A10, 6}, {0xF05050, 12}, {0x50F0F0, 11}, {0xF8F060, 14}, {0x2A2A2A, 0},
      {0x2B2B2B, 8}, {0xC8C8C8, 7},  {0xE0E0E0, 15}, {0x00C000, 2},  {0x00E000, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestColour(c.rgb >> 16 & 0xFF, c.rgb >> 8 & 0xFF, c.rgb & 0xFF), c.expected)
        << std::hex << c.rgb;
  }
}

TEST(Import, MapsEveryPixelToTheNearestColour) {
  TempFolder folder;
  const std::uint32_t colours[] = {0x101010, 0x0A0AB4, 0xB4B4B4, 0xA05A10, 0xF05050, 0xF8F060};
  const int expected[] = {0, 1, 7, 6, 12, 14};
  RgbPicture picture = MakeRgb(6, 3);
  for (int x = 0; x < 6; ++x) {
    // One colour per column and the same in all three rows, so a picture read back with rows and
    // columns swapped would not match.
    for (int y = 0; y < 3; ++y) picture.at(x, y) = colours[x];
  }
  ASSERT_TRUE(WriteRgbPng(folder / "in.png", picture));
  ASSERT_EQ(RunArt({"import", (folder / "in.png").string(), (folder / "OUT.FCE").string()}).status,
            0);
  const IndexedImage out = ReadPictureFile(folder / "OUT.FCE");
  ASSERT_EQ(out.width, 6);
  ASSERT_EQ(out.height, 3);
  for (int x = 0; x < 6; ++x) {
    for (int y = 0; y < 3; ++y) EXPECT_EQ(out.at(x, y), expected[x]) << x << "," << y;
  }
}

TEST(RoundTrip, PalettePictureComesBackExactly) {
  TempFolder folder;
  // The width is not a multiple of 8, so the last byte of a row in the block is only partly used:
  // 37 pixels need 5 bytes per bit plane, the last with 5 of its 8 bits.
  IndexedImage picture = MakeIndexed(37, 23);
  // A fixed seed makes the same picture on every run and platform, as the standard fixes the
  // sequence of mt19937. A failing pixel index can therefore be looked up again.
  std::mt19937 random(5);
  for (auto& p : picture.pixels) p = static_cast<std::uint8_t>(random() % 16);
  ASSERT_TRUE(WriteIndexedPng(folder / "in.png", picture));
  ASSERT_EQ(RunArt({"import", (folder / "in.png").string(), (folder / "PIC.FCE").string()}).status,
            0);
  // Ties the file to the encoder's exact bytes. Without it, an import and an export that shared
  // the same mistake could still round-trip.
  EXPECT_EQ(ReadBytes(folder / "PIC.FCE"), MakeImageFile(EncodeImageBlock(picture)));
  ASSERT_EQ(
      RunArt({"export", (folder / "PIC.FCE").string(), (folder / "back.png").string()}).status, 0);
  const auto back = ReadPng(folder / "back.png");
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->width, 37);
  ASSERT_EQ(back->height, 23);
  // The PNG comes back with four bytes per pixel, so pixel i starts at i * 4. Only red, green and
  // blue are compared; the fourth byte, alpha, is not.
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const std::uint32_t c = kEgaPalette[picture.pixels[i]];
    ASSERT_EQ(back->rgba[i * 4], c >> 16 & 0xFF) << i;
    ASSERT_EQ(back->rgba[i * 4 + 1], c >> 8 & 0xFF) << i;
    ASSERT_EQ(back->rgba[i * 4 + 2], c & 0xFF) << i;
  }
}

// A grey ramp from black to white: plain mapping gives bands of the four greys, while
// dithering mixes them so that every column keeps its brightness on average.
RgbPicture GreyRamp() {
  RgbPicture ramp = MakeRgb(256, 40);
  for (int x = 0; x < 256; ++x) {
    // Multiplying by 0x010101 copies x into all three channels: 128 becomes 0x808080. Since x
    // stays below 256, no channel carries into the next.
    for (int y = 0; y < 40; ++y) ramp.at(x, y) = static_cast<std::uint32_t>(x * 0x010101);
  }
  return ramp;
}

// Averages over all rows of the columns x1 to x2, both included, hence the + 1 in the divisor. The
// image holds palette indices, so each is looked up before its brightness is taken. The caller
// must pass x1 <= x2 and columns inside the image.
double MeanBrightness(const IndexedImage& image, int x1, int x2) {
  double sum = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = x1; x <= x2; ++x) sum += Brightness(kEgaPalette[image.at(x, y)]);
  }
  return sum / (image.height * (x2 - x1 + 1));
}

TEST(Import, DitherMixesColoursAndKeepsBrightness) {
  TempFolder folder;
  ASSERT_TRUE(WriteRgbPng(folder / "ramp.png", GreyRamp()));
  const std::string in = (folder / "ramp.png").string();
  ASSERT_EQ(RunArt({"import", "--dither", in, (folder / "D.FCE").string()}).status, 0);
  ASSERT_EQ(RunArt({"import", in, (folder / "N.FCE").string()}).status, 0);
  const IndexedImage dithered = ReadPictureFile(folder / "D.FCE");
  const IndexedImage plain = ReadPictureFile(folder / "N.FCE");
  ASSERT_EQ(dithered.width, 256);
  EXPECT_GE(std::set<int>(dithered.pixels.begin(), dithered.pixels.end()).size(), 4u);
  // The mean of the columns 0 to 255 is 127.5, so this bounds how much lighter or darker the error
  // spreading may make the whole picture.
  EXPECT_NEAR(MeanBrightness(dithered, 0, 255), 127.5, 3.0);
  // Column bands 32 wide: dithering follows the ramp closely, plain mapping cannot.
  double ditherError = 0, plainError = 0;
  for (int band = 0; band < 8; ++band) {
    // The true mean of 32 neighbouring columns: band 0 covers 0 to 31 and averages 15.5, band 3
    // covers 96 to 127 and averages 111.5.
    const double truth = band * 32 + 15.5;
    ditherError += std::abs(MeanBrightness(dithered, band * 32, band * 32 + 31) - truth);
    // Plain mapping sends all of band 0 to black, since its greys are nearer to 0 than to 85; that
    // band alone is off by 15.5.
    plainError += std::abs(MeanBrightness(plain, band * 32, band * 32 + 31) - truth);
  }
  EXPECT_LT(ditherError / 8, 6.0);
  // Both sides are means over the eight bands, so plain mapping has to be more than twice as far
  // off. The limit above keeps dithering good in itself, and this one keeps the comparison
  // meaningful.
  EXPECT_GT(plainError / 8, 2 * ditherError / 8);
}

TEST(Import, SizeResizesWithAreaAveraging) {
  TempFolder folder;
  // Left half light red, right half light blue; each output pixel averages its half.
  RgbPicture picture = MakeRgb(40, 20);
  for (int x = 0; x < 40; ++x) {
    // Both colours are palette entries, 12 and 9. With the seam exactly in the middle, each half
    // averages to its own entry; taking in pixels from across the seam would shift the mean.
    for (int y = 0; y < 20; ++y) picture.at(x, y) = x < 20 ? 0xFF5555 : 0x5555FF;
  }
  ASSERT_TRUE(WriteRgbPng(folder / "in.png", picture));
  // The size is its own argument here and joined with = in the growing run below, so both
  // spellings of the option are covered.
  ASSERT_EQ(
      RunArt({"import", "--size", "2x1", (folder / "in.png").string(), (folder / "S.FCE").string()})
          .status,
      0);
  const IndexedImage out = ReadPictureFile(folder / "S.FCE");
  ASSERT_EQ(out.width, 2);
  ASSERT_EQ(out.height, 1);
  EXPECT_EQ(out.at(0, 0), 12);
  EXPECT_EQ(out.at(1, 0), 9);
  // Growing keeps the picture too: 40 x 20 to 90 x 76.
  ASSERT_EQ(
      RunArt({"import", "--size=90x76", (folder / "in.png").string(), (folder / "B.FCE").string()})
          .status,
      0);
  const IndexedImage big = ReadPictureFile(folder / "B.FCE");
  ASSERT_EQ(big.width, 90);
  ASSERT_EQ(big.height, 76);
  // Opposite corners lie well away from the seam, which lands at column 45 (20 * 90 / 40), so they
  // show both halves in place without fixing how the seam itself is drawn.
  EXPECT_EQ(big.at(0, 0), 12);
  EXPECT_EQ(big.at(89, 75), 9);
}

TEST(Import, TransparentPixelsBecomeBlack) {
  // Both pixels are white and differ only in alpha, 0 and 255, so only the alpha can make the
  // first one black. The conversion functions are called directly, without files or the command
  // line.
  RgbaImage rgba{2, 1, {255, 255, 255, 0, 255, 255, 255, 255}};
  const IndexedImage out = QuantiseNearest(FromRgba(rgba));
  EXPECT_EQ(out.at(0, 0), 0);
  EXPECT_EQ(out.at(1, 0), 15);
}

// A photograph-like picture: a shaded skin-coloured head on a graded backdrop, colours
// that are not in the palette. Dithered down, blocks of 4 x 4 pixels keep the picture's
// own colours far better than plain mapping does: the face stays recognisable.
RgbPicture PhotoLikeHead() {
  // Exactly twice 90 x 76, the size the test imports it to. BlockError relies on that factor when
  // it looks up the matching source pixel.
  RgbPicture photo = MakeRgb(180, 152);
  for (int y = 0; y < 152; ++y) {
    for (int x = 0; x < 180; ++x) {
      // An ellipse centred on (90, 70) with radii 45 and 55; d is below 1 inside it, which is
      // where the head's colours are used instead of the backdrop's.
      const double dx = (x - 90) / 45.0, dy = (y - 70) / 55.0;
      const double d = dx * dx + dy * dy;
      // Light falls off towards the lower right and away from the centre. At the centre the
      // formula gives 1.1, which the clamp cuts to 1.0, leaving the full colour 230, 170, 130.
      // Without the upper limit the face would have a brighter peak than those base values.
      const double light = std::clamp(1.1 - 0.5 * (dx + dy) * 0.5 - 0.4 * d, 0.2, 1.0);
      const int r = d < 1 ? static_cast<int>(230 * light) : 40 + y / 4;
      const int g = d < 1 ? static_cast<int>(170 * light) : 90 + y / 5;
      const int b = d < 1 ? static_cast<int>(130 * light) : 120 - y / 4;
      // Packing needs no masks because the channels stay within a byte: the head reaches at most
      // 230, and the backdrop runs from 40 to 120.
      photo.at(x, y) = static_cast<std::uint32_t>(r << 16 | g << 8 | b);
    }
  }
  return photo;
}

// Mean difference per channel between blocks of 4 x 4 pixels, on the 0 to 255 scale. Summing a
// block before comparing lets dithered dots cancel out: eight pixels at 0 and eight at 170 count
// as 85. The truth picture must be twice the image's size, and the image at least 4 x 4, or no
// block would be counted and the division would be 0 by 0.
double BlockError(const IndexedImage& image, const RgbPicture& truth) {
  double error = 0;
  int blocks = 0;
  // Only whole blocks count. At 90 x 76 that is 22 across and 19 down, and the last two columns
  // are left out.
  for (int by = 0; by + 4 <= image.height; by += 4) {
    for (int bx = 0; bx + 4 <= image.width; bx += 4) {
      for (int shift : {16, 8, 0}) {
        double got = 0, want = 0;
        for (int y = by; y < by + 4; ++y) {
          for (int x = bx; x < bx + 4; ++x) {
            // Here too the shift and the mask come before the +=, so one channel of the palette
            // colour is added.
            got += kEgaPalette[image.at(x, y)] >> shift & 0xFF;
            // Image pixel (x, y) is compared with source pixel (2x, 2y), the top-left one of the
            // four it stands for, not with their average.
            want +=
                truth.pixels[static_cast<std::size_t>(y * 2) * truth.width + x * 2] >> shift & 0xFF;
          }
        }
        // Turns the difference of two 16-pixel sums into a difference per pixel. The absolute
        // value is taken per block and channel, so a block that is too red cannot make up for one
        // that is not red enough.
        error += std::abs(got - want) / 16;
      }
      ++blocks;
    }
  }
  return error / (blocks * 3);
}

TEST(Import, DitheredPhotographKeepsItsColours) {
  TempFolder folder;
  const RgbPicture photo = PhotoLikeHead();
  ASSERT_TRUE(WriteRgbPng(folder / "photo.png", photo));
  const std::string in = (folder / "photo.png").string();
  ASSERT_EQ(
      RunArt({"import", "--dither", "--size", "90x76", in, (folder / "D.FCE").string()}).status, 0);
  ASSERT_EQ(RunArt({"import", "--size", "90x76", in, (folder / "N.FCE").string()}).status, 0);
  const IndexedImage dithered = ReadPictureFile(folder / "D.FCE");
  const IndexedImage plain = ReadPictureFile(folder / "N.FCE");
  ASSERT_EQ(dithered.width, 90);
  ASSERT_EQ(dithered.height, 76);
  // The brightness check at the end uses the halved size: the head then spans columns 23 to 67 at
  // its widest, so 35 to 55 run through it and 0 to 8 hold backdrop alone.
  const double ditherError = BlockError(dithered, photo);
  EXPECT_LT(ditherError, 18.0);
  EXPECT_LT(ditherError, 0.7 * BlockError(plain, photo));
  // The head is lighter than the backdrop, dithered or not.
  EXPECT_GT(MeanBrightness(dithered, 35, 55), MeanBrightness(dithered, 0, 8));
}

// 26 letters of 6 x 7 pixels, each with its own mark so that slots cannot be mixed up.
IndexedImage LetterStrip() {
  IndexedImage strip = MakeIndexed(26 * 6, 7);
  for (int g = 0; g < 26; ++g) {
    // The mark sits at column g % 5 and row g % 7 of the letter's cell, a pair that repeats only
    // after 35 letters, so all 26 differ. Letter 7 (H) has it at column 2, row 0, in colour 8.
    // Colours start at 1 because 0 is the background.
    strip.pixels[static_cast<std::size_t>(g % 7) * strip.width + g * 6 + g % 5] =
        static_cast<std::uint8_t>(1 + g % 15);
    // The bottom right pixel of each cell, so a letter cut one row or column short loses something
    // visible. The mark above stays in columns 0 to 4 and cannot cover it.
    strip.pixels[static_cast<std::size_t>(6) * strip.width + g * 6 + 5] = 15;
  }
  return strip;
}

TEST(Glyphs, EachLetterStartsItsHundredByteSlot) {
  TempFolder folder;
  const IndexedImage strip = LetterStrip();
  ASSERT_TRUE(WriteIndexedPng(folder / "letters.png", strip));
  ASSERT_EQ(
      RunArt({"glyphs", (folder / "letters.png").string(), (folder / "CHARS.SET").string()}).status,
      0);
  const std::vector<std::uint8_t> file = ReadBytes(folder / "CHARS.SET");
  // A 7-byte file header, then 26 slots of 100 bytes.
  ASSERT_EQ(file.size(), 7u + 2600u);
  EXPECT_EQ(file[0], 0xFD);
  // The data length is stored low byte first: 2600 is 0x0A28, so byte 5 holds 0x28 and byte 6
  // holds 0x0A.
  EXPECT_EQ(file[5] | (file[6] << 8), 2600);
  for (int g = 1; g <= 26; ++g) {
    // Letters count from 1 here, so letter 2 starts at byte 107. A 6 x 7 block fills only 32 bytes
    // of its slot (4 size bytes and 7 rows of 4), so the decoder must accept a span longer than
    // the block.
    const auto slot = std::span(file).subspan(7 + 100 * (g - 1), 100);
    const auto letter = DecodeImageBlock(slot);
    ASSERT_TRUE(letter.has_value()) << g;
    ASSERT_EQ(letter->width, 6);
    ASSERT_EQ(letter->height, 7);
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(letter->at(x, y), strip.at((g - 1) * 6 + x, y)) << g << " " << x << "," << y;
      }
    }
  }
}

TEST(Glyphs, ExportShowsTheLettersSideBySide) {
  TempFolder folder;
  ASSERT_TRUE(WriteIndexedPng(folder / "letters.png", LetterStrip()));
  ASSERT_EQ(
      RunArt({"glyphs", (folder / "letters.png").string(), (folder / "C.SET").string()}).status, 0);
  ASSERT_EQ(
      RunArt({"export", "--glyphs", (folder / "C.SET").string(), (folder / "back.png").string()})
          .status,
      0);
  const auto back = ReadPng(folder / "back.png");
  ASSERT_TRUE(back.has_value());
  // 26 letters of 6 pixels, with no gap between them.
  EXPECT_EQ(back->width, 156);
  EXPECT_EQ(back->height, 7);
}

// ---- glyph sheets the game cannot use ----

// A good sheet of 26 letters of 5 x 6 pixels, with the four size bytes of some slots set.
std::vector<std::uint8_t> SheetWithSizes(const std::vector<std::array<int, 3>>& sizes,
                                         std::size_t dataBytes = 2600) {
  // The buffer must hold all 26 slots, so dataBytes may not go below 2600 without the copies
  // running past its end. Bytes beyond the letters stay 0 and only lengthen the file.
  std::vector<std::uint8_t> data(dataBytes, 0);
  for (int g = 0; g < 26; ++g) {
    const auto block = EncodeImageBlock(MakeIndexed(5, 6, 1 + g % 15));
    std::copy(block.begin(), block.end(), data.begin() + 100 * g);
  }
  // Letters count from 0 here, so 21 is V. Only the size bytes change and the 5 x 6 picture behind
  // them stays, so the slot announces a size that its data does not have. Both numbers go low byte
  // first: 351 is 0x015F, stored as 0x5F, 0x01.
  for (const auto& [g, width, height] : sizes) {
    data[100 * g] = static_cast<std::uint8_t>(width);
    data[100 * g + 1] = static_cast<std::uint8_t>(width >> 8);
    data[100 * g + 2] = static_cast<std::uint8_t>(height);
    data[100 * g + 3] = static_cast<std::uint8_t>(height >> 8);
  }
  return MakeImageFile(data);
}

struct HostileSheet {
  const char* name;
  std::vector<std::uint8_t> file;
  std::string reason;  // in the message of both info and export --glyphs
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// HostileSheet. Without it, a failure would print the parameter as raw bytes.
void PrintTo(const HostileSheet& sheet, std::ostream* out) {
  *out << sheet.name;
}

class HostileSheets : public ::testing::TestWithParam<HostileSheet> {};

TEST_P(HostileSheets, AreRefusedSayingWhy) {
  TempFolder folder;
  // The name matters: info gets no --glyphs here, yet has to judge the file as a glyph sheet.
  WriteBytes(folder / "CHARS.SET", GetParam().file);
  const ToolRun info = RunArt({"info", (folder / "CHARS.SET").string()});
  EXPECT_EQ(info.status, 1) << info.out;
  EXPECT_NE(info.err.find(GetParam().reason), std::string::npos) << info.err;
  const ToolRun exported = RunArt(
      {"export", "--glyphs", (folder / "CHARS.SET").string(), (folder / "out.png").string()});
  EXPECT_EQ(exported.status, 1);
  EXPECT_NE(exported.err.find(GetParam().reason), std::string::npos) << exported.err;
  // The refused export must leave neither out.png nor a half-written file under another name.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"CHARS.SET"});
}

// A block takes 4 size bytes plus, per row, four times the width in bytes, rounded up. So 200 x
// 193 needs 4 + 193 * 100 = 19304 bytes, and 8 x 30 needs 4 + 30 * 4 = 124. A size with a zero
// side has no rows of data and would pass the slot limit, so the screen limit has to catch it. The
// last case is one byte over the 20000 the game's sheet holds.
INSTANTIATE_TEST_SUITE_P(
    Glyphs, HostileSheets,
    ::testing::Values(
        HostileSheet{"LetterLargerThanTheSheet", SheetWithSizes({{21, 200, 193}}),
                     "letter V announces 200 x 193 pixels (19304 bytes), more than the 100 "
                     "bytes of its slot"},
        HostileSheet{"LetterIntoTheNextSlot", SheetWithSizes({{1, 8, 30}}),
                     "letter B announces 8 x 30 pixels (124 bytes)"},
        // each fits its slot, but together they asked for width x 26 x height bytes
        HostileSheet{"WidthInOneSlotHeightInAnother",
                     SheetWithSizes({{0, 65535, 0}, {1, 0, 65535}}),
                     "letter A announces 65535 x 0 pixels, more than the 640 x 350 screen"},
        HostileSheet{"TallEmptyLetter", SheetWithSizes({{25, 0, 351}}),
                     "letter Z announces 0 x 351 pixels, more than the 640 x 350 screen"},
        HostileSheet{"MoreDataThanTheGlyphBlock", SheetWithSizes({}, 20001),
                     "Image file too long for its block"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Glyphs, InfoDescribesAGoodSheetNamedCharsSet) {
  TempFolder folder;
  // Exactly 20000 bytes, the largest length that loads; the refused case above has one more. The
  // lower-case name must be recognised as a glyph sheet as well.
  WriteBytes(folder / "chars.set", SheetWithSizes({}, 20000));
  const ToolRun run = RunArt({"info", (folder / "chars.set").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("loads:        yes, into the game's 20000-byte glyph sheet"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("26 letters A..Z, up to 5 x 6 pixels"), std::string::npos) << run.out;
}

TEST(Glyphs, InfoListsEveryLetterTheGameCannotDraw) {
  TempFolder folder;
  // This name does not mark a glyph sheet, so the option has to. Letter Y is 9 pixels wide and so
  // takes 2 bytes per plane in each row: 4 + 25 * 8 = 204 bytes.
  WriteBytes(folder / "SHEET.DAT", SheetWithSizes({{21, 200, 193}, {24, 9, 25}}));
  const ToolRun run = RunArt({"info", "--glyphs", (folder / "SHEET.DAT").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("the game draws nothing for 2 of its letters"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("letter Y announces 9 x 25 pixels (204 bytes)"), std::string::npos)
      << run.out;
  // The report on standard output lists both letters, while the error message names one and counts
  // the rest.
  EXPECT_NE(run.err.find("(and 1 more)"), std::string::npos) << run.err;
}

TEST(Strips, CutAFullScreenIntoTheFourStrips) {
  TempFolder folder;
  IndexedImage screen = MakeIndexed(640, 350);
  // The colour steps by one per row, so a strip cut a row too early or too late differs at every
  // sampled pixel. The strips' first rows, 0, 91, 181 and 271, leave 0, 11, 5 and 15 modulo 16, so
  // swapped strips differ too.
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x)
      screen.pixels[y * 640 + x] = static_cast<std::uint8_t>((x / 40 + y) % 16);
  }
  ASSERT_TRUE(WriteIndexedPng(folder / "screen.png", screen));
  ASSERT_EQ(
      RunArt({"strips", (folder / "screen.png").string(), (folder / "BOARD").string()}).status, 0);
  // Each start is the previous start plus the previous height, and 271 + 79 = 350 reaches the
  // bottom of the screen with no row lost or doubled.
  const int rows[] = {0, 91, 181, 271}, heights[] = {91, 90, 90, 79};
  for (int k = 0; k < 4; ++k) {
    const IndexedImage strip = ReadPictureFile(folder / ("BOARD.00" + std::to_string(k + 1)));
    ASSERT_EQ(strip.width, 640) << k;
    ASSERT_EQ(strip.height, heights[k]) << k;
    // Samples rows and columns to keep the test quick; row 0 of each strip is among them, which is
    // where a wrong cut shows.
    for (int y = 0; y < heights[k]; y += 7) {
      for (int x = 0; x < 640; x += 13) ASSERT_EQ(strip.at(x, y), screen.at(x, rows[k] + y));
    }
  }
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"BOARD.001", "BOARD.002", "BOARD.003",
                                                      "BOARD.004", "screen.png"}));
}

// Each bad input gets a message and status 1, and the folder holds nothing new.
TEST(BadInput, IsRefusedAndLeavesNoFile) {
  TempFolder folder;
  std::ofstream(folder / "text.png") << "this is not a picture";
  ASSERT_TRUE(WriteIndexedPng(folder / "wide.png", MakeIndexed(641, 10)));
  // One row of 640 pixels takes 320 bytes, so 205 rows need 65604 with the size bytes, over the
  // 65534 limit. 204 rows would need 65284 and fit.
  ASSERT_TRUE(WriteIndexedPng(folder / "tall.png", MakeIndexed(640, 205)));
  ASSERT_TRUE(WriteIndexedPng(folder / "strip.png", MakeIndexed(600, 350)));
  ASSERT_TRUE(WriteIndexedPng(folder / "odd.png", MakeIndexed(150, 7)));
  // Letters of 9 x 13 need 4 + 13 * 8 = 108 bytes; with 12 rows they would fill the 100-byte slot
  // exactly.
  ASSERT_TRUE(WriteIndexedPng(folder / "big.png", MakeIndexed(26 * 9, 13)));
  std::ofstream(folder / "BAD.FCE") << "\x01nonsense";
  IndexedImage noise = MakeIndexed(64, 64);
  for (std::size_t i = 0; i < noise.pixels.size(); ++i)
    noise.pixels[i] = static_cast<std::uint8_t>(i * 7 % 16);
  ASSERT_TRUE(WriteIndexedPng(folder / "cut.png", noise));
  std::vector<std::uint8_t> cut = ReadBytes(folder / "cut.png");
  // A PNG's end chunk takes 12 bytes and the check value of the chunk before it 4, so cutting 16
  // or fewer would leave the picture data whole.
  cut.resize(cut.size() - 20);  // into the picture data, past the header
  WriteBytes(folder / "cut.png", cut);
  // Taken once all the inputs are written. A file added to the folder after this line would make
  // each case below fail.
  const std::vector<std::string> before = folder.Names();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string out = (folder / "OUT").string();
  // The last case has two things wrong, a picture too wide and an output folder that does not
  // exist. It expects the message about the picture, so the picture must be checked before the
  // output is opened.
  const Case cases[] = {
      {{"import", (folder / "text.png").string(), out}, "not a readable PNG"},
      {{"import", (folder / "missing.png").string(), out}, "cannot open"},
      {{"import", (folder / "cut.png").string(), out}, "damaged PNG"},
      {{"import", (folder / "wide.png").string(), out}, "does not fit the 640 x 350 screen"},
      {{"import", (folder / "tall.png").string(), out}, "65534-byte block"},
      {{"strips", (folder / "strip.png").string(), out}, "must be 640 x 350"},
      {{"strips", (folder / "text.png").string(), out}, "not a readable PNG"},
      {{"glyphs", (folder / "odd.png").string(), out}, "not a multiple of 26"},
      {{"glyphs", (folder / "big.png").string(), out}, "do not fit a 100-byte glyph slot"},
      {{"export", (folder / "BAD.FCE").string(), out}, "Bad file mode"},
      {{"export", (folder / "NONE.FCE").string(), out}, "File not found"},
      {{"import", (folder / "wide.png").string(), (folder / "no/such/dir/OUT").string()},
       "does not fit"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunArt(c.args);
    EXPECT_EQ(run.status, 1) << c.args[0] << " " << c.args[1];
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(folder.Names(), before) << c.args[0] << " " << c.args[1];
  }
}

// libpng makes room for a chunk before it reads it: a small file whose chunk announced
// 1.4 GB made keth-art ask for 1.4 GB. Such a file is refused before libpng sees it.
TEST(BadInput, APngChunkLongerThanTheFileIsRefused) {
  TempFolder folder;
  const std::vector<std::uint8_t> header = {
      0x89, 'P',  'N',  'G',  '\r', '\n', 0x1A, '\n', 0,   0,   0,   13, 'I', 'H', 'D',
      'R',  0,    0,    0,    156,  0,    0,    0,    7,   4,   3,   0,  0,   0,   0x0F,
      0x37, 0x39, 0xFE, 0x55, 0,    0,    0,    'z',  'T', 'X', 't', 1,  2,   3,   4};
  WriteBytes(folder / "huge.png", header);
  const ToolRun run =
      RunArt({"import", (folder / "huge.png").string(), (folder / "OUT.FCE").string()});
  EXPECT_EQ(run.status, 1);
  // The announced length is the four bytes 0x55, 0, 0, 0 in front of the chunk's name, high byte
  // first: 0x55000000 is 1426063360. Only four bytes follow the name.
  EXPECT_NE(run.err.find("damaged PNG picture: its zTXt chunk announces 1426063360 bytes, more "
                         "than the file holds"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"huge.png"});
}

TEST(BadInput, UnwritableOutputLeavesNoFile) {
  TempFolder folder;
  ASSERT_TRUE(WriteIndexedPng(folder / "in.png", MakeIndexed(8, 8, 3)));
  // The picture itself is good, so the run gets as far as writing and fails there, because the
  // folder "gone" does not exist. It must not be created either.
  const ToolRun run =
      RunArt({"import", (folder / "in.png").string(), (folder / "gone/OUT").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"in.png"});
}

TEST(CommandLine, WrongUseGivesStatusTwo) {
  // Status 2 means the command line was wrong, status 1 that a file could not be handled. The test
  // makes no files a and b, so expecting 2 also requires the arguments to be checked before a file
  // is opened.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"paint"},
      {"import", "only-one"},
      {"import", "--size", "90", "a", "b"},
      {"import", "--size", "0x5", "a", "b"},
      {"import", "--size"},
      {"export", "--dither", "a", "b"},
      {"info"},
  };
  for (const auto& args : cases) {
    // The first case has no arguments at all, and reading args[0] of an empty vector would be
    // undefined.
    EXPECT_EQ(RunArt(args).status, 2) << (args.empty() ? "(none)" : args[0]);
  }
}

TEST(Info, DescribesAGoodPictureFile) {
  TempFolder folder;
  WriteBytes(folder / "P.FCE", MakeImageFile(EncodeImageBlock(MakeIndexed(90, 76, 6))));
  const ToolRun run = RunArt({"info", (folder / "P.FCE").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  // 90 pixels need 12 bytes in each of four planes, 48 per row: 76 * 48 + 4 = 3652 bytes of data,
  // and 3659 with the 7-byte header.
  EXPECT_NE(run.out.find("file size:    3659 bytes"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("data length:  3652 bytes"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("loads:        yes"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("90 x 76 pixels"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("colours 6"), std::string::npos) << run.out;
}

TEST(Info, NamesTheLoadersErrorForBadFiles) {
  TempFolder folder;
  const std::vector<std::uint8_t> good = MakeImageFile(EncodeImageBlock(MakeIndexed(16, 4, 2)));
  std::vector<std::uint8_t> wrongMark = good, shortData = good;
  wrongMark[0] = 0xFE;
  // The header still announces the full length, so the data ends one byte before it should.
  shortData.resize(shortData.size() - 1);
  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string text;
  };
  const Case cases[] = {
      {"MARK.FCE", wrongMark, "Bad file mode"},
      {"SHORT.FCE", shortData, "Bad file mode"},
      {"HEADER.FCE", {0xFD, 0, 0, 0}, "Bad file mode"},
      {"EMPTY.FCE", {}, "Bad file mode"},
  };
  for (const Case& c : cases) {
    WriteBytes(folder / c.name, c.bytes);
    const ToolRun run = RunArt({"info", (folder / c.name).string()});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find(c.text), std::string::npos) << c.name << ": " << run.err;
    // The report is still printed for a file that does not load, even an empty one; the reason
    // goes to the error stream.
    EXPECT_NE(run.out.find("loads:        no"), std::string::npos) << c.name << ": " << run.out;
  }
  const ToolRun missing = RunArt({"info", (folder / "NONE.FCE").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("File not found"), std::string::npos) << missing.err;
  // A missing folder and a missing file in an existing folder must give different messages.
  const ToolRun noFolder = RunArt({"info", (folder / "nowhere/NONE.FCE").string()});
  EXPECT_EQ(noFolder.status, 1);
  EXPECT_NE(noFolder.err.find("Path not found"), std::string::npos) << noFolder.err;
}

TEST(Program, HelpAndStatusOfTheBuiltTool) {
  TempFolder folder;
  const ToolRun help = RunArtProgram("--help", folder / "help.txt");
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"import", "export", "glyphs", "strips", "info", "--dither", "--size"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  WriteBytes(folder / "BAD.FCE", {0x00, 1, 2, 3, 4, 5, 6, 7});
  // The arguments go through the shell, so each path is put in single quotes here; RunArtProgram
  // quotes only the tool and the capture file.
  const ToolRun bad =
      RunArtProgram("info '" + (folder / "BAD.FCE").string() + "'", folder / "bad.txt");
  EXPECT_EQ(bad.status, 1);
  // The program's error text is looked for in out because RunArtProgram sends both streams there
  // and leaves err empty.
  EXPECT_NE(bad.out.find("Bad file mode"), std::string::npos) << bad.out;
  ASSERT_TRUE(WriteIndexedPng(folder / "in.png", MakeIndexed(5, 5, 9)));
  const ToolRun import = RunArtProgram(
      "import '" + (folder / "in.png").string() + "' '" + (folder / "OUT.FCE").string() + "'",
      folder / "import.txt");
  EXPECT_EQ(import.status, 0) << import.out;
  EXPECT_EQ(ReadPictureFile(folder / "OUT.FCE").pixels, MakeIndexed(5, 5, 9).pixels);
}

}  // namespace
}  // namespace keth::art::test
