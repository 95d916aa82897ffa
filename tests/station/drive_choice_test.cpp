// Tests of choosing the drive folder, as the game and every tool do: --drive before
// KETH_DRIVE before the default folder, a missing or empty folder made a new station,
// a folder of one's own used as it is, refusals naming where the folder came from; and
// the drive's KETH folder found in any case or made.
#include "station/drive_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bundled_art.h"
#include "station/drive_lookup.h"
#include "support/drive_files.h"

namespace keth::test {
namespace {

enum class Before { Nothing, EmptyFolder, OwnFolder, File };

struct ChoiceCase {
  const char* name;
  Before before;
  bool byOption;      // the folder given with --drive, else with KETH_DRIVE
  bool filled;        // a new station is made
  std::string error;  // a part of the refusal; "" when the folder is used
};

class DriveChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DriveChoice, FollowsTheOnePolicy) {
  const ChoiceCase& c = GetParam();
  TempFolder box;
  const fs::path folder = box / "station";
  if (c.before == Before::EmptyFolder) fs::create_directory(folder);
  if (c.before == Before::OwnFolder) {
    fs::create_directory(folder);
    std::ofstream(folder / "MINE.DAT") << "mine";
  }
  if (c.before == Before::File) std::ofstream(folder) << "a file";
  const std::optional<std::string> given = folder.string();
  std::string error;
  bool filled = !c.filled;
  const auto drive = ChooseDrive(c.byOption ? given : std::nullopt,
                                 c.byOption ? std::optional<std::string>("elsewhere") : given,
                                 BundledFiles(), error, &filled);
  if (!c.error.empty()) {
    EXPECT_FALSE(drive);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(error.find("(KETH_DRIVE)") != std::string::npos, !c.byOption) << error;
    return;
  }
  ASSERT_TRUE(drive) << error;
  EXPECT_EQ(*drive, folder);
  EXPECT_EQ(filled, c.filled);
  EXPECT_EQ(fs::is_regular_file(folder / "KETH" / "CHARS.SET"), c.filled);
  EXPECT_FALSE(fs::exists(box / "elsewhere"));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DriveChoice,
    ::testing::Values(ChoiceCase{"MissingByOption", Before::Nothing, true, true, ""},
                      ChoiceCase{"MissingByKethDrive", Before::Nothing, false, true, ""},
                      ChoiceCase{"EmptyByOption", Before::EmptyFolder, true, true, ""},
                      ChoiceCase{"EmptyByKethDrive", Before::EmptyFolder, false, true, ""},
                      ChoiceCase{"OwnByOption", Before::OwnFolder, true, false, ""},
                      ChoiceCase{"OwnByKethDrive", Before::OwnFolder, false, false, ""},
                      ChoiceCase{"FileByOption", Before::File, true, false, "is not a folder"},
                      ChoiceCase{"FileByKethDrive", Before::File, false, false, "is not a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DriveChoiceRefusals, AnEmptyNameOrAFolderThatCannotBeMade) {
  TempFolder box;
  std::string error;
  EXPECT_FALSE(ChooseDrive(std::string(), std::nullopt, BundledFiles(), error));
  EXPECT_EQ(error, "the name of the drive folder is empty");
  std::ofstream(box / "file") << "x";
  const std::string below = (box / "file" / "drive").string();
  error.clear();
  EXPECT_FALSE(ChooseDrive(std::nullopt, below, BundledFiles(), error));
  EXPECT_EQ(error.rfind("cannot make the station " + below + " (KETH_DRIVE): ", 0), 0u) << error;
}

// Neither --drive nor KETH_DRIVE: the default folder, which gets every bundled file it
// lacks on each run but is never told to be a new station.
TEST(DriveChoiceDefault, TheDefaultFolderIsFilledOnEveryRun) {
  TempFolder box;
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("XDG_DATA_HOME", (box / "data").c_str(), 1);
  std::string error;
  bool filled = true;
  const auto first = ChooseDrive(std::nullopt, std::nullopt, BundledFiles(), error, &filled);
  const fs::path expected = box / "data" / "keth" / "drive";
  fs::remove(expected / "BOARD.004");
  const auto second = ChooseDrive(std::nullopt, std::nullopt, BundledFiles(), error, &filled);
  if (saved)
    setenv("XDG_DATA_HOME", saved->c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  ASSERT_TRUE(first) << error;
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(*first, expected);
  EXPECT_FALSE(filled);
  EXPECT_TRUE(fs::is_regular_file(expected / "BOARD.004"));
}

struct OptionCase {
  const char* name;
  std::vector<std::string> args;
  std::optional<std::string> folder;
  std::vector<std::string> rest;
  std::string error;
};

class DriveOption : public ::testing::TestWithParam<OptionCase> {};

TEST_P(DriveOption, IsTakenOnlyFromTheFront) {
  std::vector<std::string> args = GetParam().args;
  std::string error;
  EXPECT_EQ(TakeDriveOption(args, error), GetParam().folder);
  EXPECT_EQ(args, GetParam().rest);
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, DriveOption,
    ::testing::Values(
        OptionCase{"Separate", {"--drive", "D", "show"}, "D", {"show"}, ""},
        OptionCase{"Joined", {"--drive=D", "show"}, "D", {"show"}, ""},
        OptionCase{"JoinedEmpty", {"--drive="}, "", {}, ""},
        OptionCase{
            "WithoutFolder", {"--drive"}, std::nullopt, {"--drive"}, "--drive needs a folder"},
        OptionCase{
            "NotInFront", {"show", "--drive", "D"}, std::nullopt, {"show", "--drive", "D"}, ""},
        OptionCase{"None", {}, std::nullopt, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KethFolder, IsFoundInAnyCaseOrMade) {
  TempFolder drive;
  std::string error;
  fs::create_directory(drive / "keth");
  EXPECT_EQ(KethFolder(drive.path(), error), drive / "keth");
  fs::remove(drive / "keth");
  EXPECT_EQ(KethFolder(drive.path(), error), drive / "KETH");
  EXPECT_TRUE(fs::is_directory(drive / "KETH"));
}

// Only a file named keth: the folder is made as KETH beside it, which the game's lookup
// takes first; a file named KETH itself is in the way.
TEST(KethFolder, AFileOfTheNameIsPassedByOrInTheWay) {
  TempFolder drive;
  std::string error;
  std::ofstream(drive / "keth") << "x";
  EXPECT_EQ(KethFolder(drive.path(), error), drive / "KETH") << error;
  EXPECT_EQ(FindEntry(drive.path(), "KETH"), drive / "KETH");
  TempFolder other;
  std::ofstream(other / "KETH") << "x";
  EXPECT_FALSE(KethFolder(other.path(), error));
  EXPECT_EQ(error.rfind("cannot make the folder " + (other / "KETH").string() + ": ", 0), 0u)
      << error;
}

}  // namespace
}  // namespace keth::test
