// The e-mail transport of keth-mail: game messages go out by SMTP submission and come in
// from an IMAP folder, from which the handled ones are moved into a folder of their own.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "store/settings.h"
#include "transport/mail_client.h"
#include "transport/password_source.h"
#include "transport/transport.h"

namespace keth::mail {

// The kind of transport in the station's settings.
inline constexpr const char* kMailKind = "mail";

// The settings keys of a mail transport, as in the settings file and, with "--" in front,
// on keth-mail's command line. "address" is this station's own e-mail address, the sender.
inline constexpr const char* kMailKeys[] = {
    "smtp",    "imap",          "account",          "address", "read-folder", "handled-folder",
    "ca-file", "password-file", "password-command", "timeout", "description"};

inline constexpr const char* kDefaultReadFolder = "INBOX";
inline constexpr const char* kDefaultHandledFolder = "Keth";
inline constexpr long kDefaultTimeoutSeconds = 60;

// The largest message taken for a game message; longer ones are left alone unread.
inline constexpr unsigned long kLargestGameMessage = 1024 * 1024;

struct MailSettings {
  std::string smtp, imap, account, sender;
  std::string readFolder = kDefaultReadFolder;
  std::string handledFolder = kDefaultHandledFolder;
  std::string caFile;
  PasswordSettings password;
  long timeoutSeconds = kDefaultTimeoutSeconds;
};

// An address as SMTP carries it: local@domain in printable ASCII, no blanks or brackets.
bool IsMailAddress(const std::string& address);

// What is wrong with the values of a mail transport, one sentence each; empty when they
// are fine. Unknown keys, missing servers or account, bad addresses and folder names.
std::vector<std::string> MailSettingsProblems(const std::map<std::string, std::string>& values);

// What is wrong with the files the values name, as a station is set up: a ca-file that
// cannot be read, a password-file that is missing or not private.
std::vector<std::string> MailFileProblems(const std::map<std::string, std::string>& values);

// The settings of `transport`; throws TransportError listing the problems.
MailSettings ReadMailSettings(const TransportSettings& transport);

class MailTransport : public Transport {
 public:
  // `password` gives the password when a server first wants it; by default it is read
  // as the settings say (file, command, terminal), once.
  explicit MailTransport(MailSettings settings, PasswordFunction password = nullptr);
  ~MailTransport() override;

  void Send(const std::string& address, const std::string& message) override;
  using Transport::Collect;
  // Reads the game messages a batch at a time, and moves those taken into the handled
  // folder before reading the next batch; progress every second once it takes longer.
  void Collect(const Progress& progress, const ArrivalSink& take) override;
  void Remove(const Arrival& arrival) override;

 private:
  ServerAccount Server(const std::string& url) const;
  ImapClient& Imap();
  void MoveHandled(const std::string& uidValidity, const std::vector<unsigned>& uids);
  struct Reading;
  bool CollectBatch(const std::string& uidValidity, const std::vector<unsigned>& batch,
                    const ArrivalSink& take, Reading& reading);

  // While collecting, removals wait for the end of their batch, to go in one request.
  bool collecting_ = false;
  std::vector<unsigned> removed_;

  MailSettings settings_;
  PasswordFunction password_;
  std::unique_ptr<SmtpClient> smtp_;
  std::unique_ptr<ImapClient> imap_;
  bool handledFolderReady_ = false;
};

// The transport for settings of kind "mail".
std::unique_ptr<Transport> MakeMailTransport(const TransportSettings& transport);

}  // namespace keth::mail
