// Palette PNG pictures: every EGA colour comes back exactly, and bad pictures or paths
// are refused with a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/e2e_support.h"
#include "png/png_io.h"
#include "support/test_host.h"

namespace keth {
namespace {

// gtest creates a new fixture for each test, so each has its own folder, removed with all its
// files at the end.
class PngWrite : public ::testing::Test {
 protected:
  ~PngWrite() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder = test::MakeTempFolder();
};

TEST_F(PngWrite, ScreenSizedPictureRoundTripsInTheEgaColours) {
  IndexedImage image = e2e::BlankImage(640, 350);
  // Bands 7 pixels wide that move on by one colour per row, so neighbouring rows differ and a
  // shifted row or column is noticed. Pixel (14, 3) gets colour (2 + 3) % 16 = 5.
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x)
      e2e::SetPixel(image, x, y, static_cast<std::uint8_t>((x / 7 + y) % 16));
  }
  std::string error;
  ASSERT_TRUE(WriteIndexedPng(folder / "a.png", image, &error)) << error;
  const auto back = e2e::ReadShot(folder / "a.png");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 640);
  EXPECT_EQ(back->height, 350);
  EXPECT_EQ(e2e::FirstDifference(*back, image), "");
}

TEST_F(PngWrite, EachIndexHasItsPaletteColour) {
  IndexedImage image = e2e::BlankImage(16, 1);
  for (int i = 0; i < 16; ++i) e2e::SetPixel(image, i, 0, static_cast<std::uint8_t>(i));
  ASSERT_TRUE(WriteIndexedPng(folder / "p.png", image));
  // Read with libpng directly and as RGB, so that the colours stored in the file are checked and
  // not just the indexes.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, (folder / "p.png").c_str()));
  // Has to be set between the two read calls: the first fills in the header, and both the buffer
  // size and the conversion depend on the format chosen here.
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
  // A row stride of 0 means tightly packed rows, which the indexing by 3 * i below relies on.
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr));
  const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t got = (rgb[3 * i] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i + 2];
    EXPECT_EQ(got, expected[i]) << "index " << i;
  }
}

TEST_F(PngWrite, FaultyPicturesAreRefused) {
  std::string error;
  // A 4 x 4 picture needs 16 pixels and gets 15.
  IndexedImage tooFew{4, 4, std::vector<std::uint8_t>(15, 0)};
  EXPECT_FALSE(WriteIndexedPng(folder / "b.png", tooFew, &error));
  EXPECT_FALSE(error.empty());
  IndexedImage badColour = e2e::BlankImage(4, 4);
  // The first value past the palette, whose indexes run from 0 to 15.
  badColour.pixels[5] = 16;
  // Emptied so that the text found below can only come from this call.
  error.clear();
  EXPECT_FALSE(WriteIndexedPng(folder / "c.png", badColour, &error));
  EXPECT_NE(error.find("colour"), std::string::npos);
  EXPECT_FALSE(WriteIndexedPng(folder / "d.png", IndexedImage{}, &error));
  // A refused picture must not leave a file behind.
  EXPECT_FALSE(std::filesystem::exists(folder / "b.png"));
}

TEST_F(PngWrite, UnwritablePathIsReported) {
  std::string error;
  // The folders in between do not exist, and the writer is expected to fail rather than create
  // them. The message has to name the file.
  EXPECT_FALSE(WriteIndexedPng(folder / "no" / "such" / "x.png", e2e::BlankImage(2, 2), &error));
  EXPECT_NE(error.find("x.png"), std::string::npos);
}

}  // namespace
}  // namespace keth
