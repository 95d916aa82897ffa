// A hostile mail server for the tests: IMAP or SMTP over TLS on a free loopback port, in a
// thread of the test, that answers as a server would or falls silent, drips its answers,
// floods the client, or holds any number of waiting messages.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace keth::test {

enum class FakeProtocol { kImap, kSmtp };

enum class FakeMode {
  kNormal,
  kSilentAfterData,  // SMTP: takes the whole message, then never answers
  kSilentAtLogout,   // IMAP: never answers the logout
  kDripBodies,       // IMAP: each message's body comes in pieces over `dripSeconds`
  kFloodSearch,      // IMAP: answers a search with untagged lines without end
  kFloodBody,        // IMAP: announces a body of 2 GB and sends it without end
};

class FakeMailServer {
 public:
  // Starts the server; nullptr with the reason when it cannot (no openssl to make its
  // certificate, no port).
  static std::unique_ptr<FakeMailServer> Start(FakeProtocol protocol, std::string& whyNot);
  ~FakeMailServer();
  FakeMailServer(const FakeMailServer&) = delete;
  FakeMailServer& operator=(const FakeMailServer&) = delete;

  int port() const { return port_; }
  std::string url() const;                               // "imaps://127.0.0.1:PORT"
  const std::string& caFile() const { return caFile_; }  // its certificate, to trust

  void SetMode(FakeMode mode, double dripSeconds = 0);
  // Waits this long before each answer to a body fetch (a slow server).
  void SetFetchDelay(double seconds);

  // IMAP: a message in the INBOX, with the \Seen flag or not.
  void AddMessage(const std::string& text, bool seen = false);
  std::size_t InboxCount() const;
  std::size_t HandledCount() const;  // moved into any other folder
  std::size_t BodiesSent() const;
  // SMTP: the messages it took (the whole DATA, its line ends as they came).
  std::vector<std::string> Taken() const;

 private:
  struct Message {
    unsigned uid;
    std::string text;
    bool seen;
  };
  class Connection;

  FakeMailServer() = default;
  void Serve();
  void Imap(Connection& c);
  void ImapCommand(Connection& c, const std::string& tag, const std::string& command,
                   const std::string& args);
  void ImapFetch(Connection& c, const std::string& tag, const std::string& args);
  void ImapSearch(Connection& c, const std::string& tag, const std::string& args);
  void Smtp(Connection& c);
  void SilentUntilClosed(Connection& c);

  FakeProtocol protocol_ = FakeProtocol::kImap;
  std::string dir_, caFile_, keyFile_;
  int port_ = 0;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  void* context_ = nullptr;  // SSL_CTX
  std::thread thread_;
  std::atomic<bool> stopping_{false};

  mutable std::mutex mutex_;
  FakeMode mode_ = FakeMode::kNormal;
  double dripSeconds_ = 0;
  double fetchDelay_ = 0;
  std::vector<Message> inbox_;
  std::size_t handled_ = 0;
  std::size_t bodies_ = 0;
  unsigned nextUid_ = 1;
  std::vector<std::string> folders_;
  std::vector<std::string> taken_;
};

}  // namespace keth::test

// Starts a fake server into `var`, or fails the test with the reason.
#define KETH_START_FAKE_SERVER(var, protocol)                              \
  do {                                                                     \
    std::string whyNot_;                                                   \
    var = ::keth::test::FakeMailServer::Start(protocol, whyNot_);          \
    if (!var) FAIL() << "the fake mail server did not start: " << whyNot_; \
  } while (false)
