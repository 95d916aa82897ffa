// Tests of filling the default drive from the bundled set: an empty folder gets the whole
// set, files that are there already (in any case of their names) are never replaced,
// the sample configuration is written only when there is none, and failures are told.
#include "station/default_drive.h"

#include <gtest/gtest.h>

#include "bundled_art.h"
#include "machine/texts.h"
#include "support/drive_files.h"

namespace keth::test {
namespace {

// Paths come back relative to `root` and sorted, because directory iteration has no fixed order;
// two listings can then be compared with ==. Folders are left out, so an empty one goes unnoticed.
std::vector<std::string> FilesUnder(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Byte for byte, with no newline conversion. A file that can't be opened reads as "", so a missing
// file shows up as a failed comparison.
std::string Text(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(DefaultDrive, FillsAnEmptyFolder) {
  TempFolder folder;
  std::string error;
  // `drive` does not exist yet inside the temporary folder, so the call has to make the folder as
  // well as its contents.
  ASSERT_TRUE(FillDefaultDrive(folder / "drive", BundledFiles(), &error)) << error;
  const fs::path drive = folder / "drive";
  for (const char* name :
       {"BOARD.001", "BOARD.002", "BOARD.003", "BOARD.004", "BUBBLE.001", "BUBBLE.002",
        "BUBBLE.003", "BUBBLE.004", "KETH/CHARS.SET", "KETH/KETH-CFG.DAT", "KETH/FACES/NPY.FCE",
        "KETH/FACES/NPH.FCE", "KETH/FACES/COMPUTER.FCE"}) {
    EXPECT_TRUE(fs::is_regular_file(drive / name)) << name;
  }
  // Rows in each strip: 91 + 90 + 90 + 79 = 350, so the four files of a picture stack to 640 x
  // 350.
  const int strips[] = {91, 90, 90, 79};
  for (int k = 0; k < 4; ++k) {
    for (const char* picture : {"BOARD", "BUBBLE"}) {
      const IndexedImage strip =
          ReadPictureFile(drive / (std::string(picture) + ".00" + std::to_string(k + 1)));
      // `k` counts from 0 but the extensions from 1, so a failure printed as "BOARD0" is about
      // BOARD.001.
      EXPECT_EQ(strip.width, 640) << picture << k;
      EXPECT_EQ(strip.height, strips[k]) << picture << k;
    }
  }
  int portraits = 0;
  for (const auto& entry : fs::directory_iterator(drive / "KETH" / "FACES")) {
    if (entry.path().extension() == ".FCE") ++portraits;
  }
  EXPECT_GE(portraits, 7) << "two stand-ins, the computer's and at least four sample portraits";
  for (const std::string& name : FilesUnder(drive)) {
    EXPECT_EQ(name.find(".part"), std::string::npos) << "temporary file left: " << name;
  }
}

// 80-byte records: the portrait directory, then portrait records whose files exist.
TEST(DefaultDrive, SampleConfigurationPointsAtThePortraits) {
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(FillDefaultDrive(folder.path(), BundledFiles(), &error)) << error;
  const std::string config = Text(folder / "KETH/KETH-CFG.DAT");
  // An assertion that stops the test, since the loop below cuts the text in steps of 80 and relies
  // on every record being whole.
  ASSERT_EQ(config.size() % 80, 0u);
  // One directory record and at least four portrait records.
  ASSERT_GE(config.size(), 5u * 80);
  // The prefix is 13 characters long, so 67 blanks fill the record to 80.
  EXPECT_EQ(config.substr(0, 80), "P\\KETH\\FACES\\" + std::string(80 - 13, ' '));
  int portraits = 0;
  for (std::size_t r = 80; r < config.size(); r += 80) {
    const std::string record = config.substr(r, 80);
    if (record[0] != 'C') continue;
    EXPECT_EQ(record[1], 'N');
    // The base name takes columns 27 to 34, padded with blanks; the padding must go before ".FCE"
    // is added. The rest, from column 35, is 80 - 35 = 45 blanks.
    const std::string base = TrimRight(record.substr(27, 8));
    EXPECT_TRUE(fs::is_regular_file(folder / "KETH/FACES" / (base + ".FCE"))) << base;
    EXPECT_EQ(record.substr(35), std::string(45, ' '));
    ++portraits;
  }
  EXPECT_GE(portraits, 4);
}

TEST(DefaultDrive, NeverReplacesAFileThatIsThere) {
  TempFolder folder;
  fs::create_directories(folder / "keth");
  // Each stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the filling starts.
  std::ofstream(folder / "BOARD.001") << "my own board";
  std::ofstream(folder / "bubble.002") << "my own bubble";
  std::ofstream(folder / "keth/keth-cfg.dat") << "my own configuration";
  std::string error;
  ASSERT_TRUE(FillDefaultDrive(folder.path(), BundledFiles(), &error)) << error;
  EXPECT_EQ(Text(folder / "BOARD.001"), "my own board");
  EXPECT_EQ(Text(folder / "bubble.002"), "my own bubble");
  EXPECT_EQ(Text(folder / "keth/keth-cfg.dat"), "my own configuration");
  // This check and the next one need a case-sensitive file system; elsewhere the lower-case
  // entries would answer to these names.
  EXPECT_FALSE(fs::exists(folder / "BUBBLE.002")) << "no second file beside bubble.002";
  EXPECT_FALSE(fs::exists(folder / "KETH")) << "the folder keth is used as it is";
  EXPECT_TRUE(fs::is_regular_file(folder / "keth/CHARS.SET"));
  EXPECT_TRUE(fs::is_regular_file(folder / "BOARD.002"));
}

TEST(DefaultDrive, FillingAgainChangesNothing) {
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(FillDefaultDrive(folder.path(), BundledFiles(), &error)) << error;
  const std::vector<std::string> first = FilesUnder(folder.path());
  // The listing compares names only, so the edited text is what reveals a rewritten file. Were
  // HUGO.FCE not in the bundled set, this line would create it and the listings would differ.
  std::ofstream(folder / "KETH/FACES/HUGO.FCE", std::ios::trunc) << "edited";
  ASSERT_TRUE(FillDefaultDrive(folder.path(), BundledFiles(), &error)) << error;
  EXPECT_EQ(FilesUnder(folder.path()), first);
  EXPECT_EQ(Text(folder / "KETH/FACES/HUGO.FCE"), "edited");
}

TEST(DefaultDrive, MissingFilesAreAddedBack) {
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(FillDefaultDrive(folder.path(), BundledFiles(), &error)) << error;
  // Taken before the removal, so that the restored file is compared by content and not just by
  // presence.
  const std::vector<std::uint8_t> glyphs = ReadBytes(folder / "KETH/CHARS.SET");
  fs::remove(folder / "KETH/CHARS.SET");
  ASSERT_TRUE(FillDefaultDrive(folder.path(), BundledFiles(), &error)) << error;
  EXPECT_EQ(ReadBytes(folder / "KETH/CHARS.SET"), glyphs);
}

TEST(DefaultDrive, ReportsAFolderItCannotMake) {
  TempFolder folder;
  std::ofstream(folder / "plain-file") << "x";
  std::string error;
  // A path below a regular file can't be created by any user, root included, so the failure does
  // not depend on permissions.
  EXPECT_FALSE(FillDefaultDrive(folder / "plain-file" / "drive", BundledFiles(), &error));
  EXPECT_FALSE(error.empty());
  // A file where the KETH folder should be.
  fs::create_directories(folder / "drive");
  std::ofstream(folder / "drive" / "KETH") << "in the way";
  // Emptied so that the text checked below can only come from the second call.
  error.clear();
  EXPECT_FALSE(FillDefaultDrive(folder / "drive", BundledFiles(), &error));
  // The temporary folder's own prefix is "keth" in lower case, so the match has to come from the
  // blocked entry's name.
  EXPECT_NE(error.find("KETH"), std::string::npos) << error;
  EXPECT_EQ(Text(folder / "drive" / "KETH"), "in the way");
}

}  // namespace
}  // namespace keth::test
