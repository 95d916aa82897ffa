// keth-mail end to end: a received move that does not follow from the position this
// station sent is not played, with what differs named, and is played only with --anyway.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/keth_mail_support.h"
#include "exchange/exchange_records.h"
#include "exchange/message_grammar.h"
#include "exchange/message_text.h"
#include "message/envelope.h"
#include "support/message_lines.h"

namespace keth::e2e {
namespace {

namespace fs = std::filesystem;
using test::LinesOf;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The 64 board squares of a game text, row by row from (1, 1) (the last character of each
// board line), and the text with them replaced; a half turn of the board reverses them.
constexpr int kFirstBoardLine = 18;  // index of the "GAME=" line
std::string BoardOf(const std::string& text) {
  const std::vector<std::string> lines = LinesOf(text);
  std::string squares;
  for (int i = 0; i < 64; ++i) squares += lines[kFirstBoardLine + i].back();
  return squares;
}
std::string WithBoard(const std::string& text, const std::string& squares) {
  std::vector<std::string> lines = LinesOf(text);
  for (int i = 0; i < 64; ++i) lines[kFirstBoardLine + i].back() = squares[i];
  return JoinMessageLines(lines);
}
std::string WithLine(const std::string& text, int number, const std::string& line) {
  std::vector<std::string> lines = LinesOf(text);
  lines[number - 1] = line;
  return JoinMessageLines(lines);
}
// The index of a square of ALPHA's board (player one's names, "H6").
int At(const char* name) {
  return (8 - (name[1] - '0')) * 8 + (name[0] - 'A');
}
// BRAVO's man steps from H6 to G5 (as ALPHA names the squares) on ALPHA's board.
std::string StepH6G5(std::string squares) {
  squares[At("G5")] = squares[At("H6")];
  squares[At("H6")] = ' ';
  return squares;
}

struct Tampering {
  const char* name;
  // Changes the game text of BRAVO's answer (fourth move, which had to capture); `sent`
  // is the board ALPHA sent before it, from BRAVO's side.
  std::string (*text)(const std::string& answer, const std::string& sent);
  // Changes the whole message after its checksum was made; nullptr for none.
  std::string (*message)(const std::string& message);
  std::string problem;  // what keth-mail play names
};

class KethMailCheck : public ::testing::TestWithParam<Tampering> {
 protected:
  KethMailCheck() : alpha_("ALPHA", shared_, {"BRAVO"}), bravo_("BRAVO", shared_, {"ALPHA"}) {}

  void Play(MailPlayer& player, const std::string& keys) {
    ASSERT_EQ(player.Mail({"check"}).status, 0);
    const RunResult run = player.Mail({"play"}, keys);
    ASSERT_EQ(run.status, 0) << Printed(run);
  }

  // Three moves, then BRAVO's capture E7C5, which is tampered with on its way to ALPHA.
  void BravoAnswersTampered() {
    ASSERT_EQ(alpha_.Mail({"new"}, "<Enter><Enter><Space>G3F4<Space>N").status, 0);
    Play(bravo_, TurnKeys("D6E5"));
    Play(alpha_, TurnKeys("F4D6"));
    const std::vector<std::string> games = alpha_.MailFiles("archive");
    ASSERT_EQ(games.size(), 1u);
    const std::string sent =
        Sandbox::ReadBytes(alpha_.MailFolder() / "archive" / games[0] / "0003-sent.txt");
    const std::string sentBoard =
        BoardOf(mail::ParseMessage(sent.substr(sent.find("\n\n") + 2)).envelope.gameText);
    Play(bravo_, TurnKeys("E7C5"));
    const std::vector<std::string> files = shared_.Files();
    ASSERT_EQ(files.size(), 1u);
    const fs::path file = shared_.path() / files[0];
    std::string message = Sandbox::ReadBytes(file);
    mail::ParsedMessage parsed = mail::ParseMessage(message);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    if (GetParam().text != nullptr) {
      parsed.envelope.gameText = GetParam().text(parsed.envelope.gameText, sentBoard);
      message = mail::ComposeMessage(parsed.envelope);
    }
    if (GetParam().message != nullptr) message = GetParam().message(message);
    Sandbox::WriteBytes(file, message);
    tampered_ = mail::ParseMessage(message).envelope.gameText;
  }

  SharedFolder shared_;
  MailPlayer alpha_;
  MailPlayer bravo_;
  std::string tampered_;
};

TEST_P(KethMailCheck, RefusesTheMoveAndPlaysItOnlyWhenAskedTo) {
  BravoAnswersTampered();
  RunResult run = alpha_.Mail({"check"});
  ASSERT_EQ(run.status, 0) << Printed(run);
  EXPECT_TRUE(Contains(run.out, "the message fails the check: ")) << run.out;
  run = alpha_.Mail({"play"}, "<Enter>");
  EXPECT_EQ(run.status, 3) << Printed(run);
  EXPECT_TRUE(Contains(run.err, "keth-mail: the message is not played: in the game ")) << run.err;
  EXPECT_TRUE(Contains(run.err, "\n  - " + GetParam().problem + "\n")) << run.err;
  EXPECT_TRUE(Contains(run.err, " --anyway\n")) << run.err;
  EXPECT_FALSE(alpha_.box().DriveFileExists("KETH/KETH-OUT.DAT"));

  run = alpha_.Mail({"play", "--anyway"}, "<shot anyway.png><Esc>");
  EXPECT_EQ(run.status, 0) << Printed(run);
  EXPECT_TRUE(Contains(run.out, "Played although it fails the check")) << run.out;
  const std::string inbound = alpha_.box().ReadDriveFile("KETH/KETH-IN.DAT");
  EXPECT_EQ(TrimRight(FieldText(inbound, kInMessageText)), TrimRight(tampered_));
  EXPECT_EQ(ScreenText(alpha_.station().Shot("anyway.png"), 12, 8, 11), "P R O M P T");
}

INSTANTIATE_TEST_SUITE_P(
    Messages, KethMailCheck,
    ::testing::Values(
        Tampering{"APieceAdded",
                  [](const std::string& t, const std::string&) {
                    std::string board = BoardOf(t);
                    board[At("E5")] = '1';
                    return WithBoard(t, board);
                  },
                  nullptr, "a man of BRAVO's appeared on E5"},
        Tampering{"AForcedCaptureIgnored",
                  [](const std::string& t, const std::string& sent) {
                    const std::string alphas(sent.rbegin(), sent.rend());
                    return WithLine(WithBoard(t, StepH6G5(alphas)), 147, "LASTMOVE=6152");
                  },
                  nullptr, "BRAVO had to capture on D6"},
        Tampering{"TwoMovesInOne",
                  [](const std::string& t, const std::string&) {
                    return WithBoard(t, StepH6G5(BoardOf(t)));
                  },
                  nullptr, "two moves were made: E7xC5, then H6-G5"},
        Tampering{"TheCounterReplayed",
                  [](const std::string& t, const std::string&) { return WithLine(t, 5, "2"); },
                  nullptr, "the move counter is 2, the last move sent was 3"},
        Tampering{
            "AnotherGamesIdentifier",
            [](const std::string& t, const std::string&) { return WithLine(t, 4, "23.59.59.7"); },
            nullptr, "the game identifier is \"23.59.59.7\", the game sent is \"14.05.33.183407\""},
        Tampering{"AFlippedByteUnderTheChecksum", nullptr,
                  [](const std::string& m) {
                    std::string flipped = m;
                    const std::size_t at = flipped.find("|", flipped.find("CRC-32: ")) + 20;
                    flipped[at] = flipped[at] == 'W' ? 'X' : 'W';
                    return flipped;
                  },
                  "the game text does not match its checksum: the message was damaged on its way"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace keth::e2e
