// Tests of the bundled artwork as the game uses it: loaded from a freshly filled drive,
// the board picture leaves black every place the game prints or draws on, the markers
// fill exactly their ring, the bubble is black where its texts go and opens to the tails,
// the glyph letters fit their advance, every portrait fits its place, and the sample
// players and the computer have portraits of the portrait size.
#include "bundled_art.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

#include "board/board_drawing.h"
#include "flow/mail_restore.h"
#include "flow/startup.h"
#include "machine/pictures.h"
#include "machine/texts.h"
#include "players/config_file.h"
#include "players/player_panel.h"
#include "rules/board_model.h"
#include "station/default_drive.h"
#include "support/drive_files.h"
#include "support/test_host.h"

namespace keth::test {
namespace {

struct Box {
  int x1, y1, x2, y2;
};

Box Cells(int row1, int column1, int row2, int column2) {
  return {8 * (column1 - 1), 14 * (row1 - 1), 8 * column2 - 1, 14 * row2 - 1};
}

// A game whose drive holds the bundled set, with the board picture loaded.
class BundledArt : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(FillDefaultDrive(t.drive, BundledFiles(), &error)) << error;
    LoadArtwork(t.game);
  }
  int Pixel(int x, int y) const { return t.machine.Pixel(x, y); }
  // The pixels of the box that are not black, as "x,y=c" texts (at most a few).
  std::vector<std::string> NotBlack(const Box& b) const {
    std::vector<std::string> found;
    for (int y = b.y1; y <= b.y2; ++y) {
      for (int x = b.x1; x <= b.x2; ++x) {
        if (Pixel(x, y) != 0 && found.size() < 5) {
          found.push_back(std::to_string(x) + "," + std::to_string(y) + "=" +
                          std::to_string(Pixel(x, y)));
        }
      }
    }
    return found;
  }

  keth::test::TestGame t;
};

TEST_F(BundledArt, BoardPictureIsBlackWhereTheGamePrints) {
  struct Region {
    const char* what;
    Box box;
  };
  const Region regions[] = {
      {"column header, row 3 from column 12", Cells(3, 12, 3, 40)},
      {"row labels, column 42 rows 5..19", Cells(5, 42, 19, 42)},
      {"FROM letter", Cells(14, 55, 14, 55)},
      {"FROM number", Cells(14, 62, 14, 62)},
      {"TO letter", Cells(14, 69, 14, 69)},
      {"TO number", Cells(14, 76, 14, 76)},
      {"typed FROM and TO names", Cells(21, 47, 22, 49)},
      {"prompt box", {3, 283, 422, 334}},
      {"player 1 name, 22 letters", {510, 57, 639, 70}},
      {"player 2 name, 25 letters", {420, 157, 569, 170}},
  };
  for (const Region& r : regions) EXPECT_EQ(NotBlack(r.box), std::vector<std::string>{}) << r.what;
}

// The squares are in the picture as the game paints them, and everything else in the
// board area (the gaps and the cursor ring) is black, so erasing the cursor leaves no mark.
TEST_F(BundledArt, BoardAreaHoldsTheEmptyBoard) {
  for (int y = 44; y <= 276; ++y) {
    for (int x = 80; x <= 319; ++x) {
      const int column = (x - 51) / 30, row = (y - 16) / 29;
      const bool inSquare = column >= 1 && column <= 8 && row >= 1 && row <= 8 &&
                            x - (30 * column + 51) < 28 && y - (29 * row + 16) < 28;
      const int expected = !inSquare ? 0 : (row + column) % 2 == 0 ? 15 : 8;
      ASSERT_EQ(Pixel(x, y), expected) << x << "," << y;
    }
  }
}

struct MarkerCase {
  int x, y, colour;
};

// The fill colours every pixel it reaches; the changed pixels were black, lie near the
// fill point, and every neighbour of one is either changed too or part of the white ring.
TEST_F(BundledArt, MarkerFillsStayInsideTheirRing) {
  for (const MarkerCase& m : {MarkerCase{610, 40, 12}, MarkerCase{435, 135, 14}}) {
    const Page before = t.machine.page(0);
    t.machine.FloodFill(m.x, m.y, m.colour, 15);
    const Page& after = t.machine.page(0);
    std::set<int> changed;
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
      if (after[i] != before[i]) changed.insert(i);
    }
    EXPECT_GT(changed.size(), 200u) << m.x;
    for (int i : changed) {
      const int x = i % kScreenWidth, y = i / kScreenWidth;
      EXPECT_EQ(before[i], 0) << x << "," << y;
      EXPECT_EQ(after[i], m.colour);
      EXPECT_LE(std::abs(x - m.x), 20) << x << "," << y;
      EXPECT_LE(std::abs(y - m.y), 14) << x << "," << y;
      for (int n : {i - 1, i + 1, i - kScreenWidth, i + kScreenWidth}) {
        EXPECT_TRUE(changed.count(n) == 1 || before[n] == 15) << x << "," << y;
      }
    }
    t.machine.FloodFill(m.x, m.y, 0, 15);
    EXPECT_TRUE(t.machine.page(0) == before) << "clearing the marker restores the picture";
  }
}

TEST_F(BundledArt, TurnMarkerShowsOnlyThePlayerToMove) {
  const Page bare = t.machine.page(0);
  t.game.flow.CurrentPlayer = 1;
  MarkActivePlayer(t.game);
  EXPECT_EQ(Pixel(610, 40), 12);
  EXPECT_EQ(Pixel(435, 135), 0);
  ClearActivePlayer(t.game);
  t.game.flow.CurrentPlayer = 2;
  MarkActivePlayer(t.game);
  EXPECT_EQ(Pixel(610, 40), 0);
  EXPECT_EQ(Pixel(435, 135), 14);
  ClearActivePlayer(t.game);
  EXPECT_TRUE(t.machine.page(0) == bare);
}

// Pixels reachable from (x, y) through 4-neighbours that are not white.
std::vector<bool> Reach(const Page& page, int x, int y) {
  std::vector<bool> seen(page.size(), false);
  std::deque<int> todo{y * kScreenWidth + x};
  seen[todo.front()] = true;
  while (!todo.empty()) {
    const int i = todo.front();
    todo.pop_front();
    const int px = i % kScreenWidth, py = i / kScreenWidth;
    const int next[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
    for (const auto& n : next) {
      if (n[0] < 0 || n[1] < 0 || n[0] >= kScreenWidth || n[1] >= kScreenHeight) continue;
      const int j = n[1] * kScreenWidth + n[0];
      if (!seen[j] && page[j] != 15) {
        seen[j] = true;
        todo.push_back(j);
      }
    }
  }
  return seen;
}

TEST_F(BundledArt, BubbleIsBlackWhereItsTextsGo) {
  ShowBubble(t.game);
  EXPECT_EQ(NotBlack(Cells(12, 8, 14, 42)), std::vector<std::string>{}) << "rows 12 to 14";
  EXPECT_EQ(NotBlack(Cells(17, 8, 22, 70)), std::vector<std::string>{}) << "note rows 17 to 22";
}

TEST_F(BundledArt, BubbleIsClosedUntilATailOpensIt) {
  struct Tail {
    int player;
    int startX, startY;  // a point inside the tail near the portrait
  };
  ShowBubble(t.game);
  const std::vector<bool> closed = Reach(t.machine.page(0), 200, 250);
  EXPECT_FALSE(closed[5 * kScreenWidth + 5]) << "the bubble's edge is closed";
  for (const Tail& tail : {Tail{1, 413, 76}, Tail{2, 553, 136}}) {
    ShowBubble(t.game);
    EXPECT_FALSE(closed[tail.startY * kScreenWidth + tail.startX]);
    DrawBubbleTail(t.game, tail.player);
    const std::vector<bool> open = Reach(t.machine.page(0), 200, 250);
    EXPECT_TRUE(open[tail.startY * kScreenWidth + tail.startX]) << "tail " << tail.player;
    // The tail's white edges end on the bubble's edge: the texts' rows stay black.
    EXPECT_EQ(NotBlack(Cells(12, 8, 14, 42)), std::vector<std::string>{}) << tail.player;
    EXPECT_EQ(NotBlack(Cells(17, 8, 22, 70)), std::vector<std::string>{}) << tail.player;
  }
}

TEST_F(BundledArt, GlyphLettersFitTheirAdvanceAndDiffer) {
  const std::vector<std::uint8_t>& sheet = t.game.flow.GlyphSheet;
  std::set<std::vector<std::uint8_t>> shapes;
  for (int g = 1; g <= 26; ++g) {
    const auto letter = DecodeImageBlock(std::span(sheet).subspan(100 * (g - 1), 100));
    ASSERT_TRUE(letter.has_value()) << g;
    EXPECT_LE(letter->width, 6) << g;
    EXPECT_LE(letter->height, 7) << g;
    const int ink = static_cast<int>(std::count_if(letter->pixels.begin(), letter->pixels.end(),
                                                   [](std::uint8_t p) { return p != 0; }));
    EXPECT_GE(ink, 6) << g;
    shapes.insert(letter->pixels);
  }
  EXPECT_EQ(shapes.size(), 26u);
}

// Each portrait drawn at either place stays on the screen and clear of the names.
TEST_F(BundledArt, EveryPortraitFitsBothPlaces) {
  int portraits = 0;
  for (const auto& entry : fs::directory_iterator(t.drive / "KETH" / "FACES")) {
    const IndexedImage face = ReadPictureFile(entry.path());
    ASSERT_GT(face.width, 0) << entry.path();
    EXPECT_LE(543 + face.width, 640) << entry.path();
    EXPECT_LE(405 + face.width, 510) << entry.path() << " reaches player 1's name";
    EXPECT_LE(75 + face.height, 157) << entry.path() << " reaches player 2's name";
    EXPECT_LE(2 + face.height, 125) << entry.path() << " reaches player 2's marker";
    ++portraits;
  }
  EXPECT_GE(portraits, 6);
}

// The sample players' portraits and the computer's load as the game loads a portrait and
// are 90 x 76 pixels; the computer's differs from both stand-ins it would otherwise get.
TEST_F(BundledArt, PortraitsHaveThePortraitSize) {
  std::map<std::string, std::vector<std::uint8_t>> pixels;
  for (const char* base : {"ELEANOR", "HUGO", "AMARA", "VIKTOR", "MEI", "COMPUTER", "NPH", "NPY"}) {
    std::vector<std::uint8_t> block(kScratchBlockBytes, 0);
    ASSERT_NO_THROW(t.machine.LoadImageFile(std::string("\\KETH\\FACES\\") + base + ".FCE", block))
        << base;
    const auto face = DecodeImageBlock(block);
    ASSERT_TRUE(face.has_value()) << base;
    pixels[base] = face->pixels;
    if (std::string(base).starts_with("NP")) continue;  // the stand-ins have sizes of their own
    EXPECT_EQ(face->width, 90) << base;
    EXPECT_EQ(face->height, 76) << base;
    EXPECT_GE(std::set<std::uint8_t>(face->pixels.begin(), face->pixels.end()).size(), 6u)
        << base << " is not a dithered picture";
  }
  EXPECT_NE(pixels["COMPUTER"], pixels["NPH"]);
  EXPECT_NE(pixels["COMPUTER"], pixels["NPY"]);
}

// The game finds the computer's portrait by its file name: the sample configuration gives
// no player that portrait, so nobody who types a name is shown as the computer.
TEST_F(BundledArt, NoConfigurationRecordNamesTheComputersPortrait) {
  const FaceListT faces = LoadFaceList(t.game);
  ASSERT_GE(faces.count, 5);
  for (int i = 1; i <= faces.count; ++i) {
    EXPECT_NE(TrimRight(faces.entries[i].portrait), "COMPUTER") << TrimRight(faces.entries[i].name);
  }
}

// The sample configuration gives the sample players their portraits: the screen then
// shows the portrait file exactly, and an unknown name gets the stand-in.
TEST_F(BundledArt, SamplePlayersGetTheirPortraits) {
  t.game.flow.PlayerNames[1] = "ELEANOR                  ";
  t.game.flow.PlayerNames[2] = "SOMEBODY ELSE            ";
  DrawPortraits(t.game);
  const IndexedImage eleanor = ReadPictureFile(t.drive / "KETH" / "FACES" / "ELEANOR.FCE");
  const IndexedImage standIn = ReadPictureFile(t.drive / "KETH" / "FACES" / "NPH.FCE");
  ASSERT_GT(eleanor.width, 0);
  for (int y = 0; y < eleanor.height; ++y) {
    for (int x = 0; x < eleanor.width; ++x) {
      ASSERT_EQ(Pixel(405 + x, 2 + y), eleanor.at(x, y)) << x << "," << y;
      ASSERT_EQ(Pixel(543 + x, 75 + y), standIn.at(x, y)) << x << "," << y;
    }
  }
  EXPECT_NE(eleanor.pixels, standIn.pixels);
}

TEST_F(BundledArt, DrawingTheBoardChangesOnlySquaresAndLabels) {
  const Page bare = t.machine.page(0);
  InitBoard(t.game.board);
  t.game.flow.CurrentPlayer = 1;
  DrawBoard(t.game);
  const Page& drawn = t.machine.page(0);
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    if (drawn[i] == bare[i]) continue;
    const int x = i % kScreenWidth, y = i / kScreenWidth;
    const bool board = x >= 81 && x <= 318 && y >= 45 && y <= 275;
    const bool header = y >= 28 && y <= 41 && x >= 88;
    const bool labels = x >= 328 && x <= 335;
    ASSERT_TRUE(board || header || labels) << x << "," << y;
  }
}

}  // namespace
}  // namespace keth::test
