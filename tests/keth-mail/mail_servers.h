// Real mail servers for one test: Dovecot (IMAP, IMAPS, LMTP) and Postfix (submission on
// implicit TLS and STARTTLS) on free loopback ports, with their own certificates and store.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace keth::test {

// A message as the IMAP store holds it.
struct StoredMessage {
  unsigned uid = 0;
  std::string flags;  // as IMAP names them, blank separated: "\Seen \Flagged"
  std::string messageId;
  std::string subject;
};

struct MailServerOptions {
  bool imapTls = true;  // false: a Dovecot that offers neither STARTTLS nor IMAPS
  bool smtp = true;     // start Postfix too
};

// Why servers did not start: they cannot run on this machine (not installed, not root),
// or they are there and failed (a fault to report, not to skip).
enum class StartFailure { kUnavailable, kFailed };

class MailServers {
 public:
  // Starts the servers in a fresh temporary folder, with three accounts
  // alpha@example.org, bravo@example.org and charlie@example.org whose passwords are
  // Password(address). Returns nullptr and says why when they did not start.
  static std::unique_ptr<MailServers> Start(const MailServerOptions& options, std::string& whyNot,
                                            StartFailure& failure);
  ~MailServers();
  MailServers(const MailServers&) = delete;
  MailServers& operator=(const MailServers&) = delete;

  static std::string Password(const std::string& address) { return address + "-app-password"; }

  int imapPort() const { return imapPort_; }              // STARTTLS (or plain text without TLS)
  int imapsPort() const { return imapsPort_; }            // implicit TLS
  int smtpsPort() const { return smtpsPort_; }            // submission, implicit TLS
  int submissionPort() const { return submissionPort_; }  // submission, STARTTLS
  int plainSmtpPort() const { return plainSmtpPort_; }    // SMTP that offers no STARTTLS
  const std::string& caFile() const { return caFile_; }   // the CA that signed the servers
  const std::string& otherCaFile() const { return otherCaFile_; }  // a CA that did not
  const std::string& folder() const { return dir_; }               // the temporary folder

  // The messages of `mailbox` of `user`, by UID; empty when the mailbox does not exist.
  std::vector<StoredMessage> Messages(const std::string& user, const std::string& mailbox) const;
  // The whole text of one stored message, lines ended as stored ("\r\n" from SMTP).
  std::string Text(const std::string& user, const std::string& mailbox, unsigned uid) const;
  // The folders of `user`.
  std::vector<std::string> Mailboxes(const std::string& user) const;
  // Puts `count` messages straight into the INBOX of `user`, without SMTP: message i has
  // Message-ID <planted-i@example.org>, a body with the words "planted body i", and
  // (every third one) the flag \Seen, (every fifth one) \Flagged.
  void Plant(const std::string& user, int count) const;
  // Puts one message with the given text and maildir flags ("S", "FS", "") into the INBOX.
  void PlantText(const std::string& user, const std::string& text, const std::string& flags) const;

  // Copies every message of `from` into `to`, as a user's mail program might.
  void CopyAll(const std::string& user, const std::string& from, const std::string& to) const;

  // What the IMAP server wrote to its own log (logins, the counts of bodies fetched).
  std::string ImapLog() const;
  // Everything the IMAP server sent to clients of `user` so far (its raw protocol log).
  std::string ImapSentTo(const std::string& user) const;

  // Stops the IMAP server at once, as a crash or a pulled cable would (SIGKILL).
  void KillImap();
  // Stops every server process without ending it (SIGSTOP), and lets it go on again.
  void FreezeImap();
  void ThawImap();

 private:
  MailServers() = default;
  bool Launch(const MailServerOptions& options, std::string& whyNot);
  bool LaunchOnce(const MailServerOptions& options, std::string& whyNot);
  void WriteConfiguration(const MailServerOptions& options) const;
  void Stop();
  void StartWatchdog();
  std::string Doveadm(const std::vector<std::string>& args) const;

  std::string dir_;
  std::string caFile_, otherCaFile_;
  int imapPort_ = 0, imapsPort_ = 0, smtpsPort_ = 0, submissionPort_ = 0, plainSmtpPort_ = 0;
  int dovecotPid_ = 0;   // its process group too
  int postfixPid_ = 0;   // the start-up script we ran
  int masterPid_ = 0;    // Postfix's master, leader of its own process group
  int watchdogPid_ = 0;  // ends the servers should this test process die first
  int watchdogPipe_ = -1;
};

}  // namespace keth::test

// Starts the servers into `var` (a std::unique_ptr<MailServers>), or skips the test with the
// reason when they cannot run here, or fails it when they ran and did not start.
#define KETH_START_MAIL_SERVERS(var, options)                           \
  do {                                                                  \
    std::string whyNot_;                                                \
    ::keth::test::StartFailure failure_{};                              \
    var = ::keth::test::MailServers::Start(options, whyNot_, failure_); \
    if (!var && failure_ == ::keth::test::StartFailure::kUnavailable)   \
      GTEST_SKIP() << "mail servers cannot run here: " << whyNot_;      \
    if (!var) FAIL() << "mail servers did not start: " << whyNot_;      \
  } while (false)
