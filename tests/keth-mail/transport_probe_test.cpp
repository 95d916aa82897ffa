// keth-mail transport test against a shared folder and against the real Dovecot and
// Postfix of the e-mail tests: what works is reported, and each way of failing (the
// folder, the certificate, the password, the read folder, the port) is said with its fix.
#include "transport/transport_probe.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/keth_mail_support.h"
#include "keth-mail/email_station.h"
#include "keth-mail/mail_servers.h"

namespace keth::test {
namespace {

// Runs the transport test command for a folder transport and for an e-mail transport, and checks
// its exit status and report. Folder tests share one directory between two players, while e-mail
// tests start servers and set up two stations on them. The fault suite changes one transport
// setting or the password file, runs the probe again and looks for the failed step and its advice.
// Successful probes are also checked for side effects: waiting messages must still be there
// afterwards.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// shared_ must stay declared before the players: members are built in the order of declaration,
// and both players are constructed from it.
class FolderProbe : public ::testing::Test {
 protected:
  FolderProbe() : alpha_("ALPHA", shared_, {"BRAVO"}), bravo_("BRAVO", shared_, {"ALPHA"}) {}
  e2e::SharedFolder shared_;
  e2e::MailPlayer alpha_;
  e2e::MailPlayer bravo_;
};

TEST_F(FolderProbe, ReportsTheFolderReadAndWrittenAndWhatWaits) {
  // ALPHA's move puts the one message into the folder that BRAVO's probe then counts as waiting.
  ASSERT_EQ(alpha_.Mail({"new"}, "<Enter><Enter><Space>G3F4<Space>N").status, 0);
  const e2e::RunResult run = bravo_.Mail({"transport", "test", "SHARED"});
  EXPECT_EQ(run.status, 0) << e2e::Printed(run);
  const std::string folder = shared_.path().string();
  EXPECT_EQ(run.out,
            "Testing the transport SHARED (folder); nothing is sent, taken or marked.\n"
            "  ok      settings: complete\n"
            "  ok      shared folder " +
                folder +
                ": can be read; 1 message waits for bravo\n"
                "  ok      shared folder " +
                folder +
                ": can be written (a scratch file was made and removed)\n"
                "The transport SHARED works.\n");
  // One file means that the probe neither took the move nor left its scratch file behind.
  EXPECT_EQ(shared_.Files().size(), 1u);  // the move still waits, nothing else is left
}

TEST_F(FolderProbe, SaysWhenTheFolderIsGone) {
  std::filesystem::rename(shared_.path(), shared_.path().string() + "-away");
  const e2e::RunResult run = bravo_.Mail({"transport", "test", "SHARED"});
  // The folder is put back before the checks, so it is in place again for the fixture's cleanup
  // whatever they find.
  std::filesystem::rename(shared_.path().string() + "-away", shared_.path());
  EXPECT_EQ(run.status, 1) << e2e::Printed(run);
  EXPECT_TRUE(Contains(run.out, "  FAILED  settings: the shared folder ")) << run.out;
  EXPECT_TRUE(Contains(run.out,
                       "          to fix: mend them with keth-mail transport change "
                       "SHARED"))
      << run.out;
  EXPECT_TRUE(Contains(run.err, "the transport SHARED does not work yet: 1 step failed"))
      << run.err;
}

// A folder that can be read but not written (a read-only file system: even root cannot).
TEST_F(FolderProbe, SaysWhenTheFolderCannotBeWritten) {
  // The empty read-only file system covers the folder only until the unmount below. Mounting needs
  // privileges, so without them the test is skipped rather than failed.
  if (::mount("tmpfs", shared_.path().c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
    GTEST_SKIP() << "no read-only file system can be mounted here";
  const e2e::RunResult run = bravo_.Mail({"transport", "test", "SHARED"});
  ::umount(shared_.path().c_str());
  EXPECT_EQ(run.status, 1) << e2e::Printed(run);
  EXPECT_TRUE(Contains(run.out, ": cannot be written: ")) << run.out;
  EXPECT_TRUE(Contains(run.out, "to fix: give yourself write access (chmod u+w ")) << run.out;
}

// Starts the servers for each test and then sets up ALPHA's station against them. servers_ is
// declared first and therefore destroyed last, after both stations.
class MailProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    KETH_START_MAIL_SERVERS(servers_, MailServerOptions{});
    alpha_.SetUp(*servers_, bravo_);
  }
  ToolRun Test() { return alpha_.Mail({"transport", "test", "EMAIL"}); }
  ToolRun Change(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"transport", "change", "EMAIL"};
    args.insert(args.end(), options.begin(), options.end());
    return alpha_.Mail(args);
  }

  std::unique_ptr<MailServers> servers_;
  EmailStation alpha_{"ALPHA", "alpha@example.org"};
  EmailStation bravo_{"BRAVO", "bravo@example.org"};
};

TEST_F(MailProbe, ReportsEveryServerAndFolderThatWorks) {
  // The three planted mails are no game messages: the report must say that 0 wait, while the inbox
  // still holds 3 at the end.
  servers_->Plant(alpha_.address(), 3);
  const ToolRun run = Test();
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const std::string imap = "imap://127.0.0.1:" + std::to_string(servers_->imapPort());
  const std::string smtps = "smtps://127.0.0.1:" + std::to_string(servers_->smtpsPort());
  // Each line is searched for on its own, so neither the order of the steps nor additional output
  // is tested here.
  for (const std::string& line :
       {"  ok      password: from the file " + alpha_.box().Path("password.txt").string() + "\n",
        "  ok      incoming server " + imap + ": logged in as alpha@example.org over TLS\n",
        std::string("  ok      read folder INBOX: opened; 0 game messages wait\n"),
        std::string("  ok      handled folder Keth: not there yet: keth-mail makes it when it "
                    "has taken the first game message\n"),
        "  ok      outgoing server " + smtps + ": logged in as alpha@example.org over TLS\n",
        std::string("The transport EMAIL works.\n")})
    EXPECT_TRUE(Contains(run.out, line)) << line << run.out;
  // Nothing was sent, read, moved or marked: the planted mail is as it was.
  EXPECT_EQ(servers_->Messages(alpha_.address(), "INBOX").size(), 3u);
  // Looks through what the IMAP server sent to ALPHA; the body text missing there shows that the
  // probe did not fetch the mails' contents.
  EXPECT_EQ(servers_->ImapSentTo(alpha_.address()).find("planted body"), std::string::npos);
  EXPECT_TRUE(servers_->Messages(bravo_.address(), "INBOX").empty());
}

struct MailFault {
  const char* name;
  std::vector<std::string> change;  // of the transport; "PLAIN" stands for the plain port
  bool wrongPassword;
  std::vector<std::string> found;  // lines that must be there
};

class MailProbeFault : public MailProbe, public ::testing::WithParamInterface<MailFault> {};

TEST_P(MailProbeFault, SaysWhatFailedAndWhatToFix) {
  std::vector<std::string> change = GetParam().change;
  for (std::string& option : change) {
    // The plain port is known only once the servers run, so the parameter carries a placeholder.
    if (option == "PLAIN") option = "smtp://127.0.0.1:" + std::to_string(servers_->plainSmtpPort());
  }
  // The change itself must be accepted, so that the fault shows up in the probe and not in the
  // setup. An empty list, as in the Password case, skips the command.
  if (!change.empty()) {
    ASSERT_EQ(Change(change).status, 0);
  }
  // Only the file's contents are replaced; the transport still points to it, so the probe logs in
  // with the wrong password.
  if (GetParam().wrongPassword)
    e2e::Sandbox::WriteBytes(alpha_.box().Path("password.txt"), "not the password\n");
  const ToolRun run = Test();
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  for (const std::string& part : GetParam().found) {
    EXPECT_TRUE(Contains(run.out, part)) << part << "\n" << run.out;
  }
  EXPECT_TRUE(Contains(run.err, "the transport EMAIL does not work yet: ")) << run.err;
  const std::string password = MailServers::Password(alpha_.address());
  // Both streams are joined, so the account's real password may turn up neither in the report nor
  // in the error text.
  EXPECT_FALSE(Contains(run.out + run.err, password));
}

// ReadFolder and NoStartTls also expect an "ok" line for the other server, so one failing side
// must not stop the test of the other. A wrong password fails on both. PasswordCommandFails
// removes the password file first and uses the command "false", which exits with a failure and
// prints nothing.
INSTANTIATE_TEST_SUITE_P(
    Faults, MailProbeFault,
    ::testing::Values(
        MailFault{"Certificate",
                  {"--unset", "ca-file"},
                  false,
                  {"FAILED  incoming server ", "the server's certificate does not verify",
                   "to fix: the server is not the one named, or its certificate comes from an "
                   "authority of its own: name that authority's certificate with keth-mail "
                   "transport change EMAIL --ca-file FILE"}},
        MailFault{"Password",
                  {},
                  true,
                  {"FAILED  incoming server ", "refused the login of alpha@example.org",
                   "FAILED  outgoing server ", "most providers want an app password"}},
        MailFault{"ReadFolder",
                  {"--read-folder", "Nowhere"},
                  false,
                  {"FAILED  read folder Nowhere: the server has no such folder",
                   "--read-folder FOLDER (usually INBOX)", "ok      outgoing server "}},
        MailFault{"NoStartTls",
                  {"--smtp", "PLAIN"},
                  false,
                  {"ok      incoming server ", "FAILED  outgoing server ", "offers no STARTTLS",
                   "to fix: use the port of TLS from the start"}},
        MailFault{"NothingListens",
                  {"--smtp", "smtps://127.0.0.1:1"},
                  false,
                  {"FAILED  outgoing server smtps://127.0.0.1:1: ", "cannot be reached",
                   "to fix: check the port"}},
        MailFault{"PasswordCommandFails",
                  {"--unset", "password-file", "--password-command", "false"},
                  false,
                  {"FAILED  password: ", "to fix: give the password a private file"}}),
    [](const auto& info) { return info.param.name; });

// Text that matches no known failure gets the general advice. The second text is recognized
// although "x: " stands before the known words, and the transport's name, MAIL2, appears in the
// suggested command.
TEST(ServerFix, FallsBackOnTheServersWords) {
  EXPECT_EQ(mail::ServerFix("something else went wrong", "EMAIL"),
            "see what the server said, above");
  EXPECT_EQ(mail::ServerFix("x: unknown server: its name is not found", "MAIL2"),
            "check the server's name (keth-mail transport change MAIL2 --smtp URL or --imap URL)");
}

}  // namespace
}  // namespace keth::test
