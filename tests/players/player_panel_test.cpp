// Tests of the player panel: which portrait file each player gets, how names are split
// and drawn in glyph letters, long names at the screen edge, and the turn markers.
#include "players/player_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "machine/image_block.h"
#include "machine/machine.h"
#include "machine/platform_error.h"
#include "machine/texts.h"
#include "support/padded_text.h"
#include "support/test_host.h"

namespace keth {
namespace {

using test::Padded;

// Config joins records without any separator, so a record has to fill its 80 characters exactly or
// the ones after it shift.
std::string Rec(const std::string& body) {
  return Padded(body, 80);
}
// Builds a player record by position: "C" at offset 0, the status at 1, the name at 2 to 26 and
// the portrait's base name at 27 to 34. Rec fills up the rest. The default status 'N' marks a
// record in use.
std::string Face(const std::string& name, const std::string& base, char status = 'N') {
  return Rec(std::string("C") + status + Padded(name, 25) + Padded(base, 8));
}

std::string AsText(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}
// The width is widened to std::size_t before the multiplication, so the product is not computed in
// int.
IndexedImage Solid(int width, int height, int colour) {
  return {width, height,
          std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height,
                                    static_cast<std::uint8_t>(colour))};
}
std::string ImageFile(int width, int height, int colour) {
  return AsText(MakeImageFile(EncodeImageBlock(Solid(width, height, colour))));
}

// Glyph g is a solid block 5 rows high in colour 1 + (g - 1) % 15, 3 pixels wide for
// A..O and 4 for P..Z, so every letter can be told from the screen by colour and width.
constexpr int kGlyphHeight = 5;
// The result runs from 1 to 15 and is never 0, so a letter always differs from the blank screen. A
// gives 1, O gives 15 and P starts again at 1.
int GlyphColour(int g) {
  return 1 + (g - 1) % 15;
}
// Separates the letters that share a colour: A and P both have colour 1, but A is 3 pixels wide
// and P is 4.
int GlyphWidth(int g) {
  return 3 + (g - 1) / 15;
}

// Glyph g starts at byte 100 * (g - 1), so A is at 0 and Z at 2500; the bytes between blocks stay
// zero. A positive fixedWidth gives all letters that width, and ReadLetters can then no longer
// name them, because it compares with GlyphWidth.
std::vector<std::uint8_t> Sheet(int fixedWidth = 0) {
  std::vector<std::uint8_t> sheet(20000, 0);
  for (int g = 1; g <= 26; ++g) {
    const int width = fixedWidth > 0 ? fixedWidth : GlyphWidth(g);
    const auto block = EncodeImageBlock(Solid(width, kGlyphHeight, GlyphColour(g)));
    std::copy(block.begin(), block.end(), sheet.begin() + 100 * (g - 1));
  }
  return sheet;
}

// The letters shown from (x, y) on, one per 6-pixel place; a place without a glyph reads
// as a blank. Trailing blanks are dropped.
std::string ReadLetters(const Machine& m, int x, int y, int places) {
  std::string text;
  for (int i = 0; i < places; ++i) {
    const int left = x + 6 * i;
    // Only row y is sampled, so this tells which letter stands in a place but not whether its
    // lower rows are right.
    const int colour = m.Pixel(left, y);
    // The run is cut off at 6 pixels, the distance between places, so it never counts into the
    // next letter. An empty place gives colour 0 and a run of 6, and the colour test below keeps
    // it a blank.
    int width = 0;
    while (width < 6 && m.Pixel(left + width, y) == colour) ++width;
    char letter = ' ';
    for (int g = 1; g <= 26 && colour > 0; ++g) {
      if (GlyphColour(g) == colour && GlyphWidth(g) == width)
        letter = static_cast<char>('A' + g - 1);
    }
    text += letter;
  }
  return TrimRight(text);
}

// Kept apart from the gtest fixture so that the parameterised tests can create one as a local
// variable. The member t must stay declared before game, which refers into it.
struct PanelRig {
  PanelRig() {
    t.machine.SetGraphicsMode();
    t.game.flow.GlyphSheet = Sheet();
    // Each portrait file has a colour of its own, so a single pixel tells which file was drawn.
    // The files in FACES differ from their namesakes in the root: NPH is 2 there and 6 in FACES,
    // ALICE is 4 and 7.
    t.WriteFile("NPH.FCE", ImageFile(20, 10, 2));
    t.WriteFile("NPY.FCE", ImageFile(20, 10, 3));
    t.WriteFile("ALICE.FCE", ImageFile(20, 10, 4));
    t.WriteFile("ALT.FCE", ImageFile(20, 10, 5));
    t.WriteFile("FACES/NPH.FCE", ImageFile(20, 10, 6));
    t.WriteFile("FACES/ALICE.FCE", ImageFile(20, 10, 7));
    // Starts with a configuration file that exists but holds no records.
    Config({});
  }
  void Config(const std::vector<std::string>& records) {
    std::string bytes;
    for (const std::string& r : records) bytes += r;
    t.WriteFile("KETH/KETH-CFG.DAT", bytes);
  }
  // Samples the middle of a 20 x 10 picture, 10 columns and 5 rows in from its corner. Any number
  // other than 1 reads the second player's portrait.
  int Portrait(int player) const {
    return player == 1 ? t.machine.Pixel(405 + 10, 2 + 5) : t.machine.Pixel(543 + 10, 75 + 5);
  }
  test::TestGame t;
  Game& game = t.game;
};

// Gives each TEST_F a new rig whose members, such as game and t, can be used by their plain names.
struct Panel : ::testing::Test, PanelRig {};

struct PortraitCase {
  const char* name;
  std::vector<std::string> records;
  std::string player;  // the name of both players
  int colour;          // of the portrait drawn
};
// gtest finds this by argument-dependent lookup and prints the case's name in a failure message
// instead of its raw bytes.
void PrintTo(const PortraitCase& c, std::ostream* os) {
  *os << c.name;
}

// The colour identifies the file from PanelRig. A named player without a usable record gets NPH
// (2), an empty seat NPY (3). A "P" record puts a directory in front of whichever base was chosen:
// "PFACES\" alone turns NPH into FACES/NPH (6), and together with ALICE's own record gives
// FACES/ALICE (7). A later "P" record replaces an earlier one, so a blank one leads back to the
// root and colour 2.
std::vector<PortraitCase> PortraitCases() {
  return {
      {"NoRecordNamedPlayer", {}, "ALICE", 2},
      {"NoRecordEmptySeat", {}, "", 3},
      {"OwnRecord", {Face("ALICE", "ALICE")}, "ALICE", 4},
      {"TrailingBlanksIgnored", {Face("ALICE", "ALT")}, Padded("ALICE", 25), 5},
      {"BlankBaseIsPassedOver", {Face("ALICE", ""), Face("ALICE", "ALT")}, "ALICE", 5},
      {"FirstBaseWins", {Face("ALICE", "ALICE"), Face("ALICE", "ALT")}, "ALICE", 4},
      {"RecordNotInUse", {Face("ALICE", "ALICE", 'Y')}, "ALICE", 2},
      {"OtherPlayersRecord", {Face("BOB", "ALICE")}, "ALICE", 2},
      {"CaseCounts", {Face("ALICE", "ALICE")}, "Alice", 2},
      {"SmallLetterNameFound", {Face("alice", "ALICE")}, "alice", 4},
      {"BlankNameRecordMatchesEmptySeat", {Face("", "ALT")}, "", 5},
      {"BlankNameRecordNotForNamedPlayer", {Face("", "ALT")}, "ALICE", 2},
      {"DirectoryInFront", {Rec("PFACES\\")}, "ALICE", 6},
      {"DirectoryAndRecord", {Rec("PFACES\\"), Face("ALICE", "ALICE")}, "ALICE", 7},
      {"LastDirectoryCounts", {Rec("PFACES\\"), Rec("P")}, "ALICE", 2},
  };
}

class PortraitChoice : public ::testing::TestWithParam<PortraitCase> {};

TEST_P(PortraitChoice, RightFileIsDrawnForBothPlayers) {
  const PortraitCase& c = GetParam();
  PanelRig f;
  f.Config(c.records);
  // Players are numbered from 1, so entry 0 is only a filler.
  f.game.flow.PlayerNames = {"", c.player, c.player};
  DrawPortraits(f.game);
  EXPECT_EQ(f.Portrait(1), c.colour);
  EXPECT_EQ(f.Portrait(2), c.colour);
}

// gtest builds test names from these case names, so they have to be unique and may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Records, PortraitChoice, ::testing::ValuesIn(PortraitCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Neither name has a record, so both portraits are NPH in colour 2. A 20 x 10 picture at (405, 2)
// ends at (424, 11), and one at (543, 75) ends at (562, 84); the pixels just outside must stay 0.
TEST_F(Panel, PortraitsAtTheirCorners) {
  game.flow.PlayerNames = {"", "ALICE", "BOB"};
  DrawPortraits(game);
  EXPECT_EQ(t.machine.Pixel(405, 2), 2);
  EXPECT_EQ(t.machine.Pixel(424, 11), 2);
  EXPECT_EQ(t.machine.Pixel(404, 2), 0);
  EXPECT_EQ(t.machine.Pixel(405, 1), 0);
  EXPECT_EQ(t.machine.Pixel(543, 75), 2);
  EXPECT_EQ(t.machine.Pixel(562, 84), 2);
  EXPECT_EQ(t.machine.Pixel(563, 84), 0);
}

struct SplitCase {
  const char* name;
  std::string player;
  std::string first;
  std::string second;
};
void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << c.name;
}

// The name is cut at its first blank, and only that blank is dropped: "JOHN  SMITH" leaves "
// SMITH" for the second line. If nothing stands before the first blank, as in " BOB", the seat
// counts as empty. A character without a glyph still takes up its place, so "O'NEIL" reads back as
// "O NEIL".
std::vector<SplitCase> SplitCases() {
  return {
      {"OneWord", "SOLO", "SOLO", ""},
      {"TwoWords", "JOHN SMITH", "JOHN", "SMITH"},
      {"ThreeWords", "ANNA MARIA LEE", "ANNA", "MARIA LEE"},
      {"TrailingBlanks", Padded("JOHN SMITH", 25), "JOHN", "SMITH"},
      {"TwoBlanksBetween", "JOHN  SMITH", "JOHN", " SMITH"},
      {"Empty", "", "NOT PLAYING", "AT PRESENT"},
      {"AllBlanks", std::string(25, ' '), "NOT PLAYING", "AT PRESENT"},
      {"LeadingBlank", " BOB", "NOT PLAYING", "AT PRESENT"},
      {"SmallLettersDrawNothing", "alice smith", "", ""},
      {"MarksKeepTheirPlace", "O'NEIL J-R", "O NEIL", "J R"},
  };
}

class NameLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(NameLines, SplitAndDrawnInGlyphLetters) {
  const SplitCase& c = GetParam();
  PanelRig f;
  f.game.flow.PlayerNames = {"", c.player, c.player};
  DrawPortraits(f.game);
  EXPECT_EQ(ReadLetters(f.t.machine, 510, 57, 21), c.first);
  EXPECT_EQ(ReadLetters(f.t.machine, 510, 64, 21), c.second);
  EXPECT_EQ(ReadLetters(f.t.machine, 420, 157, 25), c.first);
  EXPECT_EQ(ReadLetters(f.t.machine, 420, 164, 25), c.second);
}

INSTANTIATE_TEST_SUITE_P(Names, NameLines, ::testing::ValuesIn(SplitCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Panel, GlyphTextPlacesLettersSixPixelsApart) {
  // The digit, the small letter and the blank each use up a place without drawing, so Q lands at
  // 100 + 5 * 6 = 130.
  DrawGlyphText(game, 100, 200, "AZ9b Q");
  EXPECT_EQ(ReadLetters(t.machine, 100, 200, 6), "AZ   Q");
  EXPECT_EQ(t.machine.Pixel(100, 200 + kGlyphHeight - 1), GlyphColour(1));
  EXPECT_EQ(t.machine.Pixel(100, 200 + kGlyphHeight), 0);
  EXPECT_EQ(t.machine.Pixel(99, 200), 0);
}

TEST_F(Panel, LongNameAtTheRightEdgeDrawsOnlyWholeLetters) {
  game.flow.GlyphSheet = Sheet(7);  // 7-pixel letters: the 22nd, at x = 636, would not fit
  // The 22nd letter would cover 510 + 21 * 6 = 636 to 642, beyond column 639. Letters 7 wide and 6
  // apart overlap by one column, so column 636 still belongs to the 21st letter when the 22nd is
  // left out.
  game.flow.PlayerNames = {"", std::string(25, 'Q'), "BOB"};
  EXPECT_NO_THROW(DrawPortraits(game));
  EXPECT_EQ(t.machine.Pixel(630, 57), GlyphColour(17));  // the 21st letter, 630..636
  EXPECT_EQ(t.machine.Pixel(636, 57), GlyphColour(17));
  for (int x = 637; x < 640; ++x) EXPECT_EQ(t.machine.Pixel(x, 57), 0) << x;
}

TEST_F(Panel, LettersThatFitExactlyAreDrawn) {
  // 4-pixel letters: the 22nd one, at 636..639, ends on the last column.
  game.flow.PlayerNames = {"", std::string(25, 'Z'), "BOB"};
  DrawPortraits(game);
  // Together with the test above this fixes the limit: a letter may touch column 639 but not pass
  // it. The 23rd to 25th letters would start at 642 or later and must not disturb the drawing.
  EXPECT_EQ(ReadLetters(t.machine, 510, 57, 22), std::string(22, 'Z'));
  EXPECT_EQ(t.machine.Pixel(639, 57), GlyphColour(26));
}

// A letter whose image announces more than its 100-byte slot holds draws nothing; the
// letters around it are drawn as usual. Before, a 200 x 193 "V" stopped the game with
// "Illegal function call" and a smaller one drew the next letters' bytes.
TEST_F(Panel, ALetterThatOverrunsItsSlotDrawsNothing) {
  struct Case {
    const char* name;
    int width, height;
    std::size_t sheetBytes;
  };
  // A block takes 4 header bytes plus its rows, and an 8-pixel row takes 4 bytes. So 8 x 30 needs
  // 4 + 30 * 4 = 124 bytes, more than the 100 of a slot. In the last case the 4 x 5 letter is an
  // ordinary one of 24 bytes, but the sheet ends 20 bytes into its slot.
  const Case cases[] = {{"past the end of the sheet", 200, 193, 20000},
                        {"into the next slot", 8, 30, 20000},
                        {"one byte more than its slot", 8, 25, 20000},
                        {"past the end of a short sheet", 4, 5, 21 * 100 + 20}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> sheet = Sheet();
    // The block starts with its width and height, each as two bytes with the low byte first. Only
    // this header is changed; the pixel bytes remain those of the ordinary V.
    sheet[21 * 100 + 0] = static_cast<std::uint8_t>(c.width);  // "V" is glyph 22
    sheet[21 * 100 + 1] = static_cast<std::uint8_t>(c.width >> 8);
    sheet[21 * 100 + 2] = static_cast<std::uint8_t>(c.height);
    sheet[21 * 100 + 3] = static_cast<std::uint8_t>(c.height >> 8);
    sheet.resize(c.sheetBytes);
    game.flow.GlyphSheet = sheet;
    // Without this, the letters left from the previous case could satisfy the checks below.
    t.machine.ClearScreen();
    EXPECT_NO_THROW(DrawGlyphText(game, 100, 100, "AVB")) << c.name;
    EXPECT_EQ(ReadLetters(t.machine, 100, 100, 3), "A B") << c.name;
    // Looks at V's whole place, 106 to 111, down to the tallest height that would fit on the
    // screen, since ReadLetters sees only the top row. ASSERT stops at the first wrong pixel
    // instead of reporting each one.
    for (int y = 100; y < 100 + 30; ++y) {
      for (int x = 106; x < 112; ++x) ASSERT_EQ(t.machine.Pixel(x, y), 0) << c.name;
    }
  }
}

TEST_F(Panel, ALetterFillingItsSlotExactlyIsDrawn) {
  std::vector<std::uint8_t> sheet = Sheet();
  const auto block = EncodeImageBlock(Solid(8, 24, 9));  // 4 + 24 x 4 = 100 bytes
  std::copy(block.begin(), block.end(), sheet.begin() + 21 * 100);
  game.flow.GlyphSheet = sheet;
  DrawGlyphText(game, 100, 100, "V");
  // The bottom right pixel of an 8 x 24 letter at (100, 100), which shows that the block was drawn
  // to its end.
  EXPECT_EQ(t.machine.Pixel(107, 123), 9);
}

TEST_F(Panel, GlyphTextWithoutSheetDrawsNothing) {
  // An empty sheet has no slot for any letter, so each is passed over without an error.
  game.flow.GlyphSheet.clear();
  DrawGlyphText(game, 10, 10, "ABC");
  for (int x = 10; x < 30; ++x) EXPECT_EQ(t.machine.Pixel(x, 10), 0);
}

TEST_F(Panel, GlyphTextOffTheBottomIsLeftOut) {
  // A 5-row letter at y = 346 would need row 350, one past the last. At 345 it ends on row 349 and
  // is drawn.
  EXPECT_NO_THROW(DrawGlyphText(game, 10, 346, "A"));
  EXPECT_EQ(t.machine.Pixel(10, 346), 0);
  DrawGlyphText(game, 10, 345, "A");
  EXPECT_EQ(t.machine.Pixel(10, 349), GlyphColour(1));
}

TEST_F(Panel, MissingPortraitStopsWithFileNotFound) {
  // With no records in the configuration both players fall back on NPH.FCE, so removing it makes
  // the drawing fail.
  std::filesystem::remove(t.drive / "NPH.FCE");
  game.flow.PlayerNames = {"", "ALICE", "BOB"};
  try {
    DrawPortraits(game);
    // Reached only if DrawPortraits returns normally; without it a missing error would pass
    // unnoticed.
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.text(), "File not found");
  }
}

// Two closed outlines of colour 15 around the marker fill points, as the board art has.
struct Marker : Panel {
  // Runs after the rig has set graphics mode. The outlines have to be closed, because a fill would
  // otherwise spread over the screen and break the exact counts.
  Marker() {
    t.machine.DrawBox(600, 30, 620, 50, 15);
    t.machine.DrawBox(425, 128, 445, 145, 15);
  }
  // Counts over the whole screen, so a fill that leaks out or a marker left behind shows up even
  // far from the fill points.
  int Count(int colour) const {
    int n = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) n += t.machine.Pixel(x, y) == colour;
    }
    return n;
  }
  // The outline's own pixels are not counted: columns 601 to 619 and rows 31 to 49 give 361
  // pixels.
  static constexpr int kInside = 19 * 19;        // inside the first outline
  // Columns 426 to 444 and rows 129 to 144 give 304 pixels.
  static constexpr int kInsideSecond = 19 * 16;  // inside the second one
};

TEST_F(Marker, MarkAndClearLeaveExactlyOneMarker) {
  game.flow.CurrentPlayer = 1;
  MarkActivePlayer(game);
  EXPECT_EQ(t.machine.Pixel(610, 40), 12);
  EXPECT_EQ(Count(12), kInside);
  EXPECT_EQ(Count(14), 0);

  // The marker is cleared while CurrentPlayer still names the side that was marked; the number
  // changes only afterwards.
  ClearActivePlayer(game);
  game.flow.CurrentPlayer = 2;
  MarkActivePlayer(game);
  EXPECT_EQ(Count(12), 0);
  EXPECT_EQ(t.machine.Pixel(435, 135), 14);
  EXPECT_EQ(Count(14), kInsideSecond);

  ClearActivePlayer(game);
  game.flow.CurrentPlayer = 1;
  MarkActivePlayer(game);
  EXPECT_EQ(Count(14), 0);
  EXPECT_EQ(Count(12), kInside);
  // The outlines measure 21 x 21 and 21 x 18 pixels, so their edges hold 80 + 74 = 154 pixels.
  EXPECT_EQ(Count(15), 4 * 20 + 2 * (20 + 17)) << "outlines unchanged";
}

TEST_F(Marker, AnyOtherPlayerNumberMeansPlayerTwo) {
  for (int player : {0, 2, 3, -1}) {
    game.flow.CurrentPlayer = player;
    MarkActivePlayer(game);
    EXPECT_EQ(t.machine.Pixel(435, 135), 14) << player;
    EXPECT_EQ(t.machine.Pixel(610, 40), 0) << player;
    // Cleared in each round, so that the next number cannot pass on a marker left by the one
    // before.
    ClearActivePlayer(game);
    EXPECT_EQ(t.machine.Pixel(435, 135), 0) << player;
  }
}

}  // namespace
}  // namespace keth
