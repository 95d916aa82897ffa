// The turn by mail: move, resignation and last capture with their replies, the note, the
// result of a received finished game, and the statuses and Esc that end without a reply.
#include "flow/mail_turn.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "flow/local_game.h"
#include "game/game.h"
#include "machine/platform_error.h"
#include "machine/texts.h"
#include "players/config_records.h"
#include "rules/board_model.h"
#include "support/case_name.h"
#include "support/file_faults.h"
#include "support/message_examples.h"
#include "support/message_lines.h"
#include "support/padded_text.h"
#include "support/station_support.h"

namespace keth {
namespace {

using test::InRecordBytes;
using test::LinesOf;
using test::Padded;
using test::PlayerRecordBytes;
using test::PromptText;
using test::RunProgram;
using test::Station;

// The worked example with its board replaced (rows 1..8 of the receiver's view) and
// some lines (numbered from 1) changed.
std::string Message(const Grid& pieces,
                    const std::vector<std::pair<int, std::string>>& changes = {}) {
  MessageParts parts = test::WorkedExampleParts();
  parts.pieces = pieces;
  std::vector<std::string> lines = MessageLinesOf(parts);
  for (const auto& [number, text] : changes) lines[number - 1] = text;
  return JoinMessageLines(lines);
}

void SetUpStation(Station& s, const std::string& text, const std::string& sender = "ALPHA",
                  const std::string& localUser = "BRAVO") {
  s.WriteArtwork();
  s.WriteConfig({SoundRecord("OFF"), LocalUserRecord(localUser)});
  s.WriteInbound(InRecordBytes("MOVE", sender, text));
}

struct Outbound {
  std::vector<std::string> lines;
  std::string addressee;
  char status = 0;
};

Outbound ReadOutbound(const Station& s) {
  const std::string record = s.Outbound();
  Outbound out;
  if (record.size() != 1526) return out;
  out.lines = LinesOf(TrimRight(record.substr(0, 1500)));
  out.addressee = record.substr(1500, 25);
  out.status = record[1525];
  return out;
}

// Rows 1..8 of the board or king section of a message (64 lines from `first`, 0-based).
Grid GridOf(const std::vector<std::string>& lines, std::size_t first, std::size_t keyLength) {
  Grid grid;
  for (int square = 0; square < 64; ++square) {
    const std::string& line = lines[first + square];
    grid[square / 8 + 1] += square == 0 ? line.substr(keyLength) : line;
  }
  return grid;
}

TEST(MailTurn, SendsTheMoveTurnedRoundToTheOpponent) {
  Station s;
  SetUpStation(s, test::WorkedExampleText());
  s.Enter();       // the message
  s.Type(" ");     // "BRAVO Please make your move."
  s.Type("H6G5");  // player two's man from (6, 1) to (5, 2)
  s.Type(" ");     // "Succesful move made, press any key."
  s.Type("n");     // no note
  EXPECT_TRUE(RunProgram(s));
  EXPECT_EQ(PromptText(s.ScreenAtKey(1)), "BRAVO Please make your move.");
  EXPECT_EQ(PromptText(s.ScreenAtKey(6)), "Succesful move made, press any key.");
  EXPECT_EQ(PromptText(s.ScreenAtKey(7)), "Would you like to send a message to ALPHA (Y/N)");
  EXPECT_EQ(e2e::ScreenText(s.ScreenAtKey(7), 23, 3, 11), "ALPHA (Y/N)");  // starts line two
  const Outbound out = ReadOutbound(s);
  EXPECT_EQ(out.status, 'P');
  EXPECT_EQ(out.addressee, Padded("ALPHA", 25));
  ASSERT_EQ(out.lines.size(), 148u);
  const std::vector<std::string> head(out.lines.begin(), out.lines.begin() + 18);
  EXPECT_EQ(head, (std::vector<std::string>{"X", "Y", "07-03-94", "14.05.33.12", "2", "P", "MESS=2",
                                            "BRAVO", "ALL", std::string(180, ' '), "BRAVO", "ALPHA",
                                            std::string(180, ' '), "PLAY=2", "ALPHA", "Y", "BRAVO",
                                            "Y"}));
  BoardState expected;
  expected.PieceGrid = {"",         " 2 2 2 2", "2 2 2 2 ", " 2 2 2  ", "      2 ",
                        " 1      ", "  1 1 1 ", " 1 1 1 1", "1 1 1 1 "};
  // the square a man leaves is marked "0" in the king grid, as the rules do
  expected.KingGrid = {"",         "        ", "        ", "        ", "        ",
                       "        ", "0       ", "        ", "        "};
  TurnBoard(expected);
  EXPECT_EQ(GridOf(out.lines, 18, 5), expected.PieceGrid);
  EXPECT_EQ(GridOf(out.lines, 82, 6), expected.KingGrid);
  EXPECT_EQ(out.lines[146], "LASTMOVE=6152");
  EXPECT_EQ(out.lines[147], "STOP");
  EXPECT_EQ(s.machine.Pixel(10, 10), 0);  // the screen is cleared at the end
}

// A drive that refuses writing is read as any other: the message is shown and the move
// made; the reply is refused when it is written, naming the file, and nothing is lost.
TEST(MailTurn, OnAReadOnlyDriveStopsOnlyWhenTheReplyIsWritten) {
  Station s;
  SetUpStation(s, test::WorkedExampleText());
  const std::string inbound = s.Inbound();
  test::ReadOnlyDrive drive;
  s.machine.UseFileCalls(drive);
  s.Enter();
  s.Type(" H6G5 n");
  try {
    RunProgram(s);
    ADD_FAILURE() << "the reply was not refused";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.text(), "Permission denied");
    EXPECT_EQ(e.path(), "\\KETH\\KETH-OUT.DAT");
    EXPECT_EQ(e.hostPath(), (s.drive / "KETH" / "KETH-OUT.DAT").string());
  }
  EXPECT_EQ(e2e::ScreenText(s.ScreenAtKey(0), 12, 8, 11), "P R O M P T");
  EXPECT_EQ(PromptText(s.ScreenAtKey(6)), "Succesful move made, press any key.");
  EXPECT_EQ(s.Inbound(), inbound);
  EXPECT_FALSE(s.Exists("KETH/KETH-OUT.DAT"));
}

TEST(MailTurn, SendsANoteInBothBlocksAfterItWasApproved) {
  Station s;
  SetUpStation(s, test::WorkedExampleText());
  s.Enter();
  s.Type(" H6G5 ");
  s.Type("Y");
  s.Type("Hello there\r\r\r\rLine five\r\r");  // the six note lines
  s.Type("N");                                 // not happy: the lines again
  s.Type("\r\r\r\r\r!\r");                     // line six gets a "!"
  s.Type("Y");
  EXPECT_TRUE(RunProgram(s));
  const IndexedImage asking = s.ScreenAtKey(34);  // "Are you happy with this message (y/n)"
  EXPECT_EQ(PromptText(asking), "Are you happy with this message (y/n)");
  EXPECT_EQ(e2e::ScreenText(asking, 13, 8, 28), "To " + Padded("ALPHA", 25));
  EXPECT_EQ(e2e::TextColourAt(asking, 13, 8), 10);
  EXPECT_EQ(e2e::ScreenText(asking, 17, 10, 11), "Hello there");
  EXPECT_EQ(e2e::TextColourAt(asking, 17, 10), 13);
  // answered "N": the lines are offered again with what was typed
  const IndexedImage again = s.ScreenAtKey(35);
  EXPECT_EQ(e2e::ScreenText(again, 17, 10, 11), "Hello there");
  EXPECT_EQ(e2e::TextColourAt(again, 17, 12), 11);            // in the editor's colour
  EXPECT_EQ(e2e::ScreenText(again, 21, 10, 9), "Line five");  // the prompt box hid it before
  EXPECT_EQ(e2e::TextColourAt(again, 21, 10), 13);
  const Outbound out = ReadOutbound(s);
  ASSERT_EQ(out.lines.size(), 148u);
  EXPECT_EQ(out.lines[9], Padded("Hello there", 180));
  EXPECT_EQ(out.lines[12], std::string(60, ' ') + Padded("Line five", 60) + Padded("!", 60));
}

TEST(MailTurn, ResignationSendsTheBoardUnturnedWithStatusR) {
  Station s;
  SetUpStation(s, test::WorkedExampleText());
  s.Enter();
  s.Type(" ");
  s.Esc();  // resign?
  s.Type("y");
  s.Type(" ");  // "Game Over!  Resigned.  Press any key."
  s.Type("N");
  EXPECT_TRUE(RunProgram(s));
  EXPECT_EQ(PromptText(s.ScreenAtKey(3)), "Do you want to resign (Y)?  <Enter> to continue.");
  EXPECT_EQ(PromptText(s.ScreenAtKey(4)), "Game Over!  Resigned.  Press any key.");
  const Outbound out = ReadOutbound(s);
  EXPECT_EQ(out.status, 'R');
  EXPECT_EQ(out.addressee, Padded("ALPHA", 25));
  ASSERT_EQ(out.lines.size(), 148u);
  EXPECT_EQ(out.lines[4], "1");  // the counter is not advanced
  EXPECT_EQ(out.lines[5], "R");
  const Grid asReceived = {"",         " 2 2 2 2", "2 2 2 2 ", " 2 2 2  ", "      2 ",
                           "        ", "1 1 1 1 ", " 1 1 1 1", "1 1 1 1 "};
  EXPECT_EQ(GridOf(out.lines, 18, 5), asReceived);
  EXPECT_EQ(out.lines[146], "LASTMOVE=");
}

TEST(MailTurn, TakingTheLastPieceWinsAndSendsTheBoardFromTheMoversSide) {
  Station s;
  const Grid board = {"",         "        ", "        ", "        ", "        ",
                      " 2      ", "  1     ", "        ", "        "};
  SetUpStation(s, Message(board));
  s.Enter();
  s.Type(" ");
  s.Type("F6H4");  // (6, 3) over (5, 2) to (4, 1)
  s.Type(" ");     // "Game over, Player two wins."
  s.Type("N");
  EXPECT_TRUE(RunProgram(s));
  EXPECT_EQ(PromptText(s.ScreenAtKey(6)), "Game over, Player two wins.");
  EXPECT_EQ(PromptText(s.ScreenAtKey(7)), "Would you like to send a message to ALPHA (Y/N)");
  const Outbound out = ReadOutbound(s);
  EXPECT_EQ(out.status, 'R');
  ASSERT_EQ(out.lines.size(), 148u);
  EXPECT_EQ(out.lines[4], "1");
  const Grid after = {"",         "        ", "        ", "        ", "1       ",
                      "        ", "        ", "        ", "        "};
  EXPECT_EQ(GridOf(out.lines, 18, 5), after);
  EXPECT_EQ(out.lines[146], "LASTMOVE=");
}

struct ResultCase {
  const char* name;
  Grid board;
  std::string sender;
  std::string localUser;
  std::string prompt;
};

class ReceivedResult : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ReceivedResult, IsShownAndNothingIsSent) {
  Station s;
  SetUpStation(s, Message(GetParam().board, {{6, "R"}}), GetParam().sender, GetParam().localUser);
  s.Enter();
  s.Type(" ");
  EXPECT_TRUE(RunProgram(s));
  EXPECT_EQ(PromptText(s.ScreenAtKey(1)), GetParam().prompt);
  EXPECT_FALSE(s.Exists("KETH/KETH-OUT.DAT"));
  EXPECT_EQ(s.machine.Pixel(10, 10), 0);
}

const Grid kBothSides = {"",         "   2    ", "        ", "        ", "        ",
                         "        ", "        ", "     1 1", "        "};
const Grid kOnlyPlayerOne = {"",         "   2    ", "        ", "        ", "        ",
                             "   2    ", "        ", "        ", "        "};
const Grid kOnlyPlayerTwo = {"",         "        ", "        ", "        ", "        ",
                             "        ", "        ", "     1  ", "        "};
const Grid kEmpty = {"",         "        ", "        ", "        ", "        ",
                     "        ", "        ", "        ", "        "};

INSTANTIATE_TEST_SUITE_P(
    Boards, ReceivedResult,
    ::testing::Values(ResultCase{"PlayerOneResigned", kBothSides, "ALPHA", "BRAVO",
                                 "Game Over, player one resigned. Press any key."},
                      ResultCase{"PlayerTwoResigned", kBothSides, "BRAVO", "ALPHA",
                                 "Game Over, player two resigned. Press any key."},
                      ResultCase{"SenderNeitherPlayer", kBothSides, "ZULU", "BRAVO",
                                 "Game Over, the game was resigned. Press any key."},
                      ResultCase{"EqualCountsAreAResignationToo", test::WorkedExamplePieces(),
                                 "ALPHA", "BRAVO",
                                 "Game Over, player one resigned. Press any key."},
                      ResultCase{"PlayerOneWins", kOnlyPlayerOne, "ALPHA", "BRAVO",
                                 "Game Over, player one wins with most pieces. Press any key."},
                      ResultCase{"PlayerTwoWins", kOnlyPlayerTwo, "ALPHA", "BRAVO",
                                 "Game Over, player two wins with most pieces. Press any key."},
                      ResultCase{"EmptyBoard", kEmpty, "ALPHA", "BRAVO",
                                 "Game Over, players have drawn. Press any key."}),
    [](const auto& info) { return info.param.name; });

// A station that sends "R" writes the board from its own side: unchanged after a
// resignation (perhaps after part of a capture sequence, whose last hop it records), turned
// back after taking the last piece. The receiver shows it from its own side, marks included.
struct SenderSideCase {
  const char* name;
  Grid sent;             // the board as ALPHA (player one, "2") wrote it, from ALPHA's side
  std::string lastMove;  // as ALPHA wrote it
  std::string prompt;
  // Squares of BRAVO's board: the colour at the centre and 8 pixels left of it.
  std::vector<std::array<int, 4>> squares;
};

class ReceivedFromTheSendersSide : public ::testing::TestWithParam<SenderSideCase> {};

TEST_P(ReceivedFromTheSendersSide, IsShownFromTheReceiversSide) {
  const SenderSideCase& c = GetParam();
  Station s;
  SetUpStation(s, Message(c.sent, {{6, "R"}, {147, "LASTMOVE=" + c.lastMove}}));
  s.Enter();
  s.Type(" ");
  EXPECT_TRUE(RunProgram(s));
  BoardState turned;
  turned.PieceGrid = c.sent;
  turned.KingGrid = test::WorkedExampleKings();
  TurnBoard(turned);
  EXPECT_EQ(s.game.board.PieceGrid, turned.PieceGrid);
  const IndexedImage shown = s.ScreenAtKey(1);
  EXPECT_EQ(PromptText(shown), c.prompt);
  for (const auto& [row, column, centre, left] : c.squares) {
    const int x = 30 * column + 65, y = 29 * row + 30;
    EXPECT_EQ(shown.at(x, y), centre) << "centre of (" << row << ", " << column << ")";
    EXPECT_EQ(shown.at(x - 8, y), left)
        << "left of the centre of (" << row << ", " << column << ")";
  }
  EXPECT_EQ(e2e::ScreenText(shown, 5, 42, 1), "1");  // BRAVO's row labels: 1 at the top
}

constexpr int kDot = 15, kDark = 8, kOne = 12, kTwo = 14;

INSTANTIATE_TEST_SUITE_P(
    Results, ReceivedFromTheSendersSide,
    ::testing::Values(
        // BRAVO's man on ALPHA's (1, 4) stands on BRAVO's (8, 5), ALPHA's man on (1, 8).
        SenderSideCase{"ResignedBeforeAnyHop",
                       {"", "   1    ", "        ", "        ", "        ", "        ", "        ",
                        "        ", "2       "},
                       "",
                       "Game Over, player one resigned. Press any key.",
                       {{8, 5, kTwo, kTwo}, {1, 8, kOne, kOne}, {1, 4, kDark, kDark}}},
        // ALPHA jumped from (6, 1) to (4, 3) and resigned before the next jump: on BRAVO's
        // board the man stands on (5, 6), marked, and the square it left, (3, 8), is marked.
        SenderSideCase{"ResignedDuringACaptureSequence",
                       {"", "       1", "        ", "   1    ", "  2     ", "        ", "        ",
                        "        ", "      2 "},
                       "6143",
                       "Game Over, player one resigned. Press any key.",
                       {{5, 6, kDot, kOne},
                        {3, 8, kDot, kDark},
                        {6, 5, kTwo, kTwo},
                        {8, 1, kTwo, kTwo},
                        {4, 3, kDark, kDark}}},
        // ALPHA took the last piece; the board went back to ALPHA's side and no last move.
        SenderSideCase{"LastPieceTaken",
                       {"", "        ", "  2     ", "        ", "        ", "        ", "        ",
                        " 2      ", "        "},
                       "",
                       "Game Over, player one wins with most pieces. Press any key.",
                       {{7, 6, kOne, kOne}, {2, 7, kOne, kOne}, {2, 3, kDark, kDark}}}),
    [](const auto& info) { return info.param.name; });

struct TextCase {
  int code;
  PieceCounts counts;
  int seat;
  const char* text;
};

class ResultText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ResultText, FollowsTheCountsAndTheSender) {
  EXPECT_EQ(ReceivedResultText(GetParam().code, GetParam().counts, GetParam().seat),
            GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ResultText,
    ::testing::Values(TextCase{2, {5, 0}, 1, "player one wins with most pieces"},
                      TextCase{1, {0, 5}, 2, "player two wins with most pieces"},
                      TextCase{999, {0, 0}, 1, "players have drawn"},
                      TextCase{999, {3, 3}, 2, "player two resigned"},
                      TextCase{0, {3, 2}, 1, "player one resigned"},
                      TextCase{0, {3, 2}, 0, "the game was resigned"}),
    [](const auto& info) { return test::CaseName(info.index, info.param.text); });

struct EndCase {
  const char* name;
  std::string status;
};

class EndsWithoutReply : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndsWithoutReply, ClearsTheScreenAndWritesNothing) {
  Station s;
  SetUpStation(s, Message(test::WorkedExamplePieces(), {{6, GetParam().status}}));
  s.Enter();
  EXPECT_TRUE(RunProgram(s));
  EXPECT_FALSE(s.Exists("KETH/KETH-OUT.DAT"));
  EXPECT_EQ(s.Screen().pixels, std::vector<std::uint8_t>(640 * 350, 0));
}

INSTANTIATE_TEST_SUITE_P(Statuses, EndsWithoutReply,
                         ::testing::Values(EndCase{"Move", "M"}, EndCase{"Unknown", "X"},
                                           EndCase{"Empty", ""}, EndCase{"SmallP", "p"}),
                         [](const auto& info) { return info.param.name; });

struct EscCase {
  const char* name;
  std::string keys;  // ending in Esc at a prompt
};

class EscAtAPrompt : public ::testing::TestWithParam<EscCase> {};

TEST_P(EscAtAPrompt, EndsWithoutWritingAnything) {
  Station s;
  SetUpStation(s, test::WorkedExampleText());
  s.Enter();
  s.Type(GetParam().keys);
  EXPECT_TRUE(RunProgram(s));
  EXPECT_FALSE(s.Exists("KETH/KETH-OUT.DAT"));
  EXPECT_NE(s.machine.Pixel(10, 10), 0);  // not cleared
}

INSTANTIATE_TEST_SUITE_P(Prompts, EscAtAPrompt,
                         ::testing::Values(EscCase{"MakeYourMove", "\x1b"},
                                           EscCase{"ResignQuestion", " \x1b\x1b"},
                                           EscCase{"SuccessfulMove", " H6G5\x1b"},
                                           EscCase{"NoteQuestion", " H6G5 \x1b"},
                                           EscCase{"HappyQuestion", " H6G5 Y\r\r\r\r\r\r\x1b"}),
                         [](const auto& info) { return info.param.name; });

TEST(MailTurn, FirstReplyOfANewGameDatesAndNamesIt) {
  Station s;
  s.WriteArtwork();
  BbsFields bbs;
  bbs.name = "HOME";
  bbs.format = "QWK";
  s.WriteConfig({LocalUserRecord("ALPHA"), PlayerRecordBytes("BRAVO"), BbsRecord(bbs)});
  s.WriteInbound(InRecordBytes("NEW GAME", "PACKET SENDER   ", "HEADER ONE   "));
  s.Type("\r\r A3B4 N");
  EXPECT_TRUE(RunProgram(s));
  const Outbound out = ReadOutbound(s);
  EXPECT_EQ(out.status, 'P');
  EXPECT_EQ(out.addressee, Padded("BRAVO", 25));
  ASSERT_EQ(out.lines.size(), 148u);
  EXPECT_EQ(out.lines[0], "HEADER ONE");
  EXPECT_EQ(out.lines[1], "PACKET SENDER");
  EXPECT_EQ(out.lines[2], "07-03-26");  // the test clock: 7 March 2026
  // the identifier: the time, then the first random number after the start-up seed
  test::Station twin;
  twin.machine.SeedRandom(twin.machine.SecondsSinceMidnight());
  const long number = static_cast<long>(twin.machine.RandomFraction() * 200000);
  EXPECT_EQ(out.lines[3], s.machine.TimeText().substr(0, 2) + "." +
                              s.machine.TimeText().substr(3, 2) + "." + out.lines[3].substr(6, 2) +
                              "." + std::to_string(number));
  EXPECT_EQ(out.lines[4], "1");
  EXPECT_EQ(out.lines[146], "LASTMOVE=6152");
  EXPECT_EQ(out.lines[7], "ALPHA");
  EXPECT_EQ(out.lines[11], "BRAVO");
}

}  // namespace
}  // namespace keth
