// The local game through the real program, headless: capture sequences, refused hops,
// resignation, another game, and a game to the last piece with the tune in the sound log.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "machine/texts.h"

namespace keth::e2e {
namespace {

constexpr int kPlayerOneBody = 12;
constexpr int kPlayerTwoBody = 14;
constexpr int kDarkSquare = 8;

int Centre(const IndexedImage& screen, int row, int column) {
  return screen.at(30 * column + 65, 29 * row + 30);
}
// The pixel 10 to the left of the centre: on the ring of a king, on the body of a man.
int Ring(const IndexedImage& screen, int row, int column) {
  return screen.at(30 * column + 55, 29 * row + 30);
}

// The two lines of the prompt box.
std::string PromptLine(const IndexedImage& screen, int line) {
  return TrimRight(ScreenText(screen, 21 + line, 3, 50));
}
bool PromptShown(const IndexedImage& screen) {
  return screen.at(3, 283) == 8 && screen.at(4, 284) == 7 && screen.at(5, 285) == 15;
}

IndexedImage Shot(const Sandbox& box, const std::string& name) {
  const auto shot = ReadShot(box.Path(name));
  EXPECT_TRUE(shot.has_value()) << name;
  return shot.value_or(BlankImage(kShotWidth, kShotHeight, 255));
}

// Every cell of the prompt's text shows its character in yellow.
void ExpectYellowText(const IndexedImage& screen, int row, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    EXPECT_EQ(TextColourAt(screen, row, 3 + static_cast<int>(i)), 14) << text << " at " << i;
  }
}

// A whole game in which Ann takes all of Bob's pieces, each move as its player types it;
// "+" separates the hops of a capture sequence.
const std::vector<std::string> kWholeGame = {
    "G3F4", "D6E5",      "F4D6",      "E7C5", "C3B4", "F8E7",      "B4D6+D6F8",
    "H6G5", "F8H6+H6F4", "D8E7",      "E3D4", "B6C5", "D4B6+B6D8", "H8G7",
    "D2E3", "F6G5",      "F4H6+H6F8", "B8C7", "D8B6", "A7C5",      "F8D6+D6B4"};

// The keys of a list of moves: Enter for each turn prompt, then the hops, with Enter for
// the message before each further hop of a capture sequence.
std::string MoveKeys(const std::vector<std::string>& moves) {
  std::string keys;
  for (const std::string& move : moves) {
    keys += "<Enter>";
    for (std::size_t i = 0; i < move.size(); i += 5) {
      if (i > 0) keys += "<Enter>";
      keys += move.substr(i, 4);
    }
    keys += "\n";
  }
  return keys;
}

TEST(LocalGameE2E, ShortGameWithCaptureRefusalsResignationAndAnotherGame) {
  Sandbox box;
  box.WriteArtwork();
  RunOptions options;
  options.keys = "ann<Enter>bob<Enter>\n" + MoveKeys({"G3F4", "D6E5", "F4D6"}) +
                 "<Enter>H6G5<shot forced.png><Enter>E7C5\n" +  // Bob must capture
                 MoveKeys({"C3B4", "F8E7"}) +
                 "<Enter>B4D6<shot another.png><Enter>D6F8\n" +  // Ann: two pieces, crowned
                 "<shot king.png><Enter>B1C2<shot white.png><Enter>\n" +  // Bob: light square
                 "<Esc><shot resign.png>y<shot again.png>y\n" +
                 "cat<shot names.png><Enter>dan<Enter>\n"
                 "<shot cat.png><Esc>";
  const RunResult run = box.Run(options);
  ASSERT_EQ(run.status, 0) << run.err;

  const IndexedImage forced = Shot(box, "forced.png");
  EXPECT_EQ(PromptLine(forced, 1), "Invalid move, you are able to take opponents");
  EXPECT_EQ(PromptLine(forced, 2), "piece");
  ExpectYellowText(forced, 22, "Invalid move, you are able to take opponents");

  // The capture sequence: the first hop is on the board and the next one is asked for.
  const IndexedImage another = Shot(box, "another.png");
  EXPECT_EQ(PromptLine(another, 1), "You are able to take another of the opponents");
  EXPECT_EQ(PromptLine(another, 2), "pieces.");
  ExpectYellowText(another, 23, "pieces.");
  EXPECT_EQ(Centre(another, 3, 4), kPlayerOneBody) << "Ann's man landed on D6";
  EXPECT_EQ(Centre(another, 4, 3), kDarkSquare) << "Bob's man on C5 is taken";
  EXPECT_EQ(Centre(another, 2, 5), kPlayerTwoBody) << "the next one still stands on E7";

  // Bob's turn: the board from his side, Ann's new king on F8 at his bottom left.
  const IndexedImage king = Shot(box, "king.png");
  EXPECT_EQ(PromptLine(king, 1), "BOB , select which piece you want to move.");
  EXPECT_EQ(PromptLine(king, 2), "");
  EXPECT_EQ(TrimRight(ScreenText(king, 3, 12, 28)), "H   G   F   E  D   C   B   A");
  EXPECT_EQ(Centre(king, 8, 3), kPlayerOneBody);
  EXPECT_EQ(Ring(king, 8, 3), 4) << "a king's ring";
  EXPECT_EQ(Centre(king, 7, 4), kDarkSquare) << "E7 was taken";
  EXPECT_EQ(Ring(king, 1, 2), kPlayerOneBody) << "Ann's man on G1 has no ring";
  EXPECT_EQ(king.at(435, 135), 14) << "Bob's marker";
  EXPECT_EQ(king.at(610, 40), 0) << "Ann's marker cleared";

  EXPECT_EQ(PromptLine(Shot(box, "white.png"), 1),
            "You are not allowed to pick from white squares.");
  EXPECT_EQ(PromptLine(Shot(box, "resign.png"), 1),
            "Do you want to resign (Y)?  <Enter> to continue.");
  const IndexedImage again = Shot(box, "again.png");
  EXPECT_EQ(ScreenText(again, 22, 3, 19), "Another game (y/N) ");
  EXPECT_EQ(PromptLine(again, 2), "");

  // Names are asked again: the field shows the capitals in light cyan and the cursor.
  const IndexedImage names = Shot(box, "names.png");
  EXPECT_EQ(ScreenText(names, 23, 3, 15), "Player 1's Name");
  EXPECT_EQ(ScreenText(names, 23, 20, 3), "CAT");
  EXPECT_EQ(TextColourAt(names, 23, 20), 11);
  EXPECT_TRUE(CellShows(names, 23, 23, 219, 14)) << "yellow block on the blank cell";

  // The new game starts from the starting position with Cat to move.
  const IndexedImage cat = Shot(box, "cat.png");
  EXPECT_EQ(PromptLine(cat, 1), "CAT , select which piece you want to move.");
  for (int column = 1; column <= 8; ++column) {
    const int bottom = column % 2 == 1 ? 8 : 7;
    const int top = column % 2 == 0 ? 1 : 2;
    EXPECT_EQ(Centre(cat, bottom, column), kPlayerOneBody) << column;
    EXPECT_EQ(Centre(cat, top, column), kPlayerTwoBody) << column;
  }
  EXPECT_EQ(cat.at(610, 40), 12);
  // Bob's marker, still lit on the screen saved when he resigned, is cleared: only the
  // player to move is marked.
  EXPECT_EQ(cat.at(435, 135), 0);

  // Esc at the prompt leaves the screen as it stood, without the box; one beep was heard,
  // before the second hop of the capture sequence.
  ASSERT_TRUE(run.screen);
  EXPECT_FALSE(PromptShown(*run.screen));
  EXPECT_EQ(Centre(*run.screen, 8, 1), kPlayerOneBody);
  EXPECT_EQ(run.sounds, std::vector<std::string>{"beep"});
}

struct LogTone {
  double hz;
  double seconds;
};

// "tone HZ SECONDS" and "rest SECONDS" lines; a beep reads as a tone of 0 Hz and 0 s.
std::vector<LogTone> ParseSounds(const std::vector<std::string>& lines, int* beeps, int* rests) {
  std::vector<LogTone> tones;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "beep") {
      ++*beeps;
    } else if (kind == "rest") {
      double seconds = 0;
      in >> seconds;
      EXPECT_NEAR(seconds, 1.0 / 64, 1e-6) << line;
      ++*rests;
    } else if (kind == "tone") {
      LogTone t{};
      in >> t.hz >> t.seconds;
      tones.push_back(t);
    } else {
      ADD_FAILURE() << "unknown sound line " << line;
    }
  }
  return tones;
}

TEST(LocalGameE2E, GamePlayedToTheLastPieceAnnouncesTheWinnerWithTheTune) {
  Sandbox box;
  box.WriteArtwork();
  RunOptions options;
  options.keys = "ann<Enter>bob<Enter>\n" + MoveKeys(kWholeGame) +
                 "<shot over.png><wait 4000><Enter><shot question.png>n";
  const RunResult run = box.Run(options);
  ASSERT_EQ(run.status, 0) << run.err;

  // The board is turned back to Ann's side; not one yellow piece is left.
  const IndexedImage over = Shot(box, "over.png");
  EXPECT_EQ(PromptLine(over, 1), "Game over, Player one wins.");
  ExpectYellowText(over, 22, "Game over, Player one wins.");
  EXPECT_EQ(TrimRight(ScreenText(over, 3, 12, 28)), "A   B   C   D  E   F   G   H");
  EXPECT_EQ(ScreenText(over, 5, 42, 1), "8");
  int ones = 0, twos = 0;
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 8; ++column) {
      if ((row + column) % 2 == 0) continue;
      ones += Centre(over, row, column) == kPlayerTwoBody;
      twos += Centre(over, row, column) == kPlayerOneBody;
    }
  }
  EXPECT_EQ(ones, 0);
  EXPECT_EQ(twos, 10);
  EXPECT_EQ(Ring(over, 5, 2), 4) << "Ann's king on B4";
  EXPECT_EQ(Ring(over, 8, 1), kPlayerOneBody) << "a man on A1";

  EXPECT_EQ(ScreenText(Shot(box, "question.png"), 22, 3, 19), "Another game (y/N) ");

  // "N": the screen is cleared before the end.
  ASSERT_TRUE(run.screen);
  EXPECT_EQ(CountDifferences(*run.screen, BlankImage(kShotWidth, kShotHeight, 0)), 0);

  // A beep before each further hop of the five capture sequences, then the tune of
  // sixteen notes, each a tone of 7/64 s and a rest of 1/64 s. The wait covers the
  // beeps still queued (5 x 0.25 s at most) and the tune (2 s).
  int beeps = 0, rests = 0;
  const std::vector<LogTone> tones = ParseSounds(run.sounds, &beeps, &rests);
  EXPECT_EQ(beeps, 5);
  EXPECT_EQ(rests, 16);
  const double hz[16] = {262, 262, 262, 262, 330, 440, 392, 330,
                         262, 196, 196, 196, 196, 262, 220, 262};
  ASSERT_EQ(tones.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(tones[i].hz, hz[i], 0.5) << i;
    EXPECT_NEAR(tones[i].seconds, 7.0 / 64, 1e-6) << i;
  }
  ASSERT_GE(run.sounds.size(), 32u);
  EXPECT_EQ(run.sounds[run.sounds.size() - 32].rfind("tone", 0), 0u) << "the beeps come first";
}

TEST(LocalGameE2E, TuneIsCutOffWhenTheProgramEndsAtOnce) {
  Sandbox box;
  box.WriteArtwork();
  RunOptions options;
  options.keys = "ann<Enter>bob<Enter>\n" + MoveKeys(kWholeGame) + "<Enter>n";
  const RunResult run = box.Run(options);
  ASSERT_EQ(run.status, 0) << run.err;
  int beeps = 0, rests = 0;
  const std::vector<LogTone> tones = ParseSounds(run.sounds, &beeps, &rests);
  EXPECT_LT(tones.size(), 16u) << "sounds dropped by the end are not logged";
}

}  // namespace
}  // namespace keth::e2e
