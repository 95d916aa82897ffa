// A game against the computer through the real program, headless: a whole game to its end
// that plays the same twice, the computer moving first after an empty name with its own
// portrait, the hint and take-back keys, and the levels the command line refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "machine/texts.h"

namespace keth::e2e {
namespace {

constexpr std::uint8_t kComputerPortraitColour = 13;
constexpr int kPlayerOneBody = 12;
constexpr int kPlayerTwoBody = 14;

std::string PromptLine(const IndexedImage& screen, int line) {
  return TrimRight(ScreenText(screen, 21 + line, 3, 50));
}

IndexedImage Shot(const Sandbox& box, const std::string& name) {
  const auto shot = ReadShot(box.Path(name));
  EXPECT_TRUE(shot.has_value()) << name;
  return shot.value_or(BlankImage(kShotWidth, kShotHeight, 255));
}

// The colour at the centre of each square, row by row: the pieces on the board.
std::vector<int> Pieces(const IndexedImage& screen) {
  std::vector<int> centres;
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 8; ++column) {
      centres.push_back(screen.at(30 * column + 65, 29 * row + 30));
    }
  }
  return centres;
}

// A pixel inside each portrait of the panel.
int PortraitPixel(const IndexedImage& screen, int player) {
  return player == 1 ? screen.at(405 + 45, 2 + 10) : screen.at(543 + 45, 75 + 10);
}

// The test artwork with a portrait of the computer's own in one colour.
void WriteArtworkWithComputer(const Sandbox& box) {
  box.WriteArtwork();
  box.WriteImage("COMPUTER.FCE", BlankImage(90, 70, kComputerPortraitColour));
}

RunOptions AgainstComputer(const std::string& keys, int level) {
  RunOptions options;
  options.keys = keys;
  options.args = {"--computer=" + std::to_string(level)};
  return options;
}

// Ann's every move is the hint's, played with Enter: " " answers her turn question (and
// the message between the hops of a capture), "?" asks for the hint. A picture is taken
// after each Enter, so the last ones show how the game ended.
std::string HintedGameKeys(int turns) {
  std::string keys = "ANN<Enter>";
  for (int i = 0; i < turns; ++i) keys += " ?<Enter><shot m" + std::to_string(i) + ".png>\n";
  return keys;
}

// The pictures m0, m1, ... that a run left, in order.
std::vector<IndexedImage> MoveShots(const Sandbox& box) {
  std::vector<IndexedImage> shots;
  for (int i = 0;; ++i) {
    const auto shot = ReadShot(box.Path("m" + std::to_string(i) + ".png"));
    if (!shot) break;
    shots.push_back(*shot);
  }
  return shots;
}

TEST(ComputerGameE2E, AWholeGameEndsAndPlaysTheSameTwice) {
  std::vector<std::vector<IndexedImage>> runs;
  for (int run = 0; run < 2; ++run) {
    Sandbox box;
    WriteArtworkWithComputer(box);
    const RunResult result = box.Run(AgainstComputer(HintedGameKeys(150), 1));
    // The game ended and "Another game (y/N)" took the next key as a no.
    ASSERT_EQ(result.status, 0) << result.err;
    runs.push_back(MoveShots(box));
    ASSERT_GE(runs.back().size(), 5u);
    const IndexedImage& last = runs.back().back();
    EXPECT_EQ(PromptLine(last, 1), "Game over, Player one wins.");
    // The tune of the game's end began (the next keys end the program and cut it short).
    EXPECT_GE(std::count_if(result.sounds.begin(), result.sounds.end(),
                            [](const std::string& s) { return s.rfind("tone", 0) == 0; }),
              1);
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (std::size_t i = 0; i < runs[0].size(); ++i) {
    EXPECT_EQ(FirstDifference(runs[0][i], runs[1][i]), "") << "after move " << i;
  }
}

TEST(ComputerGameE2E, AnEmptyFirstNameLetsTheComputerMoveFirst) {
  Sandbox box;
  WriteArtworkWithComputer(box);
  const RunResult run =
      box.Run(AgainstComputer("<shot names.png><Enter><shot second.png>ANN<Enter><shot ann.png>", 5));
  EXPECT_EQ(run.status, 3) << run.err;  // the script ends at Ann's first turn
  const IndexedImage names = Shot(box, "names.png");
  EXPECT_EQ(TrimRight(ScreenText(names, 22, 3, 50)), "An empty name lets the computer move first.");
  EXPECT_EQ(ScreenText(names, 23, 3, 15), "Player 1's Name");
  EXPECT_EQ(ScreenText(Shot(box, "second.png"), 23, 3, 15), "Player 2's Name");

  const IndexedImage ann = Shot(box, "ann.png");
  EXPECT_EQ(PromptLine(ann, 1), "ANN , select which piece you want to move.");
  EXPECT_EQ(PortraitPixel(ann, 1), kComputerPortraitColour);
  EXPECT_NE(PortraitPixel(ann, 2), kComputerPortraitColour);
  // The computer (player one) has made its first move: one of its men left its row 6.
  int onRowSix = 0;
  for (int column = 1; column <= 8; ++column) {
    if (ann.at(30 * column + 65, 29 * 3 + 30) == kPlayerOneBody) ++onRowSix;
  }
  EXPECT_EQ(onRowSix, 3) << "seen from Ann's side, the computer's front row is row 3";
  EXPECT_EQ(ann.at(435, 135), 14) << "Ann (player two) is marked to move";
}

TEST(ComputerGameE2E, ThePersonFirstWithTheComputersPortraitOnTheOtherSide) {
  Sandbox box;
  WriteArtworkWithComputer(box);
  const RunResult run = box.Run(AgainstComputer("ANN<Enter><shot ann.png>", 6));
  EXPECT_EQ(run.status, 3) << run.err;
  const IndexedImage ann = Shot(box, "ann.png");
  EXPECT_EQ(PromptLine(ann, 1), "ANN , select which piece you want to move.");
  EXPECT_EQ(PortraitPixel(ann, 2), kComputerPortraitColour);
  EXPECT_NE(PortraitPixel(ann, 1), kComputerPortraitColour);
}

TEST(ComputerGameE2E, WithoutItsPortraitTheComputerShowsTheShadowFigure) {
  Sandbox box;
  box.WriteArtwork();
  const RunResult run = box.Run(AgainstComputer("ANN<Enter><shot ann.png>", 2));
  EXPECT_EQ(run.status, 3) << run.err;
  const IndexedImage ann = Shot(box, "ann.png");
  EXPECT_EQ(FirstDifference(Crop(ann, 543, 75, 90, 70), TestPortraitNph()), "");
}

TEST(ComputerGameE2E, TheHintShowsAMoveThatEnterPlays) {
  Sandbox box;
  WriteArtworkWithComputer(box);
  const RunResult run = box.Run(
      AgainstComputer("ANN<Enter> <shot start.png>?<shot hint.png><Enter><shot reply.png>", 3));
  EXPECT_EQ(run.status, 3) << run.err;
  const IndexedImage hint = Shot(box, "hint.png");
  EXPECT_EQ(PromptLine(hint, 1), "ANN , select which piece you want to move, or");
  EXPECT_EQ(PromptLine(hint, 2), "press <Enter> to submit move.");
  // After Ann's move and the computer's reply it is Ann's turn again, on another board.
  const IndexedImage reply = Shot(box, "reply.png");
  EXPECT_EQ(PromptLine(reply, 1), "ANN , select which piece you want to move.");
  EXPECT_NE(Pieces(reply), Pieces(Shot(box, "start.png")));
}

TEST(ComputerGameE2E, TakeBackUndoesAMoveOfEachSide) {
  Sandbox box;
  WriteArtworkWithComputer(box);
  const RunResult run = box.Run(AgainstComputer(
      "ANN<Enter> <shot start.png>G3F4 <shot later.png>U<shot back.png> <shot again.png>", 4));
  EXPECT_EQ(run.status, 3) << run.err;
  const IndexedImage start = Shot(box, "start.png");
  EXPECT_NE(Pieces(Shot(box, "later.png")), Pieces(start));
  // The turn starts again at the starting position, with its question.
  const IndexedImage back = Shot(box, "back.png");
  EXPECT_EQ(PromptLine(back, 1), "ANN , select which piece you want to move.");
  EXPECT_EQ(Pieces(Shot(box, "again.png")), Pieces(start));
  for (int column = 1; column <= 8; ++column) {
    const int bottom = column % 2 == 1 ? 8 : 7;
    EXPECT_EQ(back.at(30 * column + 65, 29 * bottom + 30), kPlayerOneBody) << column;
    const int top = column % 2 == 0 ? 1 : 2;
    EXPECT_EQ(back.at(30 * column + 65, 29 * top + 30), kPlayerTwoBody) << column;
  }
}

class BadLevel : public ::testing::TestWithParam<const char*> {};

TEST_P(BadLevel, IsRefusedBeforeTheGameStarts) {
  Sandbox box;
  box.WriteArtwork();
  RunOptions options;
  options.args = {GetParam()};
  const RunResult run = box.Run(options);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, std::string("keth: ") + GetParam() + ": the level is a number from 1 to 6\n");
  EXPECT_FALSE(run.screen) << "the program never started";
}

INSTANTIATE_TEST_SUITE_P(CommandLines, BadLevel,
                         ::testing::Values("--computer=0", "--computer=7", "--computer=x",
                                           "--computer="));

}  // namespace
}  // namespace keth::e2e
