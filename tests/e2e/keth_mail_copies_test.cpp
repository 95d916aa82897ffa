// keth-mail end to end with two messages for the same move: a damaged or forged copy of
// BRAVO's reply, before or after the genuine one, with its Message-ID or a new one. A copy
// is a copy only when its text is the same; the genuine message replaces a refused one of
// the same Message-ID; a message that fails the check never hides one that passes; and
// the game is found by its identifier and played on from the genuine move in every case.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/keth_mail_support.h"
#include "exchange/message_grammar.h"
#include "message/envelope.h"
#include "support/message_lines.h"
#include "transport/folder_transport.h"

namespace keth::e2e {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string WithTextLine(const std::string& text, int number, const std::string& line) {
  std::vector<std::string> lines = test::LinesOf(text);
  lines[static_cast<std::size_t>(number - 1)] = line;
  return JoinMessageLines(lines);
}

// The message as it arrived, changed in one of the ways of the table.
using Change = std::string (*)(const std::string& genuine);

std::string Genuine(const std::string& m) {
  return m;
}

// One byte of the block flipped on the way: the checksum no longer fits.
std::string Damaged(const std::string& m) {
  std::string flipped = m;
  const std::size_t at = flipped.find("|", flipped.find("CRC-32: ")) + 60;
  flipped[at] = flipped[at] == 'W' ? 'X' : 'W';
  return flipped;
}

// A new text under a fitting checksum: the move counter replayed.
std::string Reenvelope(const std::string& m, int line, const std::string& value, bool newId) {
  mail::ParsedMessage parsed = mail::ParseMessage(m);
  parsed.envelope.gameText = WithTextLine(parsed.envelope.gameText, line, value);
  if (newId) parsed.envelope.messageId = "<forged.1@elsewhere.invalid>";
  return mail::ComposeMessage(parsed.envelope);
}
std::string Forged(const std::string& m) {
  return Reenvelope(m, 5, "9", false);
}
std::string ForgedWithANewId(const std::string& m) {
  return Reenvelope(m, 5, "9", true);
}
std::string OfAnotherGame(const std::string& m) {
  return Reenvelope(m, 4, "23.59.59.7", true);
}

struct TwoCopies {
  const char* name;
  Change first, second;
  std::string second_said;  // what the check says of the second
};

class KethMailCopies : public ::testing::TestWithParam<TwoCopies> {
 protected:
  KethMailCopies() : alpha_("ALPHA", shared_, {"BRAVO"}), bravo_("BRAVO", shared_, {"ALPHA"}) {}

  // Puts `message` into the shared folder for ALPHA, as a synchronised file.
  void Deliver(const std::string& message, const std::string& stamp) {
    Sandbox::WriteBytes(shared_.path() / mail::MessageFileName("alpha", "bravo", stamp, message),
                        message);
  }

  SharedFolder shared_;
  MailPlayer alpha_;
  MailPlayer bravo_;
};

TEST_P(KethMailCopies, TheGenuineMoveIsPlayedWhateverCameBesideIt) {
  ASSERT_EQ(alpha_.Mail({"new"}, "<Enter><Enter><Space>G3F4<Space>N").status, 0);
  ASSERT_EQ(bravo_.Mail({"check"}).status, 0);
  ASSERT_EQ(bravo_.Mail({"play"}, TurnKeys("D6E5")).status, 0);
  const std::vector<std::string> files = shared_.Files();
  ASSERT_EQ(files.size(), 1u);
  const std::string genuine = Sandbox::ReadBytes(shared_.path() / files[0]);
  fs::remove(shared_.path() / files[0]);

  Deliver(GetParam().first(genuine), "20260307-140600");
  RunResult run = alpha_.Mail({"check"});
  ASSERT_EQ(run.status, 0) << Printed(run);
  ASSERT_TRUE(Contains(run.out, "Received move ")) << Printed(run);
  Deliver(GetParam().second(genuine), "20260307-140700");
  run = alpha_.Mail({"check"});
  EXPECT_EQ(run.status, 0) << Printed(run);
  EXPECT_TRUE(Contains(run.out + run.err, GetParam().second_said)) << Printed(run);
  EXPECT_TRUE(shared_.Files().empty());
  EXPECT_TRUE(Contains(run.out, "BRAVO     1 White's  your move  ")) << run.out;
  EXPECT_FALSE(Contains(run.out, "fails the check")) << run.out;
  // The genuine message once more, whatever lies in the archive beside it, is a copy.
  Deliver(genuine, "20260307-140800");
  run = alpha_.Mail({"check"});
  EXPECT_TRUE(Contains(run.out, "Dropped a copy of move 1 of ALPHA v BRAVO (White's: "))
      << Printed(run);

  const std::vector<std::string> games = alpha_.MailFiles("archive");
  ASSERT_EQ(games.size(), 1u);
  const std::string identifier = games[0].substr(games[0].find('_') + 1);
  run = alpha_.Mail({"show", identifier});
  EXPECT_EQ(run.status, 0) << Printed(run);
  EXPECT_FALSE(Contains(run.out, "(does not follow by a legal move)")) << run.out;
  run = alpha_.Mail({"export", identifier});
  EXPECT_EQ(run.status, 0) << Printed(run);
  EXPECT_TRUE(Contains(run.out, "9-14") && Contains(run.out, "23-18")) << run.out;
  run = alpha_.Mail({"play", identifier}, TurnKeys("F4D6"));
  EXPECT_EQ(run.status, 0) << Printed(run);
  EXPECT_TRUE(Contains(run.out, "Sent move 2 of ALPHA v BRAVO (Black's: ")) << run.out;
  run = bravo_.Mail({"check"});
  EXPECT_TRUE(Contains(run.out, "Received move 2 of ALPHA v BRAVO (Black's: ")) << Printed(run);
  EXPECT_FALSE(Contains(run.out, "fails the check")) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Moves, KethMailCopies,
    ::testing::Values(
        TwoCopies{"TheGenuineTwice", Genuine, Genuine,
                  "Dropped a copy of move 1 of ALPHA v BRAVO (White's: D6-E5) from BRAVO: it is in the archive "
                  "already"},
        TwoCopies{"ADamagedCopyThenTheGenuine", Damaged, Genuine,
                  "Received move 1 of ALPHA v BRAVO (White's: "},
        TwoCopies{"AForgedCopyThenTheGenuine", Forged, Genuine,
                  "Received move 1 of ALPHA v BRAVO (White's: "},
        TwoCopies{"TheGenuineThenADamagedCopy", Genuine, Damaged,
                  "it carries the Message-ID of entry 2 of the game 07-03-26_14.05.33."},
        TwoCopies{"TheGenuineThenAForgedCopy", Genuine, Forged, "with another text"},
        TwoCopies{"TheGenuineThenAForgeryWithANewId", Genuine, ForgedWithANewId,
                  "which passes the check, waits already; this one fails it: the move counter "
                  "is 9"},
        TwoCopies{"AForgeryWithANewIdThenTheGenuine", ForgedWithANewId, Genuine,
                  "Received move 1 of ALPHA v BRAVO (White's: "},
        TwoCopies{"TheGenuineThenAnotherGamesText", Genuine, OfAnotherGame,
                  "which passes the check, waits already; this one fails it: the game "
                  "identifier is \"23.59.59.7\""},
        TwoCopies{"AnotherGamesTextThenTheGenuine", OfAnotherGame, Genuine,
                  "Received move 1 of ALPHA v BRAVO (White's: "}),
    [](const auto& info) { return info.param.name; });

// A flood of forgeries for one move: the first waits (and fails the check), the rest go to
// the rejected folder, not into the game; the genuine message then waits and is played.
TEST_F(KethMailCopies, AFloodOfForgeriesForOneMoveStaysOutOfTheGame) {
  ASSERT_EQ(alpha_.Mail({"new"}, "<Enter><Enter><Space>G3F4<Space>N").status, 0);
  ASSERT_EQ(bravo_.Mail({"check"}).status, 0);
  ASSERT_EQ(bravo_.Mail({"play"}, TurnKeys("D6E5")).status, 0);
  const std::vector<std::string> files = shared_.Files();
  ASSERT_EQ(files.size(), 1u);
  const std::string genuine = Sandbox::ReadBytes(shared_.path() / files[0]);
  fs::remove(shared_.path() / files[0]);
  for (int i = 0; i < 5; ++i) {
    mail::ParsedMessage forged = mail::ParseMessage(genuine);
    forged.envelope.gameText = WithTextLine(forged.envelope.gameText, 5, std::to_string(10 + i));
    forged.envelope.messageId = "<forged." + std::to_string(i) + "@elsewhere.invalid>";
    Deliver(mail::ComposeMessage(forged.envelope), "20260307-14060" + std::to_string(i));
  }
  RunResult run = alpha_.Mail({"check"});
  EXPECT_EQ(run.status, 0) << Printed(run);
  EXPECT_TRUE(Contains(run.err,
                       ", which fails the check too, waits already; this one fails it: "
                       "the move counter is 11"))
      << run.err;
  EXPECT_EQ(alpha_.MailFiles("rejected").size(), 4u);
  EXPECT_TRUE(Contains(run.out, "the message fails the check: the move counter is 10")) << run.out;

  Deliver(genuine, "20260307-140700");
  run = alpha_.Mail({"check"});
  EXPECT_TRUE(Contains(run.out, "Received move 1 of ALPHA v BRAVO (White's: ")) << Printed(run);
  EXPECT_FALSE(Contains(run.out, "fails the check")) << run.out;
  const std::vector<std::string> games = alpha_.MailFiles("archive");
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(alpha_.MailFiles("archive/" + games[0]).size(), 3u) << "sent, one forgery, genuine";
  run = alpha_.Mail({"play"}, TurnKeys("F4D6"));
  EXPECT_EQ(run.status, 0) << Printed(run);
  EXPECT_TRUE(Contains(run.out, "Sent move 2 of ALPHA v BRAVO (Black's: ")) << run.out;
}

}  // namespace
}  // namespace keth::e2e
