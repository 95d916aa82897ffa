// keth-mail resend end to end through a shared folder: the last message this station sent
// goes out again byte for byte (its Message-ID and text unchanged), also beside a copy
// damaged in the folder, and what keeps it from going is said.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/keth_mail_support.h"

namespace keth::e2e {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The message of an archive entry: the entry's text after its head lines.
std::string ArchivedMessage(MailPlayer& player, const std::string& game, const std::string& entry) {
  const std::string text = Sandbox::ReadBytes(player.MailFolder() / "archive" / game / entry);
  return text.substr(text.find("\n\n") + 2);
}

// One byte of the game block changed, under its checksum.
std::string Damaged(std::string message) {
  const std::size_t at = message.find("|", message.find("CRC-32: ")) + 20;
  message[at] = message[at] == 'W' ? 'X' : 'W';
  return message;
}

class KethMailResend : public ::testing::Test {
 protected:
  KethMailResend() : alpha_("ALPHA", shared_, {"BRAVO"}), bravo_("BRAVO", shared_, {"ALPHA"}) {}

  // ALPHA's first move, in the shared folder.
  void StartGame() {
    const RunResult run = alpha_.Mail({"new"}, "<Enter><Enter><Space>G3F4<Space>N");
    ASSERT_EQ(run.status, 0) << Printed(run);
    const std::vector<std::string> games = alpha_.MailFiles("archive");
    ASSERT_EQ(games.size(), 1u);
    game_ = games[0];
    ASSERT_EQ(shared_.Files().size(), 1u);
  }

  SharedFolder shared_;
  MailPlayer alpha_;
  MailPlayer bravo_;
  std::string game_;
};

TEST_F(KethMailResend, SendsTheLastMessageAgainByteForByte) {
  StartGame();
  ASSERT_EQ(bravo_.Mail({"check"}).status, 0);  // BRAVO took it: the folder is empty
  ASSERT_TRUE(shared_.Files().empty());
  const RunResult run = alpha_.Mail({"resend", "BRAVO"});
  EXPECT_EQ(run.status, 0) << Printed(run);
  EXPECT_EQ(run.out,
            "Sent move 1 of ALPHA v BRAVO (Black's: G3-F4) again to BRAVO (bravo on SHARED), the "
            "same message as entry 1.\n");
  const std::vector<std::string> files = shared_.Files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(Sandbox::ReadBytes(shared_.path() / files[0]),
            ArchivedMessage(alpha_, game_, "0001-sent.txt"));
  // Nothing new in ALPHA's archive or outbox: it is the same message.
  EXPECT_EQ(alpha_.MailFiles("archive/" + game_), std::vector<std::string>{"0001-sent.txt"});
  EXPECT_TRUE(alpha_.MailFiles("outbox").empty());
}

// A copy damaged in the folder before BRAVO collected it does not stand for the message:
// the true one is written beside it (or over it, when it is sent within the same second
// and so gets the same name).
TEST_F(KethMailResend, WritesATrueCopyBesideADamagedOne) {
  StartGame();
  const fs::path damaged = shared_.path() / shared_.Files()[0];
  Sandbox::WriteBytes(damaged, Damaged(Sandbox::ReadBytes(damaged)));
  const RunResult run = alpha_.Mail({"resend", game_});
  EXPECT_EQ(run.status, 0) << Printed(run);
  const std::vector<std::string> files = shared_.Files();
  int true_copies = 0;
  for (const std::string& file : files) {
    true_copies += Sandbox::ReadBytes(shared_.path() / file) ==
                   ArchivedMessage(alpha_, game_, "0001-sent.txt");
  }
  EXPECT_EQ(true_copies, 1);
}

struct ResendRefusal {
  const char* name;
  bool bravoAsks;  // BRAVO's station asks instead of ALPHA's
  std::vector<std::string> args;
  int status;
  std::string error;
};

class KethMailResendRefusal : public KethMailResend,
                              public ::testing::WithParamInterface<ResendRefusal> {};

TEST_P(KethMailResendRefusal, SaysWhyNothingWasSent) {
  StartGame();
  ASSERT_EQ(bravo_.Mail({"check"}).status, 0);
  MailPlayer& asker = GetParam().bravoAsks ? bravo_ : alpha_;
  const RunResult run = asker.Mail(GetParam().args);
  EXPECT_EQ(run.status, GetParam().status) << Printed(run);
  EXPECT_TRUE(Contains(run.err, GetParam().error)) << run.err;
  EXPECT_TRUE(shared_.Files().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KethMailResendRefusal,
    ::testing::Values(ResendRefusal{"NothingSentYet",
                                    true,
                                    {"resend", "ALPHA"},
                                    2,
                                    "this station has sent nothing in the game "},
                      ResendRefusal{"NoSuchGame",
                                    false,
                                    {"resend", "CHARLIE"},
                                    2,
                                    "there is no game \"CHARLIE\" in the archive"},
                      ResendRefusal{
                          "NoGameNamed", false, {"resend"}, 2, "usage: keth-mail resend GAME"}),
    [](const auto& info) { return info.param.name; });

TEST_F(KethMailResend, SaysWhenTheFolderCannotBeReached) {
  StartGame();
  ASSERT_EQ(bravo_.Mail({"check"}).status, 0);
  const fs::path away = shared_.path().string() + "-unmounted";
  fs::rename(shared_.path(), away);
  const RunResult run = alpha_.Mail({"resend", "BRAVO"});
  fs::rename(away, shared_.path());
  EXPECT_EQ(run.status, 1) << Printed(run);
  EXPECT_TRUE(Contains(run.err,
                       "keth-mail: move 1 of ALPHA v BRAVO (Black's: G3-F4) was not sent "
                       "again: the shared folder "))
      << run.err;
  EXPECT_TRUE(shared_.Files().empty());
}

TEST_F(KethMailResend, LeavesAReplyThatWaitsInTheOutboxToSend) {
  ASSERT_EQ(alpha_.Mail({"address", "remove", "BRAVO"}).status, 0);
  const RunResult started = alpha_.Mail({"new"}, "<Enter><Enter><Space>G3F4<Space>N");
  ASSERT_EQ(started.status, 4) << Printed(started);
  const RunResult run = alpha_.Mail({"resend", "BRAVO"});
  EXPECT_EQ(run.status, 2) << Printed(run);
  EXPECT_TRUE(Contains(run.err, "waits in the outbox, and keth-mail send delivers it")) << run.err;
}

// Recovery from a damaged message: BRAVO's station refuses the first message of a game
// when it arrives damaged (it keeps it in rejected/ and starts no game), ALPHA sends it
// again, and BRAVO's station takes the true copy, which is no copy of anything it keeps,
// and plays it.
TEST_F(KethMailResend, ADamagedMessageIsRecoveredBySendingItAgain) {
  StartGame();
  const fs::path file = shared_.path() / shared_.Files()[0];
  Sandbox::WriteBytes(file, Damaged(Sandbox::ReadBytes(file)));
  RunResult run = bravo_.Mail({"check"});
  ASSERT_EQ(run.status, 0) << Printed(run);
  EXPECT_TRUE(Contains(run.err, "keth-mail: refused ")) << run.err;
  EXPECT_TRUE(bravo_.MailFiles("archive").empty());
  run = bravo_.Mail({"play"}, "<Enter>");
  ASSERT_EQ(run.status, 0) << Printed(run);
  EXPECT_TRUE(Contains(run.out, "No game waits for your move")) << run.out;

  run = alpha_.Mail({"resend", "BRAVO"});
  ASSERT_EQ(run.status, 0) << Printed(run);
  run = bravo_.Mail({"check"});
  ASSERT_EQ(run.status, 0) << Printed(run);
  EXPECT_FALSE(Contains(run.out, "Dropped a copy")) << run.out;
  EXPECT_FALSE(Contains(run.out, "the message fails the check")) << run.out;
  run = bravo_.Mail({"play"}, TurnKeys("D6E5"));
  EXPECT_EQ(run.status, 0) << Printed(run);
  EXPECT_TRUE(Contains(run.out, "Sent move 1 of ALPHA v BRAVO (White's: D6-E5) to ALPHA"))
      << run.out;
}

}  // namespace
}  // namespace keth::e2e
