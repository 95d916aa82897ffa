// The travelling message: what it says to a person, that it reads back to the same
// envelope and game text, and what makes a text no game message.
#include "message/envelope.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "message/game_block.h"
#include "message/message_body.h"
#include "support/message_examples.h"
#include "support/padded_text.h"

namespace keth::mail {
namespace {

Envelope ExampleEnvelope(const std::string& text = test::WorkedExampleText()) {
  Envelope envelope;
  envelope.from = {"ALPHA", "alpha@shared.invalid"};
  envelope.to = {"BRAVO", "bravo@shared.invalid"};
  envelope.date = "Sat, 07 Mar 2026 14:05:33 +0000";
  envelope.messageId = "<keth.1@keth-mail.invalid>";
  envelope.inReplyTo = "<keth.0@keth-mail.invalid>";
  envelope.gameText = text;
  return envelope;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool HasLine(const std::string& text, const std::string& wanted) {
  for (const std::string& line : Lines(text)) {
    if (line == wanted) return true;
  }
  return false;
}

// The lines of the message joined by blanks, for texts that a paragraph may wrap.
bool Says(const std::string& message, const std::string& words) {
  std::string flat;
  for (const std::string& line : Lines(message)) flat += line + " ";
  return flat.find(words) != std::string::npos;
}

TEST(Envelope, ReadsBackToTheSameFieldsAndText) {
  const std::string message = ComposeMessage(ExampleEnvelope());
  const ParsedMessage parsed = ParseMessage(message);
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.damage, "");
  EXPECT_EQ(parsed.envelope.from.player, "ALPHA");
  EXPECT_EQ(parsed.envelope.from.mailbox, "alpha@shared.invalid");
  EXPECT_EQ(parsed.envelope.to.player, "BRAVO");
  EXPECT_EQ(parsed.envelope.to.mailbox, "bravo@shared.invalid");
  EXPECT_EQ(parsed.envelope.date, "Sat, 07 Mar 2026 14:05:33 +0000");
  EXPECT_EQ(parsed.envelope.messageId, "<keth.1@keth-mail.invalid>");
  EXPECT_EQ(parsed.envelope.inReplyTo, "<keth.0@keth-mail.invalid>");
  EXPECT_EQ(parsed.envelope.gameText, test::WorkedExampleText());
  EXPECT_EQ(parsed.gameHeader, "07-03-94 14.05.33.12");
  EXPECT_EQ(parsed.headers.at("subject"),
            "Draughts: ALPHA v BRAVO, move 1 (Black's), BRAVO to move");
  EXPECT_EQ(parsed.headers.at("x-keth-move"), "1");
  EXPECT_EQ(parsed.headers.at("x-keth-status"), "P");
}

TEST(Envelope, HasOnlyShort7BitLinesAndSurvivesCarriageReturns) {
  MessageParts parts = test::WorkedExampleParts();
  parts.names = {"", "ALEXANDRA VON HOHENBERG X", "BARTHOLOMEW MONTGOMERY XI"};
  parts.sender = parts.names[1];
  const std::string text = BuildMessageText(parts);
  Envelope envelope = ExampleEnvelope(text);
  envelope.from.player = parts.names[1];
  envelope.to.player = parts.names[2];
  const std::string message = ComposeMessage(envelope);
  for (const std::string& line : Lines(message)) {
    EXPECT_LE(line.size(), 76u) << line;
    for (char c : line) EXPECT_TRUE(c >= 32 && c <= 126) << line;
  }
  std::string crlf;
  for (const std::string& line : Lines(message)) crlf += line + "\r\n";
  const ParsedMessage parsed = ParseMessage(crlf);
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.envelope.gameText, text);
  EXPECT_EQ(parsed.envelope.to.player, "BARTHOLOMEW MONTGOMERY XI");
  EXPECT_EQ(parsed.headers.at("subject"),
            "Draughts: ALEXANDRA VON HOHENBERG X v BARTHOLOMEW MONTGOMERY XI, move 1 (Black's), "
            "BARTHOLOMEW MONTGOMERY XI to move");
}

// A peer's status line (or counter) may be one long word: its header line is cut to 76
// characters as well. Before, the first line of such a header ran to 90.
TEST(Envelope, AHeaderOfOneLongWordStaysWithinTheLine) {
  std::vector<std::string> lines = test::WorkedExampleLines();
  lines[5] = std::string(200, 'Q');  // the status
  lines[4] = std::string(100, '7');  // the counter
  const std::string message = ComposeMessage(ExampleEnvelope(JoinMessageLines(lines)));
  for (const std::string& line : Lines(message)) EXPECT_LE(line.size(), 76u) << line;
  EXPECT_TRUE(HasLine(message, "X-Keth-Status: " + std::string(61, 'Q'))) << message;
  const ParsedMessage parsed = ParseMessage(message);
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.envelope.gameText, JoinMessageLines(lines));
}

// A peer's player name may be longer than a name field: the board's legend naming it is
// wrapped. Before, its line ran to 126 characters.
TEST(Envelope, ALegendNamingAnOverlongPlayerIsWrapped) {
  std::vector<std::string> lines = test::WorkedExampleLines();
  lines[16] = "BRAVO" + std::string(100, 'X');  // player two
  const std::string message = ComposeMessage(ExampleEnvelope(JoinMessageLines(lines)));
  for (const std::string& line : Lines(message)) EXPECT_LE(line.size(), 76u) << line;
  EXPECT_TRUE(ParseMessage(message).ok());
}

// A peer's move counter shown in the body may wrap into a line like the block's begin
// line: the block that counts is the last one. Before, the body's line was taken for it
// and the message was refused.
TEST(Envelope, ABodyLineLikeTheBlocksBeginLineIsPassedOver) {
  std::vector<std::string> lines = test::WorkedExampleLines();
  lines[4] = std::string(72, 'N') + " -----BEGIN KETH GAME MESSAGE----- " + std::string(72, 'N');
  lines[5] = "M";
  const std::string message = ComposeMessage(ExampleEnvelope(JoinMessageLines(lines)));
  int beginLines = 0;
  for (const std::string& line : Lines(message)) beginLines += line == kBlockBegin;
  ASSERT_EQ(beginLines, 2) << message;  // the body's and the block's
  const ParsedMessage parsed = ParseMessage(message);
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.damage, "");
  EXPECT_EQ(parsed.envelope.gameText, JoinMessageLines(lines));
}

TEST(Envelope, BodyShowsTheBoardFromTheReceiversSideAndTheNotesForThem) {
  MessageParts parts = test::WorkedExampleParts();
  parts.noteLines[0] = test::Padded("GOOD LUCK", 60);
  parts.noteLines[3] = test::Padded("YOUR MOVE, BRAVO", 60);
  const std::string message = ComposeMessage(ExampleEnvelope(BuildMessageText(parts)));
  EXPECT_TRUE(Says(
      message, "ALPHA has played Black's move 1 of the game ALPHA v BRAVO. It is BRAVO's turn."))
      << message;
  EXPECT_TRUE(HasLine(message, "    H G F E D C B A"));     // BRAVO reads the columns H to A
  EXPECT_TRUE(HasLine(message, " 1    x   x   x   x  1"));  // ALPHA's back row at the top
  EXPECT_TRUE(HasLine(message, " 4  .   .   .   x    4"));  // the man that moved to B4
  EXPECT_TRUE(HasLine(message, " 8  o   o   o   o    8"));  // BRAVO's back row at the bottom
  EXPECT_TRUE(HasLine(message, "ALPHA's last hop: A3 to B4."));
  EXPECT_TRUE(HasLine(message, "  GOOD LUCK"));
  EXPECT_TRUE(HasLine(message, "  YOUR MOVE, BRAVO"));
}

// The station that sends a message tells the whole move it made, every hop of a capture,
// in the subject and the body; the hop the game records is then not told again.
TEST(Envelope, TellsTheWholeMoveWhenTheSenderKnowsIt) {
  Envelope envelope = ExampleEnvelope();
  envelope.move = {MoveTold::Kind::Move, "A3-B4"};
  const std::string message = ComposeMessage(envelope);
  EXPECT_EQ(ParseMessage(message).headers.at("subject"),
            "Draughts: ALPHA v BRAVO, move 1 (Black's: A3-B4), BRAVO to move");
  EXPECT_TRUE(Says(message,
                   "ALPHA has played Black's move 1 of the game ALPHA v BRAVO: A3-B4. It is "
                   "BRAVO's turn."))
      << message;
  EXPECT_FALSE(HasLine(message, "ALPHA's last hop: A3 to B4.")) << message;
}

struct ResultCase {
  const char* name;
  bool bravoKeepsPieces;
  MoveTold move;
  std::string subject, situation;
};

class EnvelopeResult : public ::testing::TestWithParam<ResultCase> {};

// A result: ALPHA answers BRAVO's move 2 (counter 2) with an "R", so ALPHA's would have
// been Black's move 2.
TEST_P(EnvelopeResult, NamesTheEndAndTheMoveThatMadeIt) {
  MessageParts parts = test::WorkedExampleParts();
  parts.status = "R";
  parts.moveCounter = "2";
  if (!GetParam().bravoKeepsPieces) {
    for (int row = 1; row <= 8; ++row) {
      for (char& c : parts.pieces[row]) c = c == '1' ? ' ' : c;
    }
  }
  Envelope envelope = ExampleEnvelope(BuildMessageText(parts));
  envelope.move = GetParam().move;
  const MessageFacts facts = ReadMessageFacts(envelope.gameText);
  EXPECT_EQ(SubjectOf(facts, envelope), GetParam().subject);
  std::string body;
  for (const std::string& line : ReadableBody(facts, envelope)) body += line + " ";
  EXPECT_EQ(body.substr(0, GetParam().situation.size()), GetParam().situation);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EnvelopeResult,
    ::testing::Values(
        ResultCase{"Resigned",
                   true,
                   {},
                   "Draughts: ALPHA v BRAVO, ALPHA has resigned",
                   "The game ALPHA v BRAVO is over: ALPHA has resigned. "},
        ResultCase{"ResignedInACapture",
                   true,
                   {MoveTold::Kind::Resignation, "C3xE5"},
                   "Draughts: ALPHA v BRAVO, ALPHA has resigned",
                   "The game ALPHA v BRAVO is over: ALPHA has resigned after C3xE5, part of a "
                   "capture sequence."},
        ResultCase{"Won",
                   false,
                   {MoveTold::Kind::LastPiece, "C3xE5xG7"},
                   "Draughts: ALPHA v BRAVO, move 2 (Black's: C3xE5xG7), ALPHA has won",
                   "The game ALPHA v BRAVO is over: ALPHA has won with Black's move 2: "
                   "C3xE5xG7, which took BRAVO's last piece."},
        ResultCase{"WonByAMoveNotWorkedOut",
                   false,
                   {},
                   "Draughts: ALPHA v BRAVO, move 2 (Black's), ALPHA has won",
                   "The game ALPHA v BRAVO is over: ALPHA has won with Black's move 2, which "
                   "took BRAVO's last piece."}),
    [](const auto& info) { return info.param.name; });

struct NotAGameMessage {
  const char* name;
  std::string text;
  std::string error;
};

class EnvelopeRefusal : public ::testing::TestWithParam<NotAGameMessage> {};

TEST_P(EnvelopeRefusal, SaysWhyTheTextIsNoGameMessage) {
  EXPECT_EQ(ParseMessage(GetParam().text).error, GetParam().error);
}

std::string Without(const std::string& message, const std::string& header) {
  std::string kept;
  for (const std::string& line : Lines(message)) {
    if (line.rfind(header + ":", 0) != 0) kept += line + "\n";
  }
  return kept;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EnvelopeRefusal,
    ::testing::Values(
        NotAGameMessage{"PlainMail", "From: a@b\nSubject: lunch\n\nSee you.\n",
                        "it is not a game message (it has no X-Keth-Game header)"},
        NotAGameMessage{"NoBlock", "X-Keth-Game: 07-03-94 14.05.33.12\nMessage-ID: <a>\n\nHello\n",
                        "it holds no game message block: it was cut or is no game message"},
        NotAGameMessage{"NoMessageId", Without(ComposeMessage(ExampleEnvelope()), "Message-ID"),
                        "it has no Message-ID header"},
        NotAGameMessage{"CutInTheBlock", ComposeMessage(ExampleEnvelope()).substr(0, 2000),
                        "the message is cut: its game message block has no end"}),
    [](const auto& info) { return info.param.name; });

TEST(Envelope, NewMessageIdsDiffer) {
  EXPECT_NE(NewMessageId(0), NewMessageId(0));
  EXPECT_EQ(NewMessageId(0).rfind("<keth.19700101T000000.", 0), 0u);
}

}  // namespace
}  // namespace keth::mail
