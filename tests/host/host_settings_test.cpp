// The run's variables: the host kind, the fixed clock, the paths, the drive folder, and
// clear refusals of bad values.
#include "host/host_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "bundled_art.h"
#include "host/clock_time.h"
#include "host/program_host.h"
#include "support/case_name.h"
#include "support/test_host.h"

namespace keth {
namespace {

Environment Vars(std::map<std::string, std::string> vars) {
  return [vars](const std::string& name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

std::string StartErrorOf(const std::map<std::string, std::string>& vars) {
  try {
    ReadHostSettings(Vars(vars));
  } catch (const HostStartError& e) {
    return e.what();
  }
  return "";
}

TEST(HostSettings, NothingSetMeansWindowAndDefaults) {
  const HostSettings s = ReadHostSettings(Vars({}));
  EXPECT_EQ(s.kind, HostKind::Window);
  EXPECT_FALSE(s.drive);
  EXPECT_FALSE(s.keys);
  EXPECT_FALSE(s.screenshot);
  EXPECT_FALSE(s.soundLog);
  EXPECT_FALSE(s.clock);
}

TEST(HostSettings, EveryVariableIsRead) {
  const HostSettings s = ReadHostSettings(Vars({{"KETH_HOST", "headless"},
                                                {"KETH_DRIVE", "d"},
                                                {"KETH_KEYS", "k.txt"},
                                                {"KETH_SCREENSHOT", "s.png"},
                                                {"KETH_SOUNDLOG", "l.log"},
                                                {"KETH_CLOCK", "2026-03-07 14:05:33"}}));
  EXPECT_EQ(s.kind, HostKind::Headless);
  EXPECT_EQ(*s.drive, "d");
  EXPECT_EQ(*s.keys, "k.txt");
  EXPECT_EQ(*s.screenshot, "s.png");
  EXPECT_EQ(*s.soundLog, "l.log");
  ASSERT_TRUE(s.clock);
  EXPECT_EQ(s.clock->hour, 14);
  EXPECT_EQ(ReadHostSettings(Vars({{"KETH_HOST", "window"}})).kind, HostKind::Window);
}

TEST(HostSettings, BadValuesAreRefusedByName) {
  EXPECT_NE(StartErrorOf({{"KETH_HOST", "bogus"}}).find("KETH_HOST"), std::string::npos);
  EXPECT_NE(StartErrorOf({{"KETH_HOST", "Headless"}}).find("KETH_HOST"), std::string::npos);
  EXPECT_NE(StartErrorOf({{"KETH_CLOCK", "yesterday"}}).find("KETH_CLOCK"), std::string::npos);
}

TEST(HostSettings, EmptyValuesCountAsUnset) {
  setenv("KETH_TEST_EMPTY", "", 1);
  setenv("KETH_TEST_SET", "x", 1);
  const Environment env = ProcessEnvironment();
  EXPECT_FALSE(env("KETH_TEST_EMPTY"));
  EXPECT_EQ(env("KETH_TEST_SET"), std::optional<std::string>("x"));
  EXPECT_FALSE(env("KETH_TEST_NEVER_SET"));
}

std::string StartErrorOfDrive(const HostSettings& settings) {
  try {
    PrepareDrive(settings, BundledFiles());
  } catch (const HostStartError& e) {
    return e.what();
  }
  return "";
}

// The game chooses its drive as the tools do: a folder of its own is used as it is, a
// missing or empty one is made a new drive filled with the bundled artwork, and a file,
// or a folder that cannot be made, is refused naming KETH_DRIVE.
TEST(HostSettings, GivenDriveIsUsedMadeOrRefused) {
  namespace fs = std::filesystem;
  const auto folder = test::MakeTempFolder();
  HostSettings s;
  fs::create_directory(folder / "own");
  std::ofstream(folder / "own" / "MINE.DAT") << "x";
  s.drive = folder / "own";
  EXPECT_EQ(PrepareDrive(s, BundledFiles()), folder / "own");
  EXPECT_FALSE(fs::exists(folder / "own" / "BOARD.001"));
  fs::create_directory(folder / "empty");
  for (const char* name : {"missing", "empty"}) {
    s.drive = folder / name;
    EXPECT_EQ(PrepareDrive(s, BundledFiles()), folder / name);
    EXPECT_TRUE(fs::is_regular_file(folder / name / "BOARD.001")) << name;
    EXPECT_TRUE(fs::is_regular_file(folder / name / "KETH" / "KETH-CFG.DAT")) << name;
  }
  std::ofstream(folder / "file") << "x";
  s.drive = folder / "file";
  EXPECT_NE(StartErrorOfDrive(s).find("is not a folder (KETH_DRIVE)"), std::string::npos);
  s.drive = folder / "file" / "drive";
  EXPECT_NE(StartErrorOfDrive(s).find("(KETH_DRIVE)"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder / "file" / "drive"));
  fs::remove_all(folder);
}

TEST(HostSettings, RelativeDriveIsTakenFromTheCurrentDirectory) {
  const auto folder = test::MakeTempFolder();
  std::filesystem::create_directory(folder / "drv");
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  HostSettings s;
  s.drive = "drv";
  const auto drive = PrepareDrive(s, BundledFiles());
  std::filesystem::current_path(before);
  EXPECT_TRUE(drive.is_absolute());
  EXPECT_TRUE(std::filesystem::equivalent(drive, folder / "drv"));
  std::filesystem::remove_all(folder);
}

struct ClockCase {
  std::string text;
  bool valid;
};

class ClockParse : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockParse, AcceptsOnlyRealDatesAndTimes) {
  EXPECT_EQ(ParseClock(GetParam().text).has_value(), GetParam().valid) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, ClockParse,
    ::testing::Values(
        ClockCase{"2026-03-07 14:05:33", true}, ClockCase{"2024-02-29 00:00:00", true},
        ClockCase{"1999-12-31 23:59:59", true}, ClockCase{"2023-02-29 00:00:00", false},
        ClockCase{"2026-13-01 00:00:00", false}, ClockCase{"2026-00-10 00:00:00", false},
        ClockCase{"2026-04-31 00:00:00", false}, ClockCase{"2026-03-07 24:00:00", false},
        ClockCase{"2026-03-07 12:60:00", false}, ClockCase{"2026-03-07 12:00:60", false},
        ClockCase{"2026-03-07T14:05:33", false}, ClockCase{"2026-3-7 14:05:33", false},
        ClockCase{"2026-03-07 14:05", false}, ClockCase{"", false},
        ClockCase{"2026-03-07 14:05:33 ", false}, ClockCase{"2O26-03-07 14:05:33", false}),
    [](const auto& info) { return test::CaseName(info.index, info.param.text); });

TEST(ClockTime, ParsedFields) {
  const auto t = ParseClock("2026-03-07 14:05:33");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->year, 2026);
  EXPECT_EQ(t->month, 3);
  EXPECT_EQ(t->day, 7);
  EXPECT_EQ(t->hour, 14);
  EXPECT_EQ(t->minute, 5);
  EXPECT_EQ(t->second, 33);
  EXPECT_EQ(t->fraction, 0.0);
}

TEST(ClockTime, AddingSecondsCrossesMidnightMonthAndYear) {
  const LocalTime start = *ParseClock("2026-12-31 23:59:59");
  const LocalTime t = AddSeconds(start, 1.25);
  EXPECT_EQ(t.year, 2027);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_NEAR(t.fraction, 0.25, 1e-9);
  const LocalTime leap = AddSeconds(*ParseClock("2024-02-28 12:00:00"), 86400.0);
  EXPECT_EQ(leap.month, 2);
  EXPECT_EQ(leap.day, 29);
  const LocalTime same = AddSeconds(*ParseClock("2026-03-07 14:05:33"), 0.0);
  EXPECT_EQ(same.hour * 3600 + same.minute * 60 + same.second, 14 * 3600 + 5 * 60 + 33);
}

TEST(ClockTime, RealLocalTimeIsACalendarTime) {
  const LocalTime t = RealLocalTime();
  EXPECT_GE(t.year, 2000);
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
  EXPECT_GE(t.fraction, 0.0);
  EXPECT_LT(t.fraction, 1.0);
}

}  // namespace
}  // namespace keth
