// Two stations, each with its own account on the test mail servers, play by e-mail with
// the real keth-mail running the real game headless: a whole game, a tampered message,
// and other mail in the same folder left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "keth-mail/email_station.h"
#include "keth-mail/mail_servers.h"
#include "transport/mail_transport.h"

namespace keth::test {
namespace {

using e2e::MoveKeys;
using e2e::TurnKeys;

// The handled folder's name when the set-up names none.
const std::string kHandled = "Keth";

// A whole game in which ALPHA takes all of BRAVO's pieces, as each reads the squares on
// their own board; "+" separates the hops of a capture.
const std::vector<std::string> kWholeGame = {
    "G3F4", "D6E5",      "F4D6",      "E7C5", "C3B4", "F8E7",      "B4D6+D6F8",
    "H6G5", "F8H6+H6F4", "D8E7",      "E3D4", "B6C5", "D4B6+B6D8", "H8G7",
    "D2E3", "F6G5",      "F4H6+H6F8", "B8C7", "D8B6", "A7C5",      "F8D6+D6B4"};

class EmailGame : public ::testing::Test {
 protected:
  void SetUp() override {
    KETH_START_MAIL_SERVERS(servers_, MailServerOptions{});
    alpha_.SetUp(*servers_, bravo_);
    bravo_.SetUp(*servers_, alpha_);
  }

  // keth-mail check at `station` until a message has come in (delivery takes a moment).
  ToolRun CheckUntilReceived(const EmailStation& station) {
    ToolRun run;
    for (int i = 0; i < 100; ++i) {
      run = station.Mail({"check"});
      if (run.status != 0 || run.out.find("Received ") != std::string::npos) return run;
      usleep(50000);
    }
    return run;
  }

  // Changes `from` into `to` in the stored message of `user` that holds it.
  bool TamperMaildir(const std::string& user, const std::string& from, const std::string& to) {
    auto maildir = std::filesystem::path(servers_->folder()) / "mail" / user / "Maildir";
    for (const char* sub : {"new", "cur"}) {
      for (const auto& entry : std::filesystem::directory_iterator(maildir / sub)) {
        std::string text = e2e::Sandbox::ReadBytes(entry.path());
        size_t at = text.find(from);
        if (at == std::string::npos) continue;
        text.replace(at, from.size(), to);
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << text;
        return true;
      }
    }
    return false;
  }
  static std::map<std::string, std::string> Flags(const std::vector<StoredMessage>& messages) {
    std::map<std::string, std::string> flags;
    for (const StoredMessage& message : messages) flags[message.messageId] = message.flags;
    return flags;
  }

  std::unique_ptr<MailServers> servers_;
  EmailStation alpha_{"ALPHA", "alpha@example.org"};
  EmailStation bravo_{"BRAVO", "bravo@example.org"};
};

TEST_F(EmailGame, WholeGameByEmail) {
  const std::string alpha = alpha_.address(), bravo = bravo_.address();
  servers_->Plant(alpha, 40);
  servers_->Plant(bravo, 40);
  const auto alphaBefore = servers_->Messages(alpha, "INBOX");
  const auto bravoBefore = servers_->Messages(bravo, "INBOX");

  ToolRun run =
      alpha_.Mail({"new"}, "<Enter><Enter><Space>" + MoveKeys(kWholeGame[0]) + "<Space>N");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(
      run.out.find(
          "Sent move 1 of ALPHA v BRAVO (Black's: G3-F4) to BRAVO (bravo@example.org on EMAIL)"),
      std::string::npos)
      << run.out;
  for (std::size_t m = 1; m < kWholeGame.size(); ++m) {
    SCOPED_TRACE("move " + std::to_string(m + 1));
    const EmailStation& mover = m % 2 == 1 ? bravo_ : alpha_;
    run = CheckUntilReceived(mover);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Checking " + mover.address() + " (1 new message)"), std::string::npos)
        << run.out;
    std::string keys = m + 1 == kWholeGame.size()
                           ? "<Enter><Space>" + MoveKeys(kWholeGame[m]) + "<Space>N"
                           : TurnKeys(kWholeGame[m]);
    run = mover.Mail({"play"}, keys);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(m + 1 == kWholeGame.size() ? "Sent the winning move 11 of ALPHA v BRAVO "
                                                        "(Black's: F8xD6xB4)"
                                                      : "Sent move "),
              std::string::npos)
        << run.out;
  }
  // BRAVO receives the result and is shown it.
  run = CheckUntilReceived(bravo_);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  run = bravo_.Mail({"play"}, "<Enter><Space>");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("is over: ALPHA has won."), std::string::npos) << run.out;
  for (const EmailStation* station : {&alpha_, &bravo_}) {
    run = station->Mail({"list"});
    EXPECT_NE(run.out.find("11 Black's  over: ALPHA has won"), std::string::npos) << run.out;
  }

  // Every game message went into the handled folder; the other mail is as it was, unread.
  EXPECT_EQ(servers_->Messages(alpha, kHandled).size(), 10u);
  EXPECT_EQ(servers_->Messages(bravo, kHandled).size(), 11u);
  EXPECT_EQ(Flags(servers_->Messages(alpha, "INBOX")), Flags(alphaBefore));
  EXPECT_EQ(Flags(servers_->Messages(bravo, "INBOX")), Flags(bravoBefore));
  EXPECT_EQ(servers_->ImapSentTo(alpha).find("planted body"), std::string::npos);
  EXPECT_EQ(servers_->ImapSentTo(bravo).find("planted body"), std::string::npos);
}

// A message changed on its way is refused as from any transport: taken out of the folder
// and kept in the rejected folder with the reason, never starting a game; the genuine
// message sent again (the same Message-ID, the text unchanged) is then taken and played.
TEST_F(EmailGame, TamperedMessageIsRefusedAndTheGenuineOneTaken) {
  ToolRun run = alpha_.Mail({"new"}, "<Enter><Enter><Space>" + MoveKeys("G3F4") + "<Space>N");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::vector<StoredMessage> inbox;
  for (int i = 0; i < 100 && inbox.empty(); ++i, usleep(50000)) {
    inbox = servers_->Messages(bravo_.address(), "INBOX");
  }
  ASSERT_EQ(inbox.size(), 1u);
  ASSERT_TRUE(TamperMaildir(bravo_.address(), "LASTMOVE=67", "LASTMOVE=76"));
  run = bravo_.Mail({"check"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.err.find("it would start a new game, but the game text does not match its "
                         "checksum"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("No games yet"), std::string::npos) << run.out;
  EXPECT_TRUE(servers_->Messages(bravo_.address(), "INBOX").empty());
  EXPECT_EQ(servers_->Messages(bravo_.address(), kHandled).size(), 1u);
  run = bravo_.Mail({"rejected"});
  EXPECT_NE(run.out.find(inbox[0].messageId), std::string::npos) << run.out;

  // ALPHA's station sends the very message it archived once more.
  const std::filesystem::path games = alpha_.box().drive() / "KETH" / "MAIL" / "archive";
  const std::filesystem::path game = std::filesystem::directory_iterator(games)->path();
  const std::string entry = e2e::Sandbox::ReadBytes(game / "0001-sent.txt");
  mail::MailTransport(
      mail::MailSettings{"smtps://127.0.0.1:" + std::to_string(servers_->smtpsPort()),
                         "",
                         alpha_.address(),
                         alpha_.address(),
                         "INBOX",
                         "Keth",
                         servers_->caFile(),
                         {},
                         10},
      [this] { return MailServers::Password(alpha_.address()); })
      .Send(bravo_.address(), entry.substr(entry.find("\n\n") + 2));
  run = CheckUntilReceived(bravo_);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Received move 1 of ALPHA v BRAVO"), std::string::npos) << run.out;
  run = bravo_.Mail({"play"}, TurnKeys("D6E5"));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Sent move 1 of ALPHA v BRAVO (White's: D6-E5)"), std::string::npos)
      << run.out;
}

// A game message that turns up again (copied back into the inbox) is stored once: the
// check drops the copy and moves it out of the way too.
TEST_F(EmailGame, MessageSeenTwiceIsStoredOnce) {
  ToolRun run = alpha_.Mail({"new"}, "<Enter><Enter><Space>" + MoveKeys("G3F4") + "<Space>N");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  run = CheckUntilReceived(bravo_);
  ASSERT_NE(run.out.find("Received move 1"), std::string::npos) << run.out << run.err;
  servers_->CopyAll(bravo_.address(), kHandled, "INBOX");
  ASSERT_EQ(servers_->Messages(bravo_.address(), "INBOX").size(), 1u);
  run = bravo_.Mail({"check"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Dropped a copy of move 1"), std::string::npos) << run.out;
  EXPECT_TRUE(servers_->Messages(bravo_.address(), "INBOX").empty());
  EXPECT_EQ(servers_->Messages(bravo_.address(), kHandled).size(), 2u);
  run = bravo_.Mail({"list"});
  EXPECT_NE(run.out.find("ALPHA     1 Black's  your move"), std::string::npos) << run.out;
}

// keth-mail resend submits the last message this station sent once more: the opponent's
// inbox gets the same message again, with the same Message-ID.
TEST_F(EmailGame, ResendSubmitsTheSameMessageAgain) {
  ToolRun run = alpha_.Mail({"new"}, "<Enter><Enter><Space>" + MoveKeys("G3F4") + "<Space>N");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  run = CheckUntilReceived(bravo_);
  ASSERT_NE(run.out.find("Received move 1"), std::string::npos) << run.out << run.err;
  const std::vector<StoredMessage> handled = servers_->Messages(bravo_.address(), kHandled);
  ASSERT_EQ(handled.size(), 1u);
  run = alpha_.Mail({"resend", "BRAVO"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Sent move 1 of ALPHA v BRAVO (Black's: G3-F4) again to BRAVO "
                         "(bravo@example.org on EMAIL)"),
            std::string::npos)
      << run.out;
  std::vector<StoredMessage> inbox;
  for (int i = 0; i < 100 && inbox.empty(); ++i, usleep(50000)) {
    inbox = servers_->Messages(bravo_.address(), "INBOX");
  }
  ASSERT_EQ(inbox.size(), 1u);
  EXPECT_EQ(inbox[0].messageId, handled[0].messageId);
  EXPECT_EQ(inbox[0].subject, handled[0].subject);
}

// Recovery by e-mail: the first message of a game, changed on its way, is refused when it
// arrives (kept in rejected/, no game made), ALPHA sends the message again, and BRAVO's
// station takes the true copy and plays it.
TEST_F(EmailGame, ADamagedMessageIsRecoveredBySendingItAgain) {
  ToolRun run = alpha_.Mail({"new"}, "<Enter><Enter><Space>" + MoveKeys("G3F4") + "<Space>N");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::vector<StoredMessage> inbox;
  for (int i = 0; i < 100 && inbox.empty(); ++i, usleep(50000)) {
    inbox = servers_->Messages(bravo_.address(), "INBOX");
  }
  ASSERT_EQ(inbox.size(), 1u);
  ASSERT_TRUE(TamperMaildir(bravo_.address(), "LASTMOVE=67", "LASTMOVE=76"));
  run = bravo_.Mail({"check"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.err.find("keth-mail: refused "), std::string::npos) << run.err;
  run = bravo_.Mail({"play"}, "<Enter>");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("No game waits for your move"), std::string::npos) << run.out;

  run = alpha_.Mail({"resend", "BRAVO"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  inbox.clear();
  for (int i = 0; i < 100 && inbox.empty(); ++i, usleep(50000)) {
    inbox = servers_->Messages(bravo_.address(), "INBOX");
  }
  ASSERT_EQ(inbox.size(), 1u);
  run = bravo_.Mail({"check"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out.find("Dropped a copy"), std::string::npos) << run.out;
  run = bravo_.Mail({"play"}, TurnKeys("D6E5"));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Sent move 1 of ALPHA v BRAVO (White's: D6-E5) to ALPHA"),
            std::string::npos)
      << run.out;
}

// A reply the outgoing server does not take waits in the outbox with the reason, for
// each way of failing, and goes once the set-up is mended; it arrives once.
TEST_F(EmailGame, UndeliveredReplyWaitsInTheOutbox) {
  const std::string smtps = "smtps://127.0.0.1:" + std::to_string(servers_->smtpsPort());
  const std::string password = MailServers::Password(alpha_.address());
  struct Case {
    const char* name;
    std::vector<std::string> change;
    const char* reason;
  } cases[] = {
      {"unknown server", {"--smtp", "smtps://no-such-host.invalid:465"}, "unknown server"},
      {"nothing listens", {"--smtp", "smtps://127.0.0.1:1"}, "cannot be reached"},
      {"no STARTTLS",
       {"--smtp", "smtp://127.0.0.1:" + std::to_string(servers_->plainSmtpPort())},
       "offers no STARTTLS"},
      {"certificate", {"--smtp", smtps, "--unset", "ca-file"}, "certificate does not verify"},
      {"wrong password",
       {"--ca-file", servers_->caFile()},
       "refused the login of alpha@example.org"},
  };
  e2e::Sandbox::WriteBytes(alpha_.box().Path("password.txt"), "not the password\n");
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> change = {"transport", "change", "EMAIL"};
    change.insert(change.end(), c.change.begin(), c.change.end());
    ToolRun run = alpha_.Mail(change);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    run = first ? alpha_.Mail({"new"}, "<Enter><Enter><Space>" + MoveKeys("G3F4") + "<Space>N")
                : alpha_.Mail({"send"});
    first = false;
    EXPECT_EQ(run.status, 4) << run.out << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("It waits in the outbox"), std::string::npos) << run.err;
    EXPECT_EQ((run.out + run.err).find(password), std::string::npos);
  }
  alpha_.PasswordFile();
  ToolRun run = alpha_.Mail({"send"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Sent move 1 of ALPHA v BRAVO"), std::string::npos) << run.out;
  EXPECT_EQ(alpha_.Mail({"send"}).out, "Nothing waits in the outbox.\n");
  run = CheckUntilReceived(bravo_);
  EXPECT_NE(run.out.find("Checking bravo@example.org (1 new message)"), std::string::npos)
      << run.out;
  EXPECT_EQ(servers_->Messages(bravo_.address(), kHandled).size(), 1u);
}

// A check against a server that stops answering gives up with the reason and loses
// nothing: the next check, once the server is back, collects the move.
TEST_F(EmailGame, CheckOnASilentServerLosesNothing) {
  ToolRun run = alpha_.Mail({"new"}, "<Enter><Enter><Space>" + MoveKeys("G3F4") + "<Space>N");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  for (int i = 0; i < 100 && servers_->Messages(bravo_.address(), "INBOX").empty(); ++i) {
    usleep(50000);
  }
  ASSERT_EQ(bravo_.Mail({"transport", "change", "EMAIL", "--timeout", "2"}).status, 0);
  servers_->FreezeImap();
  run = bravo_.Mail({"check"});
  servers_->ThawImap();
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("did not answer within 2 seconds"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("No games yet"), std::string::npos) << run.out;
  run = bravo_.Mail({"check"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Received move 1 of ALPHA v BRAVO"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace keth::test
