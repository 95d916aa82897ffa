// Tests of the one case-insensitive lookup on the drive: the exact spelling first, then the
// first name in byte order whatever order the directory lists them in, symbolic links as
// entries of their own names; and the game's files and the drive filler agreeing on it.
#include "station/drive_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "bundled_art.h"
#include "machine/machine.h"
#include "machine/quiet_host.h"
#include "station/default_drive.h"
#include "support/drive_files.h"

namespace keth::test {
namespace {

void Touch(const fs::path& path) {
  std::ofstream(path) << path.filename().string();
}

TEST(DriveLookup, TheExactSpellingIsTakenFirst) {
  TempFolder folder;
  for (const char* name : {"board.001", "BOARD.001", "Board.001"}) Touch(folder / name);
  EXPECT_EQ(FindEntry(folder.path(), "BOARD.001"), folder / "BOARD.001");
  EXPECT_EQ(FindEntry(folder.path(), "board.001"), folder / "board.001");
  EXPECT_EQ(FindEntry(folder.path(), "Board.001"), folder / "Board.001");
}

// Made in every order, so that a lookup that took the directory's own order would pick
// another name in some of them.
TEST(DriveLookup, OfNamesDifferingInCaseTheFirstInByteOrderIsTaken) {
  TempFolder folder;
  std::vector<std::string> names = {"Board.001", "bOARD.001", "board.001"};
  int round = 0;
  do {
    const fs::path here = folder / std::to_string(round++);
    fs::create_directory(here);
    for (const std::string& name : names) Touch(here / name);
    EXPECT_EQ(FindEntry(here, "BOARD.001"), here / "Board.001") << "round " << round;
    EXPECT_EQ(FindEntry(here, "BoArD.001"), here / "Board.001") << "round " << round;
  } while (std::next_permutation(names.begin(), names.end()));
  EXPECT_EQ(round, 6);
}

TEST(DriveLookup, SymbolicLinksAreEntriesOfTheirOwnNames) {
  TempFolder folder;
  fs::create_directory(folder / "elsewhere");
  fs::create_symlink(folder / "nowhere", folder / "keth-cfg.dat");
  fs::create_directory_symlink(folder / "elsewhere", folder / "Art");
  EXPECT_EQ(FindEntry(folder.path(), "KETH-CFG.DAT"), folder / "keth-cfg.dat");
  EXPECT_EQ(FindEntry(folder.path(), "keth-cfg.dat"), folder / "keth-cfg.dat");
  EXPECT_EQ(FindEntry(folder.path(), "ART"), folder / "Art");
}

TEST(DriveLookup, OnlyTheLettersAToZAreTakenAsOneInEitherCase) {
  EXPECT_TRUE(SameNameIgnoringCase("KETH-CFG.DAT", "keth-cfg.dat"));
  EXPECT_TRUE(SameNameIgnoringCase("", ""));
  EXPECT_FALSE(SameNameIgnoringCase("BOARD.001", "BOARD.01"));
  EXPECT_FALSE(SameNameIgnoringCase("BOARD.001", "BOARD.001 "));
  EXPECT_FALSE(SameNameIgnoringCase("caf\xe9", "CAF\xc9"));  // bytes above 127 stay as they are
  EXPECT_FALSE(SameNameIgnoringCase("[", "{"));              // 0x5B and 0x7B are no letters
}

TEST(DriveLookup, NothingWhenNoEntryHasTheName) {
  TempFolder folder;
  Touch(folder / "BOARD.001");
  EXPECT_FALSE(FindEntry(folder.path(), "BOARD.002"));
  EXPECT_FALSE(FindEntry(folder / "missing", "BOARD.001"));
  EXPECT_FALSE(FindEntry(folder / "BOARD.001", "x"));  // a file is no folder to look in
  EXPECT_EQ(EntryOrNew(folder.path(), "bubble.001"), folder / "bubble.001");
  EXPECT_EQ(EntryOrNew(folder.path(), "board.001"), folder / "BOARD.001");
}

// Two folders named KETH in different cases: the filler writes into the one the game reads.
TEST(DriveLookup, TheFillerAndTheGameChooseTheSameFolder) {
  for (const bool upperFirst : {true, false}) {
    TempFolder drive;
    const std::vector<const char*> made = upperFirst ? std::vector<const char*>{"Keth", "keth"}
                                                     : std::vector<const char*>{"keth", "Keth"};
    for (const char* name : made) fs::create_directory(drive / name);
    std::string error;
    ASSERT_TRUE(FillDefaultDrive(drive.path(), BundledFiles(), &error)) << error;
    EXPECT_TRUE(fs::is_regular_file(drive / "Keth" / "CHARS.SET")) << upperFirst;
    EXPECT_FALSE(fs::exists(drive / "keth" / "CHARS.SET")) << upperFirst;
    QuietHost host;
    Machine machine(host, drive.path(), "");
    EXPECT_EQ(machine.ResolvePath("\\KETH\\CHARS.SET", false), drive / "Keth" / "CHARS.SET");
  }
}

TEST(DriveLookup, TheFillerLeavesASymbolicLinkOfABundledNameAlone) {
  TempFolder drive;
  fs::create_symlink(drive / "nowhere", drive / "board.001");
  std::string error;
  ASSERT_TRUE(FillDefaultDrive(drive.path(), BundledFiles(), &error)) << error;
  EXPECT_TRUE(fs::is_symlink(drive / "board.001"));
  EXPECT_FALSE(fs::exists(drive / "nowhere"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(drive / "BOARD.001")));
  EXPECT_TRUE(fs::is_regular_file(drive / "BOARD.002"));
}

}  // namespace
}  // namespace keth::test
