// Start-up of the real program, headless: the board picture from its four strips, the
// ways a faulty strip stops the program, and the host's refusals of a bad start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundled_art.h"
#include "e2e/e2e_support.h"

namespace keth::e2e {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The board picture with the prompt frame's rectangle blanked out, for comparing a
// screen on which a prompt waits.
IndexedImage OutsidePrompt(IndexedImage image) {
  for (int y = 283; y <= 334; ++y) {
    for (int x = 3; x <= 422; ++x) SetPixel(image, x, y, 0);
  }
  return image;
}

TEST(Startup, BoardPictureIsDrawnFromTheFourStrips) {
  Sandbox box;
  box.WriteArtwork();
  const RunResult run = box.Run();
  // The program waits for the first name; the script is used up there.
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_TRUE(Contains(run.err, "key script ended")) << run.err;
  ASSERT_TRUE(run.screen);
  EXPECT_EQ(FirstDifference(OutsidePrompt(*run.screen), OutsidePrompt(TestBoardPicture())), "");
  EXPECT_EQ(ScreenText(*run.screen, 23, 3, 15), "Player 1's Name");
}

TEST(Startup, ShotDirectiveShowsTheScreenAtTheWait) {
  Sandbox box;
  box.WriteArtwork();
  RunOptions options;
  options.keys = "<shot first.png>";
  const RunResult run = box.Run(options);
  EXPECT_EQ(run.status, 3) << run.err;
  const auto first = ReadShot(box.Path("first.png"));
  ASSERT_TRUE(first);
  ASSERT_TRUE(run.screen);
  EXPECT_EQ(FirstDifference(*first, *run.screen), "");
}

TEST(Startup, EscAtTheFirstTurnEndsWithStatusZero) {
  Sandbox box;
  box.WriteArtwork();
  RunOptions options;
  options.keys = "ANN<Enter>\nBOB<Enter>\n<Esc>";
  const RunResult run = box.Run(options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_TRUE(run.screen);
  // Left of the board nothing but the board picture is drawn.
  const IndexedImage expected = TestBoardPicture();
  EXPECT_EQ(FirstDifference(Crop(*run.screen, 0, 0, 76, 350), Crop(expected, 0, 0, 76, 350)), "");
}

TEST(Startup, BlankCommandLineMeansLocalPlay) {
  Sandbox box;
  box.WriteArtwork();
  RunOptions options;
  options.args = {" ", ""};
  const RunResult run = box.Run(options);
  EXPECT_EQ(run.status, 3) << run.err;
  ASSERT_TRUE(run.screen);
  EXPECT_EQ(ScreenText(*run.screen, 23, 3, 15), "Player 1's Name");
}

TEST(Startup, FourthStripOfEightyRowsIsAnIllegalFunctionCall) {
  Sandbox box;
  box.WriteArtwork();
  const IndexedImage picture = TestBoardPicture();
  box.WriteImage("BOARD.004", Crop(picture, 0, 271, 640, 80));
  const RunResult run = box.Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Contains(run.err, "Illegal function call")) << run.err;
  ASSERT_TRUE(run.screen);  // written on this way out too
  EXPECT_EQ(FirstDifference(Crop(*run.screen, 0, 0, 640, 271), Crop(picture, 0, 0, 640, 271)), "");
  EXPECT_EQ(FirstDifference(Crop(*run.screen, 0, 271, 640, 79), BlankImage(640, 79)), "");
}

TEST(Startup, MissingStripIsFileNotFoundWithItsPath) {
  Sandbox box;
  box.WriteArtwork();
  std::filesystem::remove(box.drive() / "BOARD.003");
  const RunResult run = box.Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Contains(run.err, "File not found")) << run.err;
  EXPECT_TRUE(Contains(run.err, "BOARD.003")) << run.err;
}

TEST(Startup, MissingGlyphFileIsFileNotFound) {
  Sandbox box;
  box.WriteArtwork();
  std::filesystem::remove(box.drive() / "KETH" / "CHARS.SET");
  const RunResult run = box.Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Contains(run.err, "File not found")) << run.err;
  EXPECT_TRUE(Contains(run.err, "CHARS.SET")) << run.err;
}

TEST(Startup, StripsComeFromTheCommandLineDirectory) {
  Sandbox box;
  box.WriteArtwork("ART/");
  RunOptions options;
  options.args = {"art\\"};
  const RunResult run = box.Run(options);
  EXPECT_FALSE(Contains(run.err, "BOARD.00")) << run.err;
  EXPECT_FALSE(Contains(run.err, "BUBBLE.00")) << run.err;
}

// Only a sole exact "--help", "--version" or "--computer" is an option; any other command
// line is an artwork prefix, so the game looks for its board strips under it.
struct PrefixCase {
  const char* name;
  std::vector<std::string> args;
  std::string firstStrip;
};

class OptionLikePrefix : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(OptionLikePrefix, IsTheFolderOfTheStrips) {
  Sandbox box;
  box.WriteArtwork();
  RunOptions options;
  options.args = GetParam().args;
  const RunResult run = box.Run(options);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(Contains(run.err, "File not found")) << run.err;
  EXPECT_TRUE(Contains(run.err, GetParam().firstStrip)) << run.err;
  EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, OptionLikePrefix,
    ::testing::Values(PrefixCase{"HelpWithMore", {"--help", "x"}, "--HELP XBOARD.001"},
                      PrefixCase{"HelpInCapitals", {"--HELP"}, "--HELPBOARD.001"},
                      PrefixCase{"VersionThenEmpty", {"--version", ""}, "--VERSION BOARD.001"},
                      PrefixCase{"ComputerInCapitals", {"--COMPUTER"}, "--COMPUTERBOARD.001"},
                      PrefixCase{"ComputerWithMore", {"--computer", "x"}, "--COMPUTER XBOARD.001"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, BadKeyScriptStopsTheHostNamingThePosition) {
  Sandbox box;
  box.WriteArtwork();
  RunOptions options;
  options.keys = "ANN<Enter>\n  <Entr>";
  const RunResult run = box.Run(options);
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Contains(run.err, "line 2, column 3")) << run.err;
  EXPECT_TRUE(Contains(run.err, "<Entr>")) << run.err;
  EXPECT_FALSE(run.screen);  // the program never started
}

struct StartCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> env;
  std::string messagePart;
  std::vector<std::string> unset = {};
};

class HostStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(HostStart, RefusedWithStatusTwo) {
  Sandbox box;
  box.WriteArtwork();
  RunOptions options;
  options.env = GetParam().env;
  options.unset = GetParam().unset;
  options.timeoutSeconds = 30;  // a host that waits unseen instead would be killed
  const RunResult run = box.Run(options);
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Contains(run.err, GetParam().messagePart)) << run.err;
  EXPECT_FALSE(run.screen);  // the program never started
}

INSTANTIATE_TEST_SUITE_P(
    BadStarts, HostStart,
    ::testing::Values(
        StartCase{"UnknownHost", {{"KETH_HOST", "bogus"}}, "KETH_HOST"},
        StartCase{
            "DriveThatIsAFile", {{"KETH_DRIVE", "/dev/null"}}, "is not a folder (KETH_DRIVE)"},
        StartCase{"DriveThatCannotBeMade",
                  {{"KETH_DRIVE", "/dev/null/drive"}},
                  "cannot make the station /dev/null/drive (KETH_DRIVE)"},
        StartCase{"BadClock", {{"KETH_CLOCK", "2026-02-30 10:00:00"}}, "KETH_CLOCK"},
        StartCase{"MissingKeyScript", {{"KETH_KEYS", "/nonexistent/keys.txt"}}, "KETH_KEYS"},
        StartCase{
            "UnwritableSoundLog", {{"KETH_SOUNDLOG", "/nonexistent/sounds.log"}}, "KETH_SOUNDLOG"},
        StartCase{"WindowWithoutDisplay",
                  {{"KETH_HOST", "window"},
                   {"DISPLAY", ""},
                   {"WAYLAND_DISPLAY", ""},
                   {"SDL_VIDEODRIVER", "x11"}},
                  "window"},
        // As a user meets it: no video driver asked for, and SDL would fall back to one
        // that draws into memory only.
        StartCase{"WindowWithNoDisplaySet",
                  {{"KETH_HOST", "window"}},
                  "KETH_HOST=headless",
                  {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}},
        StartCase{"WindowWithNoServerAtTheDisplay",
                  {{"KETH_HOST", "window"}, {"DISPLAY", ":1999"}},
                  "no X server answers at DISPLAY=:1999",
                  {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct NewDriveCase {
  const char* name;
  bool exists;  // the folder is there, empty, before the run
};

class NewDrive : public ::testing::TestWithParam<NewDriveCase> {};

// A KETH_DRIVE folder that does not exist yet, or is empty, is made a new drive with the
// bundled artwork, as the tools make a new station, and the game starts on it.
TEST_P(NewDrive, IsFilledWithTheBundledArtworkAndTheGameStarts) {
  Sandbox box;
  const fs::path folder = box.Path("new") / "drive";
  if (GetParam().exists) fs::create_directories(folder);
  RunOptions options;
  options.env = {{"KETH_DRIVE", folder.string()}};
  const RunResult run = box.Run(options);
  EXPECT_EQ(run.status, 3) << run.err;  // waits for the first name
  ASSERT_TRUE(run.screen);
  EXPECT_EQ(ScreenText(*run.screen, 23, 3, 15), "Player 1's Name");
  for (const BundledFile& file : BundledFiles()) {
    EXPECT_EQ(Sandbox::ReadBytes(folder / file.path),
              std::string(reinterpret_cast<const char*>(file.data), file.size))
        << file.path;
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, NewDrive,
                         ::testing::Values(NewDriveCase{"Missing", false},
                                           NewDriveCase{"Empty", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, FixedClockMakesRunsRepeatable) {
  Sandbox box;
  box.WriteArtwork();
  const RunResult first = box.Run();
  const RunResult second = box.Run();
  ASSERT_TRUE(first.screen);
  ASSERT_TRUE(second.screen);
  EXPECT_EQ(FirstDifference(*first.screen, *second.screen), "");
}

}  // namespace
}  // namespace keth::e2e
