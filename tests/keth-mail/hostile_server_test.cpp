// keth-mail against a hostile mail server of the test's own (fake_mail_server.h): a server
// silent after the end of a message, silent at the logout, dripping its bodies, flooding
// its answers, or holding ten thousand waiting messages. Each command ends within three
// times the timeout, nothing is lost, and a message that a silent server may have taken
// is said to be unsure and sent again, its second copy dropped by the receiver.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "keth-mail/email_station.h"
#include "keth-mail/fake_mail_server.h"

namespace keth::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// "Ends within" is the behaviour these tests show: each command is given a timeout of two
// seconds, so it must end within six; the bound they check is five times that, where the
// faults they catch took from forty seconds to two minutes.
constexpr auto kEndsWithin = std::chrono::seconds(30);

class HostileServer : public ::testing::Test {
 protected:
  void SetUp() override {
    KETH_START_FAKE_SERVER(imap_, FakeProtocol::kImap);
    KETH_START_FAKE_SERVER(smtp_, FakeProtocol::kSmtp);
    // One CA file that trusts both servers.
    const std::string both = alpha_.box().Path("servers.crt").string();
    e2e::Sandbox::WriteBytes(
        both, e2e::Sandbox::ReadBytes(imap_->caFile()) + e2e::Sandbox::ReadBytes(smtp_->caFile()));
    alpha_.SetUpWith(smtp_->url(), imap_->url(), both, "2", bravo_);
    bravo_.SetUpWith(smtp_->url(), imap_->url(), both, "2", alpha_);
  }

  // ALPHA's first move as the outgoing server took it.
  std::string FirstMove() {
    const ToolRun run = alpha_.Mail({"new"}, "<Enter><Enter><Space>G3F4<Space>N");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<std::string> taken = smtp_->Taken();
    EXPECT_EQ(taken.size(), 1u);
    return taken.empty() ? std::string() : taken.back();
  }

  // A keth-mail command, timed.
  ToolRun Timed(const EmailStation& station, const std::vector<std::string>& args,
                const std::string& keys = "") {
    const auto start = Clock::now();
    ToolRun run = station.Mail(args, keys);
    EXPECT_LT(Clock::now() - start, kEndsWithin) << run.out << run.err;
    return run;
  }

  std::unique_ptr<FakeMailServer> imap_, smtp_;
  EmailStation alpha_{"ALPHA", "alpha@example.org"};
  EmailStation bravo_{"BRAVO", "bravo@example.org"};
};

// The server takes the whole message and never confirms it: the reply stays in the outbox,
// said to be unsure, recorded as sent; it goes again, and the receiver drops the copy.
TEST_F(HostileServer, SilentAfterTheMessageLeavesTheReplyUnsureAndSentOnceMore) {
  smtp_->SetMode(FakeMode::kSilentAfterData);
  ToolRun run = Timed(alpha_, {"new"}, "<Enter><Enter><Space>G3F4<Space>N");
  EXPECT_EQ(run.status, 4) << run.out << run.err;
  EXPECT_TRUE(Contains(run.err, "may not have been delivered: ")) << run.err;
  EXPECT_TRUE(Contains(run.err, "did not answer within 2 seconds")) << run.err;
  EXPECT_TRUE(Contains(run.err, "(after the whole message was handed over)")) << run.err;
  EXPECT_TRUE(Contains(run.err, "it stays in the outbox and goes again")) << run.err;
  const fs::path mail = alpha_.box().drive() / "KETH" / "MAIL";
  EXPECT_EQ(std::distance(fs::directory_iterator(mail / "outbox"), fs::directory_iterator()), 1);
  ASSERT_EQ(smtp_->Taken().size(), 1u);

  smtp_->SetMode(FakeMode::kNormal);
  run = Timed(alpha_, {"send"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "Sent move 1 of ALPHA v BRAVO (Black's: ")) << run.out;
  const std::vector<std::string> taken = smtp_->Taken();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0], taken[1]) << "the same message, its Message-ID included";
  EXPECT_EQ(alpha_.Mail({"send"}).out, "Nothing waits in the outbox.\n");

  imap_->AddMessage(taken[0]);
  imap_->AddMessage(taken[1]);
  run = Timed(bravo_, {"check"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "Received move 1 of ALPHA v BRAVO (Black's: ")) << run.out;
  EXPECT_TRUE(Contains(run.out, "Dropped a copy of move 1 of ALPHA v BRAVO")) << run.out;
  EXPECT_TRUE(Contains(run.out, "ALPHA     1 Black's  your move")) << run.out;
  EXPECT_EQ(imap_->InboxCount(), 0u);
  EXPECT_EQ(imap_->HandledCount(), 2u);
}

TEST_F(HostileServer, SilentAtTheLogoutStillCollects) {
  imap_->AddMessage(FirstMove());
  imap_->SetMode(FakeMode::kSilentAtLogout);
  const ToolRun run = Timed(bravo_, {"check"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "Received move 1 of ALPHA v BRAVO (Black's: ")) << run.out;
  EXPECT_EQ(imap_->HandledCount(), 1u);
}

// Each body comes just under the timeout: a check stops reading at half its time, takes
// off what it read, and says so; each check goes on from there until all have come.
TEST_F(HostileServer, DrippedBodiesCostACheckItsTimeAtMostAndLoseNothing) {
  const std::string move = FirstMove();
  for (int i = 0; i < 40; ++i) imap_->AddMessage(move);
  imap_->SetMode(FakeMode::kDripBodies, 1.0);
  ToolRun run = Timed(bravo_, {"check"});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(Contains(run.err, ": stopped after ")) << run.err;
  EXPECT_TRUE(Contains(run.err,
                       " of 40 messages: the server is too slow to give them all in the 6 "
                       "seconds keth-mail gives it; the next keth-mail check goes on"))
      << run.err;
  EXPECT_TRUE(Contains(run.out, "Received move 1 of ALPHA v BRAVO (Black's: ")) << run.out;
  const std::size_t moved = imap_->HandledCount();
  EXPECT_GE(moved, 1u) << "what was read is taken off the server";
  EXPECT_LT(moved, 40u);

  run = Timed(bravo_, {"check"});
  EXPECT_GT(imap_->HandledCount(), moved) << "the next check goes on";
  imap_->SetMode(FakeMode::kNormal);
  run = Timed(bravo_, {"check"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(imap_->InboxCount(), 0u);
  EXPECT_EQ(imap_->HandledCount(), 40u);
  EXPECT_TRUE(Contains(run.out, "ALPHA     1 Black's  your move")) << run.out;
}

struct Flood {
  const char* name;
  FakeMode mode;
  std::string said;
};

class HostileFlood : public HostileServer, public ::testing::WithParamInterface<Flood> {};

TEST_P(HostileFlood, EndsWithAReasonAndLeavesTheMessageThere) {
  imap_->AddMessage(FirstMove());
  imap_->SetMode(GetParam().mode);
  const ToolRun run = Timed(bravo_, {"check"});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_TRUE(Contains(run.err, "keth-mail: EMAIL: " + imap_->url())) << run.err;
  EXPECT_TRUE(Contains(run.err, GetParam().said)) << run.err;
  EXPECT_EQ(imap_->InboxCount(), 1u);
  imap_->SetMode(FakeMode::kNormal);
  EXPECT_TRUE(Contains(bravo_.Mail({"check"}).out, "Received move 1 of ALPHA v BRAVO"));
}

INSTANTIATE_TEST_SUITE_P(Answers, HostileFlood,
                         ::testing::Values(Flood{"ASearchWithoutEnd", FakeMode::kFloodSearch,
                                                 "cannot search the folder"},
                                           Flood{"ABodyWithoutEnd", FakeMode::kFloodBody,
                                                 "the message is too long to be a game message"}),
                         [](const auto& info) { return info.param.name; });

// Reading takes more than a second: the check says how far it has come.
TEST_F(HostileServer, ASlowCheckReportsItsProgress) {
  const std::string move = FirstMove();
  for (int i = 0; i < 30; ++i) imap_->AddMessage(move);
  imap_->SetFetchDelay(0.1);
  ASSERT_EQ(bravo_.Mail({"transport", "change", "EMAIL", "--timeout", "30"}).status, 0);
  const ToolRun run = bravo_.Mail({"check"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "Checking bravo@example.org (30 new messages)\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, " of 30 messages from bravo@example.org\n")) << run.out;
  EXPECT_EQ(imap_->HandledCount(), 30u);
}

// keth-mail killed outright at random points of send and check by e-mail: what a killed
// send may have handed over goes again and is dropped as a copy, what a killed check
// archived but did not take off the server is dropped when it is read again; in the end the
// move is archived once and the inbox is empty.
TEST_F(HostileServer, KilledAtRandomPointsNothingIsLostOrArchivedTwice) {
  const std::string fake = smtp_->url();
  ASSERT_EQ(alpha_.Mail({"transport", "change", "EMAIL", "--smtp", "smtps://127.0.0.1:1"}).status,
            0);
  ASSERT_EQ(alpha_.Mail({"new"}, "<Enter><Enter><Space>G3F4<Space>N").status, 4);
  ASSERT_EQ(alpha_.Mail({"transport", "change", "EMAIL", "--smtp", fake}).status, 0);
  std::mt19937 random(9);
  auto killedRun = [&](EmailStation& station, const std::string& command, unsigned longest) {
    e2e::RunOptions options;
    options.program = KETH_MAIL_TOOL;
    options.args = {"--drive", station.box().drive().string(), command};
    options.timeoutSeconds = 60;
    const pid_t pid = station.box().Launch(options);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % longest));
    ::kill(pid, SIGKILL);
    return station.box().Collect(pid, options).status == 128 + SIGKILL;
  };
  int killed = 0;
  // The delays reach about as far as a send takes (a TLS connection, a login, the message).
  for (int round = 0; round < 8; ++round) killed += killedRun(alpha_, "send", 40000);
  ToolRun run = alpha_.Mail({"send"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<std::string> taken = smtp_->Taken();
  ASSERT_GE(taken.size(), 1u);
  for (const std::string& copy : taken) EXPECT_EQ(copy, taken[0]);

  for (const std::string& copy : taken) imap_->AddMessage(copy);
  for (int i = 0; i < 1000; ++i) imap_->AddMessage(taken[0]);
  for (int round = 0; round < 8; ++round) killed += killedRun(bravo_, "check", 300000);
  run = bravo_.Mail({"check"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "ALPHA     1 Black's  your move")) << run.out;
  EXPECT_EQ(imap_->InboxCount(), 0u);
  const fs::path archive = bravo_.box().drive() / "KETH" / "MAIL" / "archive";
  std::size_t entries = 0;
  for (const auto& game : fs::directory_iterator(archive))
    entries += std::distance(fs::directory_iterator(game.path()), fs::directory_iterator());
  EXPECT_EQ(entries, 1u) << "the move is archived once";
  EXPECT_GT(killed, 3) << "too few runs were killed while they ran";
  std::printf("%d of 16 runs were killed while they ran\n", killed);
}

// Ten thousand waiting messages (anyone may mail the account): all are read, one is the
// move, the rest dropped as its copies, and all are taken off the server.
TEST_F(HostileServer, TenThousandWaitingMessagesAreAllCollected) {
  const std::string move = FirstMove();
  for (int i = 0; i < 10000; ++i) imap_->AddMessage(move, i % 3 == 0);
  ASSERT_EQ(bravo_.Mail({"transport", "change", "EMAIL", "--timeout", "60"}).status, 0);
  const ToolRun run = bravo_.Mail({"check"});
  EXPECT_EQ(run.status, 0) << run.err.substr(0, 2000);
  EXPECT_TRUE(Contains(run.out, "Checking bravo@example.org (10000 new messages)\n"));
  EXPECT_TRUE(Contains(run.out, "Received move 1 of ALPHA v BRAVO (Black's: "));
  EXPECT_TRUE(Contains(run.out, "ALPHA     1 Black's  your move"));
  EXPECT_TRUE(Contains(run.out,
                       "\nDropped 9989 more copies of messages that are in the archive "
                       "already.\n"));
  EXPECT_EQ(imap_->BodiesSent(), 10000u);
  EXPECT_EQ(imap_->InboxCount(), 0u);
  EXPECT_EQ(imap_->HandledCount(), 10000u);
}

}  // namespace
}  // namespace keth::test
