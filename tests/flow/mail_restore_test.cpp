// Restoring a game by mail: the bubble with the sender's pointer, status title, previous
// moves and notes; the board and the last move after Enter; the cancel paths; a new game.
#include "flow/mail_restore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "players/config_records.h"
#include "rules/board_model.h"
#include "support/message_examples.h"
#include "support/padded_text.h"
#include "support/station_support.h"

namespace keth {
namespace {

using test::InRecordBytes;
using test::Padded;
using test::PlayerRecordBytes;
using test::PromptText;
using test::RunProgram;
using test::Station;

// The record is 1526 characters: 1500 of text, 25 of addressee and one of status. A cancelled game
// leaves the first two fields blank and sets "C" at index 1525.
const std::string kCancelRecord = std::string(1525, ' ') + "C";

// The worked example with some lines (numbered from 1) replaced.
std::string Message(const std::vector<std::pair<int, std::string>>& changes = {}) {
  std::vector<std::string> lines = test::WorkedExampleLines();
  // Lines are replaced in place, so the message keeps its line count and later lines keep their
  // numbers. The index is unchecked: a number must lie between 1 and the size of the worked
  // example.
  for (const auto& [number, text] : changes) lines[number - 1] = text;
  return JoinMessageLines(lines);
}

// BRAVO's station with ALPHA's message in the inbound file.
void SetUpBravo(Station& s, const std::string& text, const std::string& sender = "ALPHA",
                const std::string& localUser = "BRAVO") {
  s.WriteArtwork();
  s.WriteConfig({SoundRecord("OFF"), LocalUserRecord(localUser), PlayerRecordBytes("ALPHA")});
  s.WriteInbound(InRecordBytes("MOVE", sender, text));
}

struct TitleCase {
  const char* name;
  std::string status;
  std::string title;  // 11 cells from row 12, column 8
};

class StatusTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(StatusTitle, NamesTheStatusAboveThePreviousMoves) {
  Station s;
  SetUpBravo(s, Message({{6, GetParam().status}, {5, "17"}}));
  s.Enter();
  RunProgram(s);
  const IndexedImage bubble = s.ScreenAtKey(0);
  // As many cells are compared as the title has characters: 11 for "P R O M P T", 9 for "  M O V
  // E", whose two leading blanks are part of the check.
  EXPECT_EQ(e2e::ScreenText(bubble, 12, 8, GetParam().title.size()), GetParam().title);
  EXPECT_EQ(e2e::TextColourAt(bubble, 12, 10), 10);
  EXPECT_EQ(e2e::ScreenText(bubble, 12, 24, 17), "Previous moves 17");
  EXPECT_EQ(e2e::TextColourAt(bubble, 12, 24), 10);
  // "Previous moves " takes 15 cells from column 24, so column 39 is the first digit, which has a
  // colour of its own.
  EXPECT_EQ(e2e::TextColourAt(bubble, 12, 39), 15);
  EXPECT_EQ(e2e::ScreenText(bubble, 14, 8, 26), "Press <ENTER> to continue.");
  EXPECT_EQ(e2e::TextColourAt(bubble, 14, 8), 14);
}

INSTANTIATE_TEST_SUITE_P(Statuses, StatusTitle,
                         ::testing::Values(TitleCase{"Prompt", "P", "P R O M P T"},
                                           TitleCase{"Result", "R", "R E S U L T"},
                                           TitleCase{"Move", "M", "  M O V E"}),
                         [](const auto& info) { return info.param.name; });

TEST(ShowIncomingMessage, ShowsNoTitleForAnUnknownStatus) {
  Station s;
  SetUpBravo(s, Message({{6, "Q"}}));
  s.Enter();
  RunProgram(s);
  const IndexedImage shown = s.ScreenAtKey(0);
  const IndexedImage picture = e2e::TestBubblePicture();
  // Text cells are 8 by 14 pixels and counted from 1, so columns 8 to 18 span x 56 to 143 and row
  // 12 starts at y 154. One pixel row through the title's 11 cells must still match the bare
  // picture.
  for (int x = 7 * 8; x < 18 * 8; ++x) {
    EXPECT_EQ(shown.at(x, 11 * 14 + 5), picture.at(x, 11 * 14 + 5)) << x;
  }
  EXPECT_EQ(e2e::ScreenText(shown, 12, 24, 16), "Previous moves 1");
}

TEST(ShowIncomingMessage, ShowsTheNotesForAllAndTheLocalUser) {
  Station s;
  const std::string all = Padded("GOOD LUCK", 60) + Padded("", 60) + Padded("FROM ALPHA", 60);
  // The block begins with 62 blanks: an empty first line and two of indentation. All of them go,
  // so the text lands on row 20; trimming each line separately would leave it on row 21.
  const std::string own = Padded("", 60) + Padded("  SECOND BLOCK", 60) + Padded("", 60);
  SetUpBravo(s, Message({{10, all}, {13, own}}));
  s.Enter();
  RunProgram(s);
  const IndexedImage bubble = s.ScreenAtKey(0);
  EXPECT_EQ(e2e::ScreenText(bubble, 17, 10, 60), Padded("GOOD LUCK", 60));
  EXPECT_EQ(e2e::TextColourAt(bubble, 17, 10), 13);
  EXPECT_EQ(e2e::ScreenText(bubble, 19, 10, 10), "FROM ALPHA");
  EXPECT_EQ(e2e::ScreenText(bubble, 20, 10, 12), "SECOND BLOCK");  // leading blanks removed
  EXPECT_EQ(e2e::TextColourAt(bubble, 20, 10), 13);
  // The 12 letters end at column 21, and these 48 cells fill the 60-cell line up to column 69.
  EXPECT_EQ(e2e::ScreenText(bubble, 20, 22, 48), std::string(48, ' '));  // blanks are printed
}

struct TailCase {
  const char* name;
  std::string sender;
  int lit;  // 1 or 2: the pointer to that player; 0: none
};

class BubbleTail : public ::testing::TestWithParam<TailCase> {};

TEST_P(BubbleTail, PointsAtTheSendersPortrait) {
  Station s;
  SetUpBravo(s, test::WorkedExampleText(), GetParam().sender);
  s.Enter();
  RunProgram(s);
  const IndexedImage bubble = s.ScreenAtKey(0);
  const IndexedImage picture = e2e::TestBubblePicture();
  struct Edge {
    int x, y, bandY;
  };
  // Both pointers are checked in each case, so lighting the wrong one, or both, fails as well as
  // lighting none.
  for (const auto& [player, edge] :
       {std::pair{1, Edge{415, 70, 75}}, std::pair{2, Edge{555, 130, 135}}}) {
    const bool lit = GetParam().lit == player;
    // A lit pointer is colour 15 at its first two rows and at rows 10 and 11, with colour 0
    // between them at bandY, 5 pixels below the top.
    for (int dy : {0, 1, 10, 11}) {
      EXPECT_EQ(bubble.at(edge.x, edge.y + dy), lit ? 15 : picture.at(edge.x, edge.y + dy))
          << player;
    }
    EXPECT_EQ(bubble.at(edge.x, edge.bandY), lit ? 0 : picture.at(edge.x, edge.bandY)) << player;
  }
}

INSTANTIATE_TEST_SUITE_P(Senders, BubbleTail,
                         ::testing::Values(TailCase{"PlayerOne", "ALPHA", 1},
                                           TailCase{"PlayerTwo", "BRAVO", 2},
                                           TailCase{"NeitherPlayer", "ZULU", 0},
                                           TailCase{"TrailingBlanks", "ALPHA   ", 1}),
                         [](const auto& info) { return info.param.name; });

TEST(RestoreMailGame, RestoresTheBoardAndMarksTheLastMoveAfterEnter) {
  Station s;
  SetUpBravo(s, test::WorkedExampleText());
  s.Enter();
  // False means the run stopped for want of a key; a program that reaches its end returns true.
  EXPECT_FALSE(RunProgram(s));  // waits for a key at the move prompt
  const Game& g = s.game;
  EXPECT_EQ(g.flow.CurrentPlayer, 2);
  EXPECT_EQ(g.mail.NamedPlayerCount, 2);
  EXPECT_EQ(g.mail.MessageStatus, "P");
  EXPECT_EQ(g.mail.GameDate, "07-03-94");
  EXPECT_EQ(g.mail.GameId, "14.05.33.12");
  EXPECT_EQ(g.flow.PlayerNames[1], "ALPHA");
  EXPECT_EQ(g.flow.PlayerNames[2], "BRAVO");
  // Rows count from 1, so entry 0 stays empty.
  const Grid pieces = {"",         " 2 2 2 2", "2 2 2 2 ", " 2 2 2  ", "      2 ",
                       "        ", "1 1 1 1 ", " 1 1 1 1", "1 1 1 1 "};
  EXPECT_EQ(g.board.PieceGrid, pieces);
  const IndexedImage prompt = s.Screen();
  EXPECT_EQ(PromptText(prompt), "BRAVO Please make your move.");
  const auto centre = [](int row, int column) {
    return std::pair{30 * column + 65, 29 * row + 30};
  };
  // The last move left (3, 8), now blank in the grid, for (4, 7), where a "2" stands. Both centres
  // are marked: (3, 8) is at x 305, y 117.
  for (const auto& [row, column] : {std::pair{3, 8}, std::pair{4, 7}}) {
    const auto [x, y] = centre(row, column);
    EXPECT_EQ(prompt.at(x, y), 15) << row << "," << column;
  }
  // An empty square outside the last move shows that colour 15 is a mark and not the board's own
  // colour.
  const auto [x, y] = centre(5, 2);
  EXPECT_NE(prompt.at(x, y), 15);
}

TEST(RestoreMailGame, EscAtTheMessageWritesTheCancelRecord) {
  Station s;
  SetUpBravo(s, test::WorkedExampleText());
  const std::string inbound = s.Inbound();
  // The bubble must pass over this key. If it ended the wait, Esc would reach the move prompt,
  // where it writes no record.
  s.Type("x");
  s.Esc();
  EXPECT_TRUE(RunProgram(s));
  EXPECT_EQ(s.Outbound(), kCancelRecord);
  EXPECT_EQ(s.Inbound(), inbound);
  EXPECT_EQ(s.machine.Pixel(10, 10), e2e::TestBoardPicture().at(10, 10));  // not cleared
}

TEST(RestoreMailGame, AnswerNToTheWarningWritesTheCancelRecord) {
  Station s;
  // CHARLIE is neither of the message's players, which is what brings up the warning.
  SetUpBravo(s, test::WorkedExampleText(), "ALPHA", "CHARLIE");
  s.Type("xN");
  EXPECT_TRUE(RunProgram(s));
  EXPECT_EQ(PromptText(s.ScreenAtKey(0)), "Warning, current player not entered, Try again (Y/N)");
  // The prompt breaks after the second comma; the rest of the 47-cell first line is blank.
  EXPECT_EQ(e2e::ScreenText(s.ScreenAtKey(0), 22, 3, 47),
            "Warning, current player not entered,           ");
  EXPECT_EQ(PromptText(s.ScreenAtKey(1)), PromptText(s.ScreenAtKey(0)));  // asked again
  EXPECT_EQ(s.Outbound(), kCancelRecord);
}

TEST(RestoreMailGame, EscAtTheWarningWritesNothing) {
  Station s;
  SetUpBravo(s, test::WorkedExampleText(), "ALPHA", "CHARLIE");
  // Unlike the answer N, Esc here leaves no cancel record behind.
  s.Esc();
  EXPECT_TRUE(RunProgram(s));
  EXPECT_FALSE(s.Exists("KETH/KETH-OUT.DAT"));
}

TEST(RestoreMailGame, TryAgainReadsTheFilesAgain) {
  Station s;
  SetUpBravo(s, test::WorkedExampleText(), "ALPHA", "CHARLIE");
  // The config changes while the program waits for its first key, so BRAVO can only be found if
  // "Y" makes it read the files afresh.
  s.host.actions[0] = [&] { s.WriteConfig({LocalUserRecord("BRAVO")}); };
  s.Type("Y");
  s.Esc();  // at the message, which is now shown
  EXPECT_TRUE(RunProgram(s));
  EXPECT_EQ(e2e::ScreenText(s.ScreenAtKey(1), 14, 8, 26), "Press <ENTER> to continue.");
  EXPECT_EQ(s.game.flow.CurrentPlayer, 2);
  EXPECT_EQ(s.Outbound(), kCancelRecord);
}

TEST(RestoreMailGame, EndsWithoutAReplyForAMessageWithoutStatus) {
  Station s;
  SetUpBravo(s, Message({{7, "NOTES"}}));
  s.Enter();
  EXPECT_TRUE(RunProgram(s));
  EXPECT_EQ(s.game.mail.MessageStatus, "");
  const IndexedImage picture = e2e::TestBubblePicture();
  EXPECT_EQ(s.ScreenAtKey(0).at(8 * 8 + 3, 11 * 14 + 6), picture.at(8 * 8 + 3, 11 * 14 + 6));
  EXPECT_EQ(e2e::ScreenText(s.ScreenAtKey(0), 12, 24, 16), "Previous moves 1");
  EXPECT_FALSE(s.Exists("KETH/KETH-OUT.DAT"));
  EXPECT_EQ(s.machine.Pixel(10, 10), 0);  // cleared
}

TEST(RestoreMailGame, StartsANewGameWithoutTheMessage) {
  Station s;
  s.WriteArtwork();
  BbsFields bbs;
  bbs.name = "HOME";
  bbs.format = "QWK";
  s.WriteConfig({LocalUserRecord("ALPHA"), PlayerRecordBytes("BRAVO"), BbsRecord(bbs)});
  s.WriteInbound(InRecordBytes("NEW GAME", "SENDER", "HEADER"));
  s.Enter();
  s.Enter();
  EXPECT_FALSE(RunProgram(s));
  EXPECT_EQ(PromptText(s.Screen()), "ALPHA Please make your move.");
  EXPECT_EQ(s.game.mail.MessageStatus, "P");
  EXPECT_EQ(s.game.flow.CurrentPlayer, 1);
  // The expected board comes from InitBoard itself, so this checks that a new game uses the
  // standard start, not what that start looks like.
  BoardState start;
  InitBoard(start);
  EXPECT_EQ(s.game.board.PieceGrid, start.PieceGrid);
  // Date and identifier stay empty until the first reply is written, which fills them in.
  EXPECT_EQ(s.game.mail.GameDate, "");
  EXPECT_EQ(s.game.mail.GameId, "");
}

}  // namespace
}  // namespace keth
