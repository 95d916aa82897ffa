// Tests of the prompt box: how a text is split into its two lines, the frame and text as
// shown, earlier keys thrown away, capitals, Esc, and the screen restored and parked.
#include "machine/prompt_box.h"

#include <gtest/gtest.h>

#include "machine/platform_error.h"
#include "support/screen_text.h"

namespace keth {
namespace {

using test::BoardGame;
using test::PagePixel;
using test::ScriptedHost;

struct SplitCase {
  const char* name;
  std::string text;
  std::string first;
  std::string second;
};

// Carries no state; the split is a plain function of the text, so each case needs nothing but its
// parameter.
class SplitTable : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, FirstAndSecondLine) {
  const SplitCase& c = GetParam();
  const auto [first, second] = SplitPromptText(c.text);
  EXPECT_EQ(first, c.first);
  EXPECT_EQ(second, c.second);
}

// Sixty characters without a blank, which leaves no place to break and forces a cut after
// character 49, with 11 left over.
const std::string kSixtyLetters = "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ";

// The cases pin these rules, counting characters from 1. A text of up to 49 stays on one line. A
// longer one breaks at the last blank among characters 11 to 48, and that blank is dropped. A
// blank at 49 stays at the end of the first line, and one at 50 starts the second. With no blank
// from 11 on, the cut falls after character 49. The second line is never shortened, even at 50
// characters.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitTable,
    testing::Values(
        SplitCase{"Empty", "", "", ""},
        SplitCase{"FortyNineCharactersOneLine", "Abcdefghij , select which piece you want to move.",
                  "Abcdefghij , select which piece you want to move.", ""},
        SplitCase{"BlankBeforeCharacterFortyNine",
                  "Warning, current player not entered,            Try again (Y/N)",
                  "Warning, current player not entered,           ", "Try again (Y/N)"},
        SplitCase{"NearestBlankToTheLeft",
                  "Game Over, player one wins with most pieces. Press any key.",
                  "Game Over, player one wins with most pieces.", "Press any key."},
        SplitCase{"NoBlankAtAll", kSixtyLetters, kSixtyLetters.substr(0, 49),
                  kSixtyLetters.substr(49)},
        SplitCase{"BlankAtFortyNineStaysOnTheFirstLine",
                  "Would you like to send a message to              Bob (Y/N)",
                  "Would you like to send a message to              ", "Bob (Y/N)"},
        SplitCase{"BlankOnlyBeforePositionEleven", "abcdefghi " + std::string(45, 'x'),
                  "abcdefghi " + std::string(39, 'x'), std::string(6, 'x')},
        SplitCase{"BlankAtPositionEleven", std::string(10, 'a') + " " + std::string(44, 'b'),
                  std::string(10, 'a'), std::string(44, 'b')},
        SplitCase{"BlankAtFiftyGoesToTheSecondLine",
                  std::string(49, 'a') + " " + std::string(5, 'b'), std::string(49, 'a'),
                  " " + std::string(5, 'b')},
        SplitCase{"SecondLineIsNotCutAgain",
                  "You must select a FROM and TO position, this is done by pressing <SPACE> "
                  "on required square.",
                  "You must select a FROM and TO position, this is",
                  "done by pressing <SPACE> on required square."},
        SplitCase{"LongSecondLineKeptWhole",
                  "Abcdefghijklmnopqrstuvwxy , select which piece you want to move, or press "
                  "<Enter> to submit move.",
                  "Abcdefghijklmnopqrstuvwxy , select which piece",
                  "you want to move, or press <Enter> to submit move."}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

class AskingAKey : public testing::Test {
 protected:
  // Something to see on the screen where the box will appear and elsewhere.
  void DrawScene() {
    // Colour 2 fills the strip the box is drawn over, so both an overdrawn pixel and a badly
    // restored one show up; the colour 5 patch lies well away from the box.
    t.machine.FillBox(0, 270, 639, 349, 2);
    t.machine.FillBox(100, 100, 200, 150, 5);
  }
  BoardGame t;
};

TEST_F(AskingAKey, ShowsFrameAndTextWhileWaiting) {
  DrawScene();
  // The key is scripted before the call because AskKey does not return until it gets one.
  t.host.Type("n");
  AskKey(t.game, "Game Over, player one wins with most pieces. Press any key.", 14);
  ASSERT_EQ(t.host.prompts.size(), 1u);
  // The host's record of the page as it stood while the prompt waited; by the time AskKey returns
  // the box has been taken off page 0 again.
  const test::ShownPrompt& shown = t.host.prompts[0];
  EXPECT_EQ(shown.first, "Game Over, player one wins with most pieces.");
  EXPECT_EQ(shown.second, "Press any key.");
  EXPECT_EQ(shown.colour, 14);
  // The second line starts in text row 23, column 3, which is pixel x 16 and y 308, inside the
  // black area.
  EXPECT_EQ(test::CellInk(shown.page, 23, 3), 14);
  // Frame: dark grey, light grey, white, light grey, dark grey from the outside in.
  const int rings[][3] = {{3, 283, 8}, {4, 284, 7}, {5, 285, 15}, {6, 286, 7}, {7, 287, 8}};
  // Each entry gives a ring's left x, its top y and its colour. Five rings one pixel wide take x 3
  // to 7, so the black begins at 8.
  for (const auto& r : rings) {
    EXPECT_EQ(PagePixel(shown.page, r[0], 310), r[2]);
    // The box spans x 3 to 422, so opposite edges add up to 425: the ring at 3 on the left is at
    // 422 on the right.
    EXPECT_EQ(PagePixel(shown.page, 425 - r[0], 310), r[2]);
    EXPECT_EQ(PagePixel(shown.page, 200, r[1]), r[2]);
    // The same for the rows 283 to 334, whose sum is 617.
    EXPECT_EQ(PagePixel(shown.page, 200, 617 - r[1]), r[2]);
  }
  EXPECT_EQ(PagePixel(shown.page, 8, 288), 0);  // the black inside
  EXPECT_EQ(PagePixel(shown.page, 417, 329), 0);
  EXPECT_EQ(PagePixel(shown.page, 300, 325), 0);
  // These three points lie one pixel left of, right of and below the frame, and must still show
  // the background.
  EXPECT_EQ(PagePixel(shown.page, 2, 283), 2);  // outside the box
  EXPECT_EQ(PagePixel(shown.page, 423, 334), 2);
  EXPECT_EQ(PagePixel(shown.page, 3, 335), 2);
  EXPECT_EQ(PagePixel(shown.page, 150, 120), 5);
}

TEST_F(AskingAKey, ScreenIsRestoredAndPageOneHoldsTheScreenOfThePrompt) {
  DrawScene();
  // Taken before page 1 is overwritten; the fills below redraw the same scene so that page 0
  // equals this copy again when the prompt starts.
  const Page before = t.machine.page(0);
  t.machine.FillBox(0, 0, 639, 349, 9);  // park another screen on page 1
  t.machine.CopyPage(0, 1);
  t.machine.FillBox(0, 0, 639, 349, 0);
  t.machine.FillBox(0, 270, 639, 349, 2);
  t.machine.FillBox(100, 100, 200, 150, 5);
  t.host.Type("x");
  EXPECT_EQ(AskKey(t.game, "Do you want to resign (Y)?  <Enter> to continue.", 14), "X");
  EXPECT_TRUE(t.machine.page(0) == before);
  // Page 1 held colour 9 throughout before the call, so this holds only if AskKey copied the
  // screen there before drawing the box.
  EXPECT_TRUE(t.machine.page(1) == before);
}

TEST_F(AskingAKey, KeyTypedBeforeThePromptDoesNotAnswerIt) {
  // These keys go straight into the machine's own buffer, not through the host, and one of them is
  // a two-character key; the flush has to empty that buffer too.
  t.machine.PushKey("a");
  t.machine.PushKey(ScriptedHost::Extended(72));
  t.host.Type("b");
  EXPECT_EQ(AskKey(t.game, "Question", 14), "B");
  ASSERT_EQ(t.host.prompts.size(), 1u);
  EXPECT_EQ(t.host.prompts[0].first, "Question");
}

// Keys typed while the program was busy reach the host before the prompt's flush asks for
// keys; the flush throws them away, and only a key typed at the prompt answers it.
TEST_F(AskingAKey, KeysTypedWhileBusyDoNotAnswerIt) {
  // Esc is the telling case: at the prompt it ends the program, so the flush must discard it
  // without acting on it.
  for (const std::string& early : {std::string("y"), std::string("\x1b"), std::string("n")}) {
    t.host.TypeWhileBusy(early);
    t.host.TypeWhileBusy("\r");
    t.host.Type("x");
    EXPECT_EQ(AskKey(t.game, "Question", 14), "X") << "typed ahead: " << early;
  }
}

TEST_F(AskingAKey, AnswersComeBackInCapitals) {
  struct KeyCase {
    std::string typed;
    std::string answer;
  };
  // The brace is the character right after z and checks the upper end of the range of letters.
  // Enter, the blank and digits have no capital form and pass through.
  const KeyCase cases[] = {{"y", "Y"},
                           {"Y", "Y"},
                           {"z", "Z"},
                           {"\r", "\r"},
                           {" ", " "},
                           {"7", "7"},
                           {"{", "{"},
                           {ScriptedHost::Extended(83), ScriptedHost::Extended(83)},
                           {ScriptedHost::Extended(72), ScriptedHost::Extended(72)}};
  for (const KeyCase& c : cases) {
    t.host.Key(c.typed);
    EXPECT_EQ(AskKey(t.game, "Press a key", 14), c.answer);
  }
}

// Only a one-character key is put into capitals: scan codes 97..122 (Ctrl-F4..F10,
// Alt-F1..F10 and the like) would otherwise come back as those of the cursor keys.
TEST_F(AskingAKey, ExtendedKeysComeBackUnchanged) {
  for (int code = 97; code <= 122; ++code) {
    // Taking 32 off as for a letter would turn 104 into 72, one of the extended codes tried above.
    t.host.Key(ScriptedHost::Extended(code));
    EXPECT_EQ(AskKey(t.game, "Press a key", 14), ScriptedHost::Extended(code)) << code;
  }
}

TEST_F(AskingAKey, DeleteKeyIsNulAndEightyThree) {
  t.host.Key(ScriptedHost::Extended(83));
  const std::string key = AskKey(t.game, "Press a key", 14);
  // The size comes first because the key starts with a NUL, which would end it early if it were
  // treated as a C string.
  ASSERT_EQ(key.size(), 2u);
  EXPECT_EQ(key[0], '\0');
  EXPECT_EQ(key[1], 83);
}

TEST_F(AskingAKey, TextIsPrintedInTheGivenColour) {
  t.host.Type("a");
  // Uses a colour other than the 14 of the other tests, so a fixed colour in the prompt would be
  // noticed.
  AskKey(t.game, "Coloured", 11);
  ASSERT_EQ(t.host.prompts.size(), 1u);
  EXPECT_EQ(t.host.prompts[0].colour, 11);
  EXPECT_EQ(t.host.prompts[0].second, "");
}

TEST_F(AskingAKey, EscEndsTheProgramWithTheScreenRestored) {
  DrawScene();
  const Page before = t.machine.page(0);
  t.host.Key("\x1b");
  // Esc leaves AskKey by an exception, so the screen has to be put back before the throw; nothing
  // after the wait would run.
  EXPECT_THROW(AskKey(t.game, "Do you want to resign (Y)?  <Enter> to continue.", 14), ProgramEnd);
  EXPECT_EQ(t.host.prompts.size(), 1u);
  EXPECT_TRUE(t.machine.page(0) == before);
}

TEST_F(AskingAKey, WaitsUntilAKeyComes) {
  // No key is scripted, so the host ends the wait by throwing KeysEnded; otherwise the test would
  // hang.
  t.host.patience = 40;
  EXPECT_THROW(AskKey(t.game, "Nobody answers", 14), ScriptedHost::KeysEnded);
  // This exception is not an answer, so the box and its text are still on page 0.
  EXPECT_TRUE(test::PromptFrameShown(t.machine.page(0)));
  EXPECT_EQ(test::ReadPromptLine(t.machine.page(0), 22), "Nobody answers");
}

TEST(DrawPromptFrame, DrawsTheEmptyBoxOnly) {
  BoardGame t;
  // Colour 1 occurs neither in the frame nor in its inside, so every pixel that is no longer 1 was
  // drawn by the call.
  t.machine.FillBox(0, 0, 639, 349, 1);
  DrawPromptFrame(t.game);
  const Page& page = t.machine.page(0);
  int black = 0;
  int changed = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Each comparison adds 0 or 1, so the two sums count pixels over the whole screen and would
      // also catch stray drawing far from the box.
      black += PagePixel(page, x, y) == 0;
      changed += PagePixel(page, x, y) != 1;
    }
  }
  EXPECT_EQ(black, 410 * 42);  // inside from (8, 288) to (417, 329)
  // The outer edge runs from (3, 283) to (422, 334), which is 420 by 52 pixels.
  EXPECT_EQ(changed, 420 * 52);
  EXPECT_TRUE(test::PromptFrameShown(page));
}

}  // namespace
}  // namespace keth
