// The e-mail client of keth-mail: SMTP submission and the few IMAP operations the mail
// transport needs, all through libcurl, always over TLS with verified certificates.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "transport/server_account.h"

namespace keth::mail {

// Says what is wrong with `url` as the address of an `service` ("smtp" or "imap") server,
// or returns "" when it is fine: the scheme (service or service + "s"), a host, a port
// at most, no name, password, path or query.
std::string ServerUrlProblem(const std::string& url, const std::string& service);

// Says what is wrong with `name` as an IMAP folder name, or returns "": printable ASCII
// without the wildcards * and %, nor &, which starts an encoded non-ASCII name.
std::string FolderNameProblem(const std::string& name);

class CurlSession;

// Submits messages to an SMTP server.
class SmtpClient {
 public:
  SmtpClient(const ServerAccount& server, PasswordFunction password);
  ~SmtpClient();
  // Hands `message` (lines ended by "\n") over for delivery from `from` to `to`; throws
  // TransportError, with the server's answer, when the server did not take it.
  void Submit(const std::string& from, const std::string& to, const std::string& message);

 private:
  std::unique_ptr<CurlSession> session_;
};

// What the server says of one message before it is read.
struct MessageSummary {
  unsigned uid = 0;
  bool seen = false;
  unsigned long size = 0;
};

// What a folder holds, as the server says after opening it.
struct FolderStatus {
  unsigned long messages = 0;
  std::string uidValidity;  // UIDs of one value never name another message
};

// Reads and moves messages on an IMAP server. Requests share one connection, and every
// answer the client asks for is of bounded size, however many messages a folder holds:
// searches go a window of messages at a time, flags and moves a batch of UIDs at a time.
class ImapClient {
 public:
  ImapClient(const ServerAccount& server, PasswordFunction password);
  ~ImapClient();

  // The messages a search or request looks at, at most, at a time.
  static constexpr unsigned long kSearchWindow = 500;
  static constexpr std::size_t kBatch = 100;

  // Opens the folder and tells what it holds (a server may not know the UIDVALIDITY
  // before the folder was opened).
  // `doing` names the purpose in a failure ("cannot open the folder F" when empty).
  FolderStatus Status(const std::string& folder, const std::string& doing = "");
  std::string UidValidity(const std::string& folder) { return Status(folder).uidValidity; }
  // The UIDs of the messages of `folder` that have the header field `field`, oldest first,
  // found by the server without sending any message; `messages` is how many the folder
  // holds (Status), searched a window at a time.
  std::vector<unsigned> SearchHeader(const std::string& folder, const std::string& field,
                                     unsigned long messages);
  std::vector<unsigned> SearchHeader(const std::string& folder, const std::string& field) {
    return SearchHeader(folder, field,
                        Status(folder, "cannot search the folder " + folder).messages);
  }
  // The flags and sizes of the messages `uids` of `folder`.
  std::vector<MessageSummary> Summaries(const std::string& folder,
                                        const std::vector<unsigned>& uids);
  // The whole message `uid` of `folder`, lines ended as the server sends them ("\r\n"),
  // refused when longer than `limit` bytes. Reading it marks it \Seen.
  std::string FetchBody(const std::string& folder, unsigned uid, unsigned long limit);
  // Takes the \Seen mark off the messages `uids` again (one request a batch).
  void MarkUnseen(const std::string& folder, const std::vector<unsigned>& uids);
  // FetchBody, with the message's \Seen flag as it was before.
  std::string Fetch(const std::string& folder, unsigned uid, bool wasSeen, unsigned long limit);
  // Whether `folder` exists; creates it.
  bool HasFolder(const std::string& folder);
  void CreateFolder(const std::string& folder);
  // Moves message `uid` of `folder` into `target`. A message that is no longer there, or
  // a folder whose UIDVALIDITY is no longer `uidValidity`, is left as it is.
  void Move(const std::string& folder, const std::string& uidValidity, unsigned uid,
            const std::string& target);
  // Whether half of the time the session has in all is gone, and that time in seconds.
  bool PastHalfTime() const;
  long BudgetSeconds() const;

  // Moves them all, a batch per request.
  void MoveAll(const std::string& folder, const std::string& uidValidity,
               const std::vector<unsigned>& uids, const std::string& target);

 private:
  std::string FolderUrl(const std::string& folder) const;
  std::unique_ptr<CurlSession> session_;
};

}  // namespace keth::mail
