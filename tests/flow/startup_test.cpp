// Start-up and game preparation: the board picture from its four strips, the glyph sheet,
// the parked bare board, the choice of mode, and the speech-bubble picture.
#include "flow/startup.h"

#include <gtest/gtest.h>

#include "flow/local_game.h"
#include "flow/mail_restore.h"
#include "game/game.h"
#include "machine/image_block.h"
#include "machine/machine.h"
#include "machine/pictures.h"
#include "machine/platform_error.h"
#include "rules/board_model.h"
#include "support/test_host.h"

namespace keth {
namespace {

// An image file of one colour; the colour tells the strips apart on the screen.
std::string SolidImageFile(int width, int height, std::uint8_t colour) {
  IndexedImage image{width, height,
                     std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, colour)};
  const auto data = EncodeImageBlock(image);
  const auto file = MakeImageFile(data);
  return std::string(file.begin(), file.end());
}

void WriteStrips(test::TestGame& t, const std::string& folder, const std::string& prefix,
                 int lastRows = 79, std::uint8_t firstColour = 1) {
  const int rows[4] = {91, 90, 90, lastRows};
  for (int k = 0; k < 4; ++k) {
    t.WriteFile(folder + prefix + ".00" + std::to_string(k + 1),
                SolidImageFile(640, rows[k], static_cast<std::uint8_t>(firstColour + k)));
  }
}

void WriteGlyphSheet(test::TestGame& t) {
  std::string sheet;
  for (int g = 0; g < 26; ++g) {
    std::string slot = SolidImageFile(5, 7, 15).substr(kImageFileHeaderBytes);
    slot.resize(100, '\0');
    sheet += slot;
  }
  const auto file = MakeImageFile(std::vector<std::uint8_t>(sheet.begin(), sheet.end()));
  t.WriteFile("KETH/CHARS.SET", std::string(file.begin(), file.end()));
}

// Colour of the picture at the top row of each strip and on the screen's last row.
std::vector<int> StripColours(const Machine& m) {
  return {m.Pixel(10, 0), m.Pixel(10, 91), m.Pixel(10, 181), m.Pixel(10, 271), m.Pixel(639, 349)};
}

TEST(StartUp, DrawsTheBoardPictureAndParksItOnPageOne) {
  test::TestGame t;
  WriteStrips(t, "", "BOARD");
  WriteGlyphSheet(t);
  const Step next = StartUp(t.game);
  EXPECT_EQ(next.fn, &PrepareGame);
  EXPECT_EQ(StripColours(t.machine), (std::vector<int>{1, 2, 3, 4, 4}));
  EXPECT_EQ(t.machine.Pixel(0, 90), 1);   // last row of strip 1
  EXPECT_EQ(t.machine.Pixel(0, 180), 2);  // last row of strip 2
  EXPECT_EQ(t.machine.page(1), t.machine.page(0));
  ASSERT_EQ(t.game.flow.GlyphSheet.size(), kGlyphSheetBytes);
  EXPECT_EQ(t.game.flow.GlyphSheet[0], 5);  // glyph A's width
  EXPECT_EQ(t.game.flow.MessageLines.size(), static_cast<std::size_t>(kMessageLineLimit + 1));
}

TEST(StartUp, ReadsStripsBehindTheCommandLineButTheGlyphsFromTheFixedFolder) {
  test::TestGame t(" c:\\art\\");
  WriteStrips(t, "ART/", "BOARD", 79, 5);
  WriteGlyphSheet(t);
  StartUp(t.game);
  EXPECT_EQ(StripColours(t.machine), (std::vector<int>{5, 6, 7, 8, 8}));
}

enum class Glyphs { Written, FolderOnly, NoFolder };

struct StripFault {
  const char* name;
  int lastRows;
  Glyphs glyphs;
  const char* error;
};

void PrintTo(const StripFault& fault, std::ostream* out) {
  *out << fault.name;
}

class StartUpFaults : public ::testing::TestWithParam<StripFault> {};

TEST_P(StartUpFaults, StopWithThePlatformError) {
  const StripFault& fault = GetParam();
  test::TestGame t;
  WriteStrips(t, "", "BOARD", fault.lastRows);
  if (fault.glyphs == Glyphs::Written) WriteGlyphSheet(t);
  if (fault.glyphs == Glyphs::FolderOnly) std::filesystem::create_directories(t.drive / "KETH");
  try {
    StartUp(t.game);
    FAIL() << "start-up went on";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.text(), fault.error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Strips, StartUpFaults,
    ::testing::Values(StripFault{"FourthStripTooTall", 80, Glyphs::Written,
                                 "Illegal function call"},
                      StripFault{"NoGlyphFile", 79, Glyphs::FolderOnly, "File not found"},
                      StripFault{"NoGlyphFolder", 79, Glyphs::NoFolder, "Path not found"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrepareGame, LocalPlayStartsWithPlayerOneAndTheStartingPosition) {
  test::TestGame t("   ");
  t.game.flow.PlayerNames[1] = "OLD";
  t.game.board.PieceGrid[4] = "22222222";
  const Step next = PrepareGame(t.game);
  EXPECT_EQ(next.fn, &EnterPlayerNames);
  EXPECT_EQ(t.game.flow.CurrentPlayer, 1);
  EXPECT_EQ(t.game.flow.PlayerNames[1], "");
  BoardState start;
  InitBoard(start);
  EXPECT_EQ(t.game.board.PieceGrid, start.PieceGrid);
  EXPECT_EQ(t.game.board.KingGrid, start.KingGrid);
}

TEST(PrepareGame, ACommandLineMeansPlayByMail) {
  test::TestGame t("C:\\ART\\");
  EXPECT_EQ(PrepareGame(t.game).fn, &RestoreMailGame);
}

TEST(ShowBubble, CoversTheScreenAndLeavesPageOne) {
  test::TestGame t;
  WriteStrips(t, "", "BUBBLE", 79, 9);
  t.machine.SetGraphicsMode();
  t.machine.FillBox(0, 0, 639, 349, 3);
  t.machine.CopyPage(0, 1);
  t.machine.FillBox(0, 0, 639, 349, 0);
  ShowBubble(t.game);
  EXPECT_EQ(StripColours(t.machine), (std::vector<int>{9, 10, 11, 12, 12}));
  EXPECT_EQ(t.machine.page(1)[0], 3);
  EXPECT_EQ(t.machine.page(1)[kScreenWidth * kScreenHeight - 1], 3);
}

}  // namespace
}  // namespace keth
