// The mail transport as keth-mail uses it, against real servers: settings checks, a
// message from one station to another byte for byte, the handled folder, other mail left
// alone, and failures that lose nothing.
#include "transport/mail_transport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "keth-mail/mail_servers.h"

namespace keth::mail {
namespace {

using test::MailServers;

const std::string kAlpha = "alpha@example.org";
const std::string kBravo = "bravo@example.org";

// A message as keth-mail writes one: headers, a readable part, and a block of game text
// whose every character must arrive as it left, including blanks at line ends and lines
// that SMTP would treat as its own (a lone dot, a leading "From ").
const std::string kBody =
    "Your move in the game G1.\n"
    "\n"
    "-----BEGIN KETH GAME-----\n"
    "ELEANOR   \n"
    ".\n"
    "From the start: C3D4 F6E5  \n"
    "\t tabbed\n"
    "-----END KETH GAME-----\n";

std::string Message(const std::string& game) {
  return "From: alpha@example.org\nTo: bravo@example.org\nDate: Mon, 1 Jan 2024 10:00:00 +0000\n"
         "Subject: Draughts: your move\nMessage-ID: <" +
         game + "@example.org>\nX-Keth-Game: " + game +
         "\nMIME-Version: 1.0\nContent-Type: text/plain; charset=us-ascii\n\n" + kBody;
}

class MailTransports : public ::testing::Test {
 protected:
  void SetUp() override { KETH_START_MAIL_SERVERS(servers_, test::MailServerOptions{}); }

  std::map<std::string, std::string> Values(const std::string& user) const {
    return {{"smtp", "smtps://127.0.0.1:" + std::to_string(servers_->smtpsPort())},
            {"imap", "imaps://127.0.0.1:" + std::to_string(servers_->imapsPort())},
            {"account", user},
            {"address", user},
            {"ca-file", servers_->caFile()},
            {"timeout", "10"}};
  }
  MailTransport Station(const std::string& user) const {
    return MailTransport(ReadMailSettings({"email", "mail", Values(user)}),
                         [user] { return MailServers::Password(user); });
  }
  // Collects at bravo until `count` game messages have been delivered.
  std::vector<Arrival> CollectAtBravo(MailTransport& bravo, size_t count,
                                      std::vector<std::string>* progress = nullptr) {
    std::vector<Arrival> arrivals;
    for (int i = 0; i < 200 && arrivals.size() < count; ++i) {
      if (i) usleep(25000);
      if (progress) progress->clear();
      arrivals = bravo.Collect([&](const std::string& line) {
        if (progress) progress->push_back(line);
      });
    }
    return arrivals;
  }

  std::unique_ptr<MailServers> servers_;
};

TEST_F(MailTransports, GameTextArrivesByteForByteWithNewlines) {
  MailTransport alpha = Station(kAlpha), bravo = Station(kBravo);
  alpha.Send(kBravo, Message("G1"));
  std::vector<std::string> progress;
  std::vector<Arrival> arrivals = CollectAtBravo(bravo, 1, &progress);
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(progress, std::vector<std::string>{"Checking bravo@example.org (1 new message)"});
  const std::string& text = arrivals[0].text;
  EXPECT_EQ(text.find('\r'), std::string::npos);
  ASSERT_GE(text.size(), kBody.size());
  EXPECT_EQ(text.substr(text.size() - kBody.size()), kBody);
  EXPECT_NE(text.find("\nX-Keth-Game: G1\n"), std::string::npos) << text;
}

// Once in the archive a message is moved into the handled folder, made on first need; a
// second removal is harmless and a later check finds nothing new.
TEST_F(MailTransports, RemovedMessagesGoToTheHandledFolder) {
  MailTransport alpha = Station(kAlpha), bravo = Station(kBravo);
  alpha.Send(kBravo, Message("G1"));
  alpha.Send(kBravo, Message("G2"));
  std::vector<Arrival> arrivals = CollectAtBravo(bravo, 2);
  ASSERT_EQ(arrivals.size(), 2u);
  bravo.Remove(arrivals[0]);
  bravo.Remove(arrivals[0]);
  MailTransport later = Station(kBravo);
  later.Remove(arrivals[1]);
  std::vector<std::string> progress;
  EXPECT_TRUE(later.Collect([&](const std::string& line) { progress.push_back(line); }).empty());
  EXPECT_EQ(progress, std::vector<std::string>{"Checking bravo@example.org (0 new messages)"});
  EXPECT_EQ(servers_->Messages(kBravo, kDefaultHandledFolder).size(), 2u);
  EXPECT_TRUE(servers_->Messages(kBravo, "INBOX").empty());
}

// Other mail, a game message too large to be one, and the flags of all are as they were.
TEST_F(MailTransports, OtherMailIsLeftAlone) {
  servers_->Plant(kBravo, 120);
  servers_->PlantText(
      kBravo,
      "X-Keth-Game: HUGE\r\nSubject: big\r\n\r\n" + std::string(kLargestGameMessage, 'x') + "\r\n",
      "");
  Station(kAlpha).Send(kBravo, Message("G1"));
  MailTransport bravo = Station(kBravo);
  std::vector<Arrival> arrivals = CollectAtBravo(bravo, 1);
  auto before = servers_->Messages(kBravo, "INBOX");
  ASSERT_EQ(arrivals.size(), 1u);
  bravo.Remove(arrivals[0]);
  auto after = servers_->Messages(kBravo, "INBOX");
  ASSERT_EQ(after.size(), 121u);
  std::map<std::string, std::string> flagsBefore;
  for (const auto& message : before)
    flagsBefore[message.messageId + message.subject] = message.flags;
  for (const auto& message : after) {
    EXPECT_EQ(message.flags, flagsBefore.at(message.messageId + message.subject))
        << message.subject;
  }
  EXPECT_EQ(servers_->ImapSentTo(kBravo).find("planted body"), std::string::npos);
  EXPECT_EQ(servers_->ImapSentTo(kBravo).find("xxxxxxxxxx"), std::string::npos);
}

// Many game messages waiting (anyone may mail the account): every one is read and moved,
// a batch at a time, and no answer the client asks for grows with their number.
TEST_F(MailTransports, ManyWaitingGameMessagesAreAllCollected) {
  const int count = 1500;
  for (int i = 0; i < count; ++i) {
    const std::string id = std::to_string(i);
    servers_->PlantText(kBravo,
                        "From: someone@example.net\r\nMessage-ID: <many-" + id +
                            "@example.net>\r\nX-Keth-Game: G" + id + "\r\nSubject: move " + id +
                            "\r\n\r\n" + std::string(2000, 'x') + "\r\n",
                        i % 2 == 0 ? "S" : "");
  }
  std::set<std::string> seen;
  MailTransport bravo = Station(kBravo);
  // The server indexes planted mail as it goes: a later check finds what an early one
  // could not see yet.
  for (int attempt = 0; attempt < 50 && seen.size() < static_cast<std::size_t>(count); ++attempt) {
    bravo.Collect(nullptr, [&](const Arrival& arrival) {
      EXPECT_TRUE(seen.insert(arrival.text.substr(0, arrival.text.find("X-Keth-Game"))).second);
      bravo.Remove(arrival);
    });
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(servers_->Messages(kBravo, kDefaultHandledFolder).size(),
            static_cast<std::size_t>(count));
  EXPECT_TRUE(servers_->Messages(kBravo, "INBOX").empty());
}

// The server dies while the station checks: the check fails with the server's name and
// the message waits in the folder for the next check.
TEST_F(MailTransports, ServerDyingDuringCheckLosesNothing) {
  Station(kAlpha).Send(kBravo, Message("G1"));
  MailTransport bravo = Station(kBravo);
  ASSERT_EQ(CollectAtBravo(bravo, 1).size(), 1u);
  MailTransport checking = Station(kBravo);
  try {
    checking.Collect([&](const std::string&) { servers_->KillImap(); });
    FAIL() << "collected from a dead server";
  } catch (const TransportError& error) {
    EXPECT_EQ(std::string(error.what()).find("imaps://127.0.0.1:"), 0u) << error.what();
  }
  auto maildir = std::filesystem::path(servers_->folder()) / "mail" / kBravo / "Maildir";
  size_t stored = 0;
  for (const char* sub : {"new", "cur"}) {
    for (const auto& entry : std::filesystem::directory_iterator(maildir / sub)) {
      stored += entry.is_regular_file();
    }
  }
  EXPECT_EQ(stored, 1u);
}

TEST_F(MailTransports, PasswordComesFromAPrivateFileOnly) {
  std::string path = servers_->folder() + "/bravo.password";
  std::ofstream(path) << MailServers::Password(kBravo) << "\n";
  auto values = Values(kBravo);
  values["password-file"] = path;
  chmod(path.c_str(), 0644);
  MailTransport open(ReadMailSettings({"email", "mail", values}));
  EXPECT_THROW(open.Collect(nullptr), TransportError);
  chmod(path.c_str(), 0600);
  MailTransport closed(ReadMailSettings({"email", "mail", values}));
  EXPECT_TRUE(closed.Collect(nullptr).empty());
}

TEST(MailTransportSend, MessagesEmailWouldChangeAreRefused) {
  MailTransport nowhere(ReadMailSettings({"email",
                                          "mail",
                                          {{"smtp", "smtps://127.0.0.1:1"},
                                           {"imap", "imaps://127.0.0.1:1"},
                                           {"account", kAlpha},
                                           {"address", kAlpha}}}),
                        [] { return std::string("unused"); });
  for (const std::string& message :
       {std::string("Subject: x\n\ncaf\xc3\xa9\n"), std::string("Subject: x\n\ncarriage\rreturn\n"),
        "Subject: x\n\n" + std::string(999, 'x') + "\n"}) {
    EXPECT_THROW(nowhere.Send(kBravo, message), TransportError);
  }
  EXPECT_THROW(nowhere.Send("not an address", "Subject: x\n\nx\n"), TransportError);
}

TEST(MailSettingsReading, ProblemsAreNamed) {
  std::map<std::string, std::string> good = {{"smtp", "smtps://mail.example.org:465"},
                                             {"imap", "imaps://mail.example.org:993"},
                                             {"account", "me@example.org"},
                                             {"address", "me@example.org"}};
  EXPECT_TRUE(MailSettingsProblems(good).empty());
  struct Case {
    const char* key;
    const char* value;  // nullptr: the key is left out
    const char* problem;
  } cases[] = {
      {"smtp", nullptr, "the outgoing server (smtp) is not set"},
      {"imap", "smtps://mail.example.org", "must start with imap:// or imaps://"},
      {"account", nullptr, "the account (login name) is not set"},
      {"address", "me at example.org", "is not an e-mail address like name@example.org"},
      {"read-folder", "Games*", "printable ASCII characters other than * % &"},
      {"handled-folder", "INBOX", "the handled folder must not be the folder read"},
      {"timeout", "600", "from 1 to 60"},
      {"password", "secret", "a mail transport has no setting \"password\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    auto values = good;
    if (c.value) {
      values[c.key] = c.value;
    } else {
      values.erase(c.key);
    }
    auto problems = MailSettingsProblems(values);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
  }
  auto both = good;
  both["password-file"] = "/x", both["password-command"] = "pass show mail";
  EXPECT_EQ(MailSettingsProblems(both).size(), 1u);
  EXPECT_THROW(ReadMailSettings({"email", "mail", {}}), TransportError);
}

}  // namespace
}  // namespace keth::mail
