// The e-mail client against real servers: submission over both kinds of TLS, the header
// search and the fetch of game messages only, moving, and each way a server can fail.
#include "transport/mail_client.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <thread>

#include "keth-mail/mail_servers.h"
#include "transport/transport.h"

namespace keth::mail {
namespace {

using test::MailServers;

const std::string kAlpha = "alpha@example.org";
const std::string kBravo = "bravo@example.org";

std::string GameMessage(const std::string& game, const std::string& body) {
  return "From: alpha@example.org\nTo: bravo@example.org\nSubject: Move in " + game +
         "\nMessage-ID: <" + game + "@example.org>\nX-Keth-Game: " + game + "\n\n" + body;
}

class MailClient : public ::testing::Test {
 protected:
  void SetUp() override { KETH_START_MAIL_SERVERS(servers_, test::MailServerOptions{}); }

  ServerAccount Account(const std::string& url, const std::string& user, long timeout = 10) const {
    return {url, user, servers_->caFile(), timeout};
  }
  static std::string Url(const char* scheme, int port) {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port);
  }
  static PasswordFunction PasswordOf(const std::string& user) {
    return [user] { return MailServers::Password(user); };
  }
  ImapClient Imap(const std::string& user) const {
    return ImapClient(Account(Url("imaps", servers_->imapsPort()), user), PasswordOf(user));
  }
  void Send(const std::string& message) const {
    SmtpClient smtp(Account(Url("smtps", servers_->smtpsPort()), kAlpha), PasswordOf(kAlpha));
    smtp.Submit(kAlpha, kBravo, message);
  }
  // Waits for the SMTP server to have delivered `count` messages into the INBOX.
  std::vector<test::StoredMessage> Delivered(size_t count) const {
    std::vector<test::StoredMessage> messages;
    for (int i = 0; i < 200 && messages.size() < count; ++i) {
      if (i) usleep(25000);
      messages = servers_->Messages(kBravo, "INBOX");
    }
    return messages;
  }

  std::unique_ptr<MailServers> servers_;
};

// Both submission ports take the message, and it arrives as it was sent: the lines that
// SMTP itself would read as its end (a lone dot) or shorten (a leading dot) included.
TEST_F(MailClient, SubmissionDeliversTheMessageUnchangedOverEitherTls) {
  const std::string body = "first line\n.\n..two dots\n.one dot\nlast line\n";
  struct Case {
    const char* scheme;
    int port;
  } cases[] = {{"smtps", servers_->smtpsPort()}, {"smtp", servers_->submissionPort()}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].scheme);
    SmtpClient smtp(Account(Url(cases[i].scheme, cases[i].port), kAlpha), PasswordOf(kAlpha));
    smtp.Submit(kAlpha, kBravo, GameMessage("G" + std::to_string(i), body));
    auto messages = Delivered(i + 1);
    ASSERT_EQ(messages.size(), i + 1);
    std::string stored = servers_->Text(kBravo, "INBOX", messages[i].uid);  // Dovecot keeps "\n"
    EXPECT_NE(stored.find("\n\nfirst line\n.\n..two dots\n.one dot\nlast line\n"),
              std::string::npos)
        << stored;
  }
}

// Hundreds of other messages stay as they were: their flags unchanged and not one of
// their bodies sent to the client; only the game messages are read.
TEST_F(MailClient, OnlyGameMessagesAreFoundAndRead) {
  servers_->Plant(kBravo, 300);
  Send(GameMessage("G1", "move one\n"));
  servers_->PlantText(kBravo, "X-Keth-Game: G2\r\nSubject: seen before\r\n\r\nmove two\r\n", "S");
  ASSERT_EQ(Delivered(302).size(), 302u);
  auto before = servers_->Messages(kBravo, "INBOX");

  std::vector<std::string> texts;
  {
    ImapClient imap = Imap(kBravo);
    std::vector<unsigned> uids = imap.SearchHeader("INBOX", kGameHeader);
    ASSERT_EQ(uids.size(), 2u);
    for (const MessageSummary& summary : imap.Summaries("INBOX", uids)) {
      texts.push_back(imap.Fetch("INBOX", summary.uid, summary.seen, 1 << 20));
    }
  }  // logs out: the server logs what it sent
  ASSERT_EQ(texts.size(), 2u);
  std::string both = texts[0] + texts[1];
  EXPECT_NE(both.find("\r\n\r\nmove one\r\n"), std::string::npos) << both;
  EXPECT_NE(both.find("\r\n\r\nmove two\r\n"), std::string::npos) << both;

  auto after = servers_->Messages(kBravo, "INBOX");
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].flags, before[i].flags) << after[i].messageId;
  }
  EXPECT_EQ(servers_->ImapSentTo(kBravo).find("planted body"), std::string::npos);
  std::string log;
  for (int i = 0; i < 100 && log.find("Logged out") == std::string::npos; ++i) {
    if (i) usleep(20000);
    log = servers_->ImapLog();
  }
  EXPECT_NE(log.find("body_count=2 "), std::string::npos) << log.substr(log.size() - 600);
}

TEST_F(MailClient, TooLongMessageIsRefused) {
  Send(GameMessage("G1", std::string(5000, 'x') + "\n"));
  ASSERT_EQ(Delivered(1).size(), 1u);
  ImapClient imap = Imap(kBravo);
  unsigned uid = imap.SearchHeader("INBOX", kGameHeader).at(0);
  try {
    imap.Fetch("INBOX", uid, false, 1000);
    FAIL() << "a message over the limit was taken";
  } catch (const TransportError& error) {
    EXPECT_NE(std::string(error.what()).find("too long"), std::string::npos) << error.what();
  }
}

// The handled folder is made when missing; a message moved there is gone from the
// INBOX; moving it again, or by a UIDVALIDITY that is no more, changes nothing.
TEST_F(MailClient, MoveIntoHandledFolderOnceOnly) {
  Send(GameMessage("G1", "move\n"));
  Send(GameMessage("G2", "move\n"));
  ASSERT_EQ(Delivered(2).size(), 2u);
  ImapClient imap = Imap(kBravo);
  EXPECT_FALSE(imap.HasFolder("Keth games"));
  imap.CreateFolder("Keth games");
  EXPECT_TRUE(imap.HasFolder("Keth games"));
  std::string validity = imap.UidValidity("INBOX");
  std::map<std::string, unsigned> uids;  // SMTP may deliver the two in either order
  for (const auto& message : servers_->Messages(kBravo, "INBOX"))
    uids[message.messageId] = message.uid;
  imap.Move("INBOX", validity, uids["<G1@example.org>"], "Keth games");
  imap.Move("INBOX", validity, uids["<G1@example.org>"], "Keth games");
  imap.Move("INBOX", std::to_string(std::stoul(validity) + 1), uids["<G2@example.org>"],
            "Keth games");
  auto inbox = servers_->Messages(kBravo, "INBOX");
  auto handled = servers_->Messages(kBravo, "Keth games");
  ASSERT_EQ(inbox.size(), 1u);
  EXPECT_EQ(inbox[0].messageId, "<G2@example.org>");
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_EQ(handled[0].messageId, "<G1@example.org>");
}

// Each failure names the server and what went wrong, and never shows the password.
TEST_F(MailClient, FailuresSayWhatWentWrong) {
  const std::string wrong = "not-the-password-0123";
  struct Case {
    const char* name;
    std::string url;
    std::string caFile;
    std::string password;
    const char* expected;
  } cases[] = {
      {"wrong password", Url("smtps", servers_->smtpsPort()), servers_->caFile(), wrong,
       "refused the login of alpha@example.org"},
      {"unknown server", "smtps://no-such-host.invalid:465", "", MailServers::Password(kAlpha),
       "unknown server"},
      {"certificate not in system store", Url("smtps", servers_->smtpsPort()), "",
       MailServers::Password(kAlpha), "certificate does not verify"},
      {"certificate of another authority", Url("smtp", servers_->submissionPort()),
       servers_->otherCaFile(), MailServers::Password(kAlpha), "certificate does not verify"},
      {"no STARTTLS", Url("smtp", servers_->plainSmtpPort()), servers_->caFile(),
       MailServers::Password(kAlpha), "offers no STARTTLS"},
      {"nothing listens", "smtps://127.0.0.1:1", servers_->caFile(), MailServers::Password(kAlpha),
       "cannot be reached"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string password = c.password;
    SmtpClient smtp({c.url, kAlpha, c.caFile, 10}, [password] { return password; });
    try {
      smtp.Submit(kAlpha, kBravo, GameMessage("G1", "move\n"));
      ADD_FAILURE() << "sent";
    } catch (const TransportError& error) {
      std::string text = error.what();
      EXPECT_NE(text.find(c.expected), std::string::npos) << text;
      EXPECT_EQ(text.find(c.url), 0u) << text;
      EXPECT_EQ(text.find(c.password), std::string::npos) << text;
    }
  }
  EXPECT_TRUE(servers_->Messages(kBravo, "INBOX").empty());
}

TEST_F(MailClient, WrongImapPasswordIsRefused) {
  ImapClient imap(Account(Url("imap", servers_->imapPort()), kBravo), [] { return "wrong-pw-42"; });
  try {
    imap.SearchHeader("INBOX", kGameHeader);
    FAIL() << "logged in";
  } catch (const TransportError& error) {
    std::string text = error.what();
    EXPECT_NE(text.find("refused the login of bravo@example.org"), std::string::npos) << text;
    EXPECT_NE(text.find("AUTHENTICATIONFAILED"), std::string::npos) << text;
    EXPECT_EQ(text.find("wrong-pw-42"), std::string::npos) << text;
  }
}

TEST_F(MailClient, StartTlsImapReadsTheFolder) {
  Send(GameMessage("G1", "move\n"));
  ASSERT_EQ(Delivered(1).size(), 1u);
  ImapClient imap(Account(Url("imap", servers_->imapPort()), kBravo), PasswordOf(kBravo));
  EXPECT_EQ(imap.SearchHeader("INBOX", kGameHeader).size(), 1u);
}

TEST_F(MailClient, FolderThatIsNotThereIsNamed) {
  ImapClient imap = Imap(kBravo);
  try {
    imap.SearchHeader("Nowhere", kGameHeader);
    FAIL() << "searched";
  } catch (const TransportError& error) {
    std::string text = error.what();
    EXPECT_NE(text.find("cannot search the folder Nowhere: the server cannot open that folder"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("NO Mailbox doesn't exist"), std::string::npos) << text;
  }
}

// A server that stops answering is given up after the time-out, with a message.
TEST_F(MailClient, SilentServerTimesOut) {
  ImapClient imap(Account(Url("imaps", servers_->imapsPort()), kBravo, 2), PasswordOf(kBravo));
  imap.SearchHeader("INBOX", kGameHeader);
  servers_->FreezeImap();
  try {
    imap.SearchHeader("INBOX", kGameHeader);
    ADD_FAILURE() << "answered";
  } catch (const TransportError& error) {
    EXPECT_NE(std::string(error.what()).find("did not answer within 2 seconds"), std::string::npos)
        << error.what();
  }
  servers_->ThawImap();
}

// A server that dies while the client waits for a message: the client says so, and the
// message is still in the store.
TEST_F(MailClient, ServerKilledDuringFetch) {
  Send(GameMessage("G1", "move\n"));
  ASSERT_EQ(Delivered(1).size(), 1u);
  ImapClient imap = Imap(kBravo);
  std::vector<MessageSummary> found =
      imap.Summaries("INBOX", imap.SearchHeader("INBOX", kGameHeader));
  ASSERT_EQ(found.size(), 1u);
  servers_->FreezeImap();
  std::string error;
  std::thread fetch([&] {
    try {
      imap.Fetch("INBOX", found[0].uid, found[0].seen, 1 << 20);
    } catch (const TransportError& e) {
      error = e.what();
    }
  });
  usleep(300000);
  servers_->KillImap();
  fetch.join();
  EXPECT_NE(error.find("connection broke off"), std::string::npos) << error;
  size_t stored = 0;
  for (const char* sub : {"new", "cur"}) {
    auto dir = std::filesystem::path(servers_->folder()) / "mail" / kBravo / "Maildir" / sub;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      stored += entry.is_regular_file();
  }
  EXPECT_EQ(stored, 1u);
}

TEST(MailClientPlain, ImapWithoutStartTlsIsRefused) {
  std::unique_ptr<MailServers> servers;
  KETH_START_MAIL_SERVERS(servers, (test::MailServerOptions{false, false}));
  std::string url = "imap://127.0.0.1:" + std::to_string(servers->imapPort());
  ImapClient imap({url, kBravo, servers->caFile(), 10},
                  [] { return MailServers::Password(kBravo); });
  try {
    imap.SearchHeader("INBOX", kGameHeader);
    FAIL() << "logged in without TLS";
  } catch (const TransportError& error) {
    EXPECT_NE(std::string(error.what()).find("offers no STARTTLS"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(servers->ImapLog().find("Login: user=<bravo"), std::string::npos);
}

TEST(ServerUrl, OnlyPlainServerAddressesOfTheRightKind) {
  struct Case {
    const char* url;
    const char* service;
    const char* problem;  // "" when fine
  } cases[] = {
      {"smtps://mail.example.org:465", "smtp", ""},
      {"smtp://mail.example.org:587", "smtp", ""},
      {"imaps://mail.example.org", "imap", ""},
      {"imap://mail.example.org:143/", "imap", ""},
      {"imaps://mail.example.org:993", "smtp", "must start with smtp:// or smtps://"},
      {"https://mail.example.org", "imap", "must start with imap:// or imaps://"},
      {"smtps://me:secret@mail.example.org:465", "smtp", "must not hold an account or password"},
      {"imaps://mail.example.org/INBOX", "imap", "must name only the server and port"},
      {"mail.example.org", "imap", "is not a server address"},
      {"", "smtp", "is not a server address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    std::string problem = ServerUrlProblem(c.url, c.service);
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
  }
}

TEST(FolderName, PrintableAsciiWithoutWildcards) {
  EXPECT_EQ(FolderNameProblem("INBOX"), "");
  EXPECT_EQ(FolderNameProblem("Games/Keth \"draughts\""), "");
  for (const char* bad : {"", "A*", "100%", "Tom & Jerry", "tab\there", "caf\xc3\xa9"}) {
    EXPECT_NE(FolderNameProblem(bad), "") << bad;
  }
}

}  // namespace
}  // namespace keth::mail
