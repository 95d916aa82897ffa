// Tests of reading image files into storage blocks: the data lands at the block's start,
// and every fault of the file stops with the right text and leaves the block alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/image_block.h"
#include "machine/machine.h"
#include "machine/platform_error.h"
#include "support/test_host.h"

namespace keth {
namespace {

using test::TestGame;

std::string Bytes(const std::vector<std::uint8_t>& v) {
  return std::string(v.begin(), v.end());
}

// The result is a seven-byte header followed by `dataBytes` copies of `fill`, so a test can cut it
// at a known place: the first 7 + 9 bytes of a ten-byte image lack just the last data byte.
std::string ImageFile(std::size_t dataBytes, std::uint8_t fill = 0x5A) {
  return Bytes(MakeImageFile(std::vector<std::uint8_t>(dataBytes, fill)));
}

// Gives the text of the PlatformError, or an empty string when the load succeeds, so comparing
// with "" asserts success. The error must also carry the path exactly as it was asked for,
// backslashes included.
std::string ErrorOf(Machine& m, const std::string& path, std::vector<std::uint8_t>& block) {
  try {
    m.LoadImageFile(path, block);
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.path(), path);
    return e.text();
  }
  return "";
}

TEST(ImageFiles, DataBecomesTheFirstBytesOfTheBlock) {
  TestGame t;
  // Written with a slash and in capitals but loaded with backslashes and in small letters, so the
  // lookup must bridge both. Byte 20 onwards must still be 0xEE, which shows that neither the
  // trailing text nor padding reaches the block.
  t.WriteFile("ART/PIC.FCE", ImageFile(20, 0x11) + "trailing bytes are ignored");
  std::vector<std::uint8_t> block(100, 0xEE);
  t.machine.LoadImageFile("\\art\\pic.fce", block);
  for (std::size_t i = 0; i < block.size(); ++i) ASSERT_EQ(block[i], i < 20 ? 0x11 : 0xEE) << i;
}

TEST(ImageFiles, ABlockOfExactlyTheDataLengthIsFilled) {
  TestGame t;
  t.WriteFile("X.PIC", ImageFile(65534, 0x22));
  std::vector<std::uint8_t> block(65534, 0);
  t.machine.LoadImageFile("X.PIC", block);
  EXPECT_EQ(block.front(), 0x22);
  EXPECT_EQ(block.back(), 0x22);
}

TEST(ImageFiles, ALoadedImageBlockGoesToThePage) {
  TestGame t;
  // Pixels are listed row by row, three to a row. With the image put at (10, 20), the pixel at
  // (12, 21) is column 2 of row 1, entry 1 * 3 + 2 = 5, which is 15.
  IndexedImage image{3, 2, {1, 2, 3, 13, 14, 15}};
  t.WriteFile("P.IMG", Bytes(MakeImageFile(EncodeImageBlock(image))));
  std::vector<std::uint8_t> block(200, 0);
  t.machine.LoadImageFile("P.IMG", block);
  t.machine.SetGraphicsMode();
  t.machine.PutImage(10, 20, block);
  EXPECT_EQ(t.machine.Pixel(10, 20), 1);
  EXPECT_EQ(t.machine.Pixel(12, 21), 15);
}

TEST(ImageFiles, FaultyFilesStopWithTheirTextAndLeaveTheBlock) {
  std::string wrongMark = ImageFile(10);
  wrongMark[0] = static_cast<char>(0xFC);
  const std::string shortData = ImageFile(10).substr(0, 7 + 9);
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t capacity;
    const char* text;
  };
  // The last case is both too long for the block and cut short, and expects kImageTooLong: the
  // announced length has to be compared with the block's size before the data is found missing.
  const Case cases[] = {
      {"empty file", "", 64, kBadFileMode},
      {"short header", ImageFile(0).substr(0, 6), 64, kBadFileMode},
      {"no 0xFD mark", wrongMark, 64, kBadFileMode},
      {"fewer data bytes than announced", shortData, 64, kBadFileMode},
      // the file is whole, but its data would not fit: a text that says so
      {"announces more than the block holds", ImageFile(65), 64, kImageTooLong},
      {"announces more than the block holds, file long enough", ImageFile(65535), 65534,
       kImageTooLong},
      {"announces more, file short as well", ImageFile(65).substr(0, 20), 64, kImageTooLong},
  };
  for (const Case& c : cases) {
    TestGame t;
    t.WriteFile("BAD.IMG", c.bytes);
    std::vector<std::uint8_t> storage(c.capacity + 16, 0xEE);
    std::vector<std::uint8_t> block(storage.begin(), storage.begin() + c.capacity);
    EXPECT_EQ(ErrorOf(t.machine, "BAD.IMG", block), c.text) << c.what;
    // A failed load may neither resize the block nor write part of the data before it notices the
    // fault.
    EXPECT_EQ(block.size(), c.capacity) << c.what;
    EXPECT_EQ(block, std::vector<std::uint8_t>(c.capacity, 0xEE)) << c.what;
  }
}

TEST(ImageFiles, MissingFilesAndFolders) {
  TestGame t;
  t.WriteFile("ART/A.001", ImageFile(4));
  std::vector<std::uint8_t> block(16, 0);
  // A missing file in an existing folder, a missing folder and a folder opened as a file each give
  // their own text. The last call loads the one real file, so the errors before it come from the
  // paths alone.
  EXPECT_EQ(ErrorOf(t.machine, "\\ART\\B.001", block), kFileNotFound);
  EXPECT_EQ(ErrorOf(t.machine, "\\NOART\\A.001", block), kPathNotFound);
  EXPECT_EQ(ErrorOf(t.machine, "\\ART", block), "Path/File access error");
  EXPECT_EQ(ErrorOf(t.machine, "\\ART\\A.001", block), "");
}

}  // namespace
}  // namespace keth
