// The fake mail server: one TLS connection at a time on 127.0.0.1, IMAP or SMTP, enough of
// each for libcurl's requests (capability, login, select, status, search, fetch, store,
// list, create, move, logout; EHLO, AUTH, MAIL, RCPT, DATA, QUIT), and the hostile modes.
#include "keth-mail/fake_mail_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "keth-mail/child_process.h"

namespace keth::test {

namespace fs = std::filesystem;

// One client: its socket and TLS, read by lines, written whole or in drips; every wait
// also watches the server's stop pipe, so that a stopping server never hangs.
class FakeMailServer::Connection {
 public:
  // The connection owns `fd` and closes it in its destructor. `stop` is borrowed: it is the read
  // end of the server's stop pipe, which is polled here but never read.
  Connection(SSL_CTX* context, int fd, int stop) : fd_(fd), stop_(stop) {
    ssl_ = SSL_new(context);
    SSL_set_fd(ssl_, fd_);
  }
  // The TLS goodbye goes out only while `ok_` holds, because OpenSSL forbids SSL_shutdown after a
  // failed handshake or a fatal error. SSL_set_fd leaves the socket with the caller, so SSL_free
  // does not close it.
  ~Connection() {
    if (ok_) SSL_shutdown(ssl_);
    SSL_free(ssl_);
    ::close(fd_);
  }
  // Waits for the first handshake bytes before entering the blocking SSL_accept, so a client that
  // connects and says nothing cannot hold up a stopping server.
  bool Accept() { return ok_ = Wait() && SSL_accept(ssl_) == 1; }

  // The next line without its line end; false when the client has gone or the server stops.
  bool ReadLine(std::string& line) {
    for (;;) {
      // The buffer is searched before anything is read, since one read may bring several lines.
      // From "a1 NOOP\r\na2 LOG" this returns "a1 NOOP" and keeps "a2 LOG" for the next call.
      const std::size_t end = buffer_.find("\r\n");
      if (end != std::string::npos) {
        line = buffer_.substr(0, end);
        buffer_.erase(0, end + 2);
        return true;
      }
      // A client that sends more than 1 MiB without a line end is given up.
      if (buffer_.size() > (1 << 20)) return false;
      char data[16384];
      // Bytes that OpenSSL has already decrypted no longer make the socket readable, so polling
      // while some are pending could wait for ever.
      if (SSL_pending(ssl_) == 0 && !Wait()) return false;
      const int n = SSL_read(ssl_, data, sizeof data);
      if (n <= 0) return ok_ = false;
      buffer_.append(data, static_cast<std::size_t>(n));
    }
  }
  bool Write(const std::string& text) {
    // After one failed read or write nothing more is sent. The flood loops rely on this false to
    // end when the client hangs up.
    if (!ok_) return false;
    std::size_t done = 0;
    while (done < text.size()) {
      const int n = SSL_write(ssl_, text.data() + done, static_cast<int>(text.size() - done));
      if (n <= 0) return ok_ = false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Writes `text` in ten pieces spread over `seconds`.
  bool Drip(const std::string& text, double seconds) {
    // Rounded up so that ten pieces are enough: 1000 bytes give nine pieces of 101 and one of 91.
    // A very short text has fewer pieces and so takes less than the whole time; 5 bytes go out in
    // five pieces, in half of it.
    const std::size_t piece = std::max<std::size_t>(1, text.size() / 10 + 1);
    for (std::size_t at = 0; at < text.size(); at += piece) {
      if (!Pause(seconds / 10) || !Write(text.substr(at, piece))) return false;
    }
    return true;
  }
  // Waits, or returns false at once when the server stops.
  bool Pause(double seconds) {
    // The poll serves as a sleep that the stop pipe can cut short. Only a timeout, result 0,
    // counts as having waited; a stop or an interrupted poll gives false.
    pollfd stop{stop_, POLLIN, 0};
    return ::poll(&stop, 1, static_cast<int>(seconds * 1000)) == 0;
  }
  // Waits for the client to send something; false when it has gone or the server stops.
  bool Wait() {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_, POLLIN, 0}};
    // There is no timeout, so a negative result means an interruption, and the wait starts again.
    while (::poll(fds, 2, -1) < 0) {
    }
    // The stop pipe wins when both are ready. A hang-up counts as input, so that the following
    // SSL_read finds the end of the connection.
    return (fds[1].revents & POLLIN) == 0 && (fds[0].revents & (POLLIN | POLLHUP)) != 0;
  }

 private:
  int fd_;
  int stop_;
  SSL* ssl_ = nullptr;
  // True from a completed handshake until the first failed read or write.
  bool ok_ = false;
  // Decrypted bytes not yet handed out as lines.
  std::string buffer_;
};

namespace {

// The word `n` (from 0) of `text`, words separated by blanks.
std::string Word(const std::string& text, std::size_t n) {
  std::istringstream words(text);
  std::string word;
  // A text with too few words gives "", which the callers take to mean that the argument was left
  // out.
  for (std::size_t i = 0; i <= n; ++i)
    if (!(words >> word)) return "";
  return word;
}

// Strips one pair of surrounding quotes and leaves any other name as it is; escapes inside the
// quotes are not decoded.
std::string Unquoted(std::string name) {
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    name = name.substr(1, name.size() - 2);
  return name;
}

// The numbers of an IMAP set ("3:7,9"); `most` stands for "*".
std::vector<unsigned> SetOf(const std::string& set, unsigned most) {
  // Numbers keep the order of the set, and overlapping parts give duplicates; the callers only
  // look numbers up or walk through them.
  std::vector<unsigned> numbers;
  std::istringstream parts(set);
  for (std::string part; std::getline(parts, part, ',');) {
    const std::size_t colon = part.find(':');
    auto value = [&](const std::string& t) {
      // Text that is not a number becomes 0, which matches no message, as both UIDs and message
      // numbers start at 1.
      return t == "*" ? most : static_cast<unsigned>(std::strtoul(t.c_str(), nullptr, 10));
    };
    unsigned first = value(part.substr(0, colon));
    unsigned last = colon == std::string::npos ? first : value(part.substr(colon + 1));
    // IMAP lets a range be written either way round: with `most` 5, "*:3" becomes 3, 4, 5.
    if (first > last) std::swap(first, last);
    // Caps each part at a million numbers, so that "1:4294967295" does not fill the memory.
    for (unsigned n = first; n <= last && n - first < 1000000; ++n) numbers.push_back(n);
  }
  return numbers;
}

bool HasGameHeader(const std::string& text) {
  // Only the part before the first blank line counts, so the same words in a body do not match.
  // Without a blank line, `end` is npos and the whole text is taken as the head.
  const std::size_t end = text.find("\r\n\r\n");
  // The added line end lets the very first header match the same "\r\nX-Keth-Game:" pattern as the
  // later ones.
  const std::string head = "\r\n" + text.substr(0, end);
  return head.find("\r\nX-Keth-Game:") != std::string::npos;
}

}  // namespace

std::unique_ptr<FakeMailServer> FakeMailServer::Start(FakeProtocol protocol, std::string& whyNot) {
  // From here on every early return destroys the half-built server. The destructor copes because
  // members not yet set keep their initial -1, null or empty values.
  std::unique_ptr<FakeMailServer> server(new FakeMailServer);
  server->protocol_ = protocol;
  std::string pattern = (fs::temp_directory_path() / "keth-fake-mail-XXXXXX").string();
  // mkdtemp replaces the X's inside `pattern` itself. The comma expression stores the reason and
  // then returns nullptr.
  if (!mkdtemp(pattern.data())) return whyNot = "no temporary folder", nullptr;
  server->dir_ = pattern;
  server->caFile_ = pattern + "/server.crt";
  server->keyFile_ = pattern + "/server.key";
  std::string output;
  if (RunProgram(
          {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
           "-nodes", "-keyout", server->keyFile_, "-out", server->caFile_, "-days", "2", "-subj",
           "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"},
          "", output) != 0)
    return whyNot = "openssl cannot make a certificate: " + output, nullptr;
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  server->context_ = context;
  if (!context ||
      SSL_CTX_use_certificate_file(context, server->caFile_.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_use_PrivateKey_file(context, server->keyFile_.c_str(), SSL_FILETYPE_PEM) != 1)
    return whyNot = "the certificate cannot be loaded", nullptr;
  server->listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, which lets the system choose a free one; getsockname then reads back which
  // it was.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (server->listener_ < 0 ||
      ::bind(server->listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(server->listener_, 8) != 0 ||
      ::getsockname(server->listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return whyNot = "no loopback port", nullptr;
  server->port_ = ntohs(address.sin_port);
  if (::pipe2(server->stopPipe_, O_CLOEXEC) != 0) return whyNot = "no pipe", nullptr;
  server->folders_ = {"INBOX"};
  // The thread starts last, because Serve() uses the context, the listener and the pipe without a
  // lock. The raw pointer stays valid, as the destructor joins the thread before the members go.
  server->thread_ = std::thread([s = server.get()] { s->Serve(); });
  return server;
}

FakeMailServer::~FakeMailServer() {
  // Both signals are needed: the byte in the pipe wakes whatever is polling, and the flag ends the
  // flood loops, which do not poll. Nobody reads the byte, so every later wait sees it too.
  stopping_ = true;
  if (stopPipe_[1] >= 0) {
    [[maybe_unused]] const ssize_t told = ::write(stopPipe_[1], "x", 1);
  }
  // The join comes before the sockets are closed and the context is freed, since the thread uses
  // them until it returns. After a failed Start there may be no thread to join.
  if (thread_.joinable()) thread_.join();
  for (int fd : {listener_, stopPipe_[0], stopPipe_[1]})
    if (fd >= 0) ::close(fd);
  SSL_CTX_free(static_cast<SSL_CTX*>(context_));
  // With an error code, a folder that cannot be removed does not throw out of the destructor.
  std::error_code ignored;
  if (!dir_.empty()) fs::remove_all(dir_, ignored);
}

std::string FakeMailServer::url() const {
  return std::string(protocol_ == FakeProtocol::kImap ? "imaps" : "smtps") +
         "://127.0.0.1:" + std::to_string(port_);
}

void FakeMailServer::SetMode(FakeMode mode, double dripSeconds) {
  // The server thread reads the mode afresh at each command that depends on it, so a change also
  // reaches a connection that is already open.
  std::lock_guard<std::mutex> lock(mutex_);
  mode_ = mode;
  dripSeconds_ = dripSeconds;
}

void FakeMailServer::SetFetchDelay(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  fetchDelay_ = seconds;
}

void FakeMailServer::AddMessage(const std::string& text, bool seen) {
  std::lock_guard<std::mutex> lock(mutex_);
  // UIDs only rise and are not reused after a move, while a message's number is its place in
  // `inbox_` and shifts when earlier ones leave.
  inbox_.push_back({nextUid_++, text, seen});
}

std::size_t FakeMailServer::InboxCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inbox_.size();
}

std::size_t FakeMailServer::HandledCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return handled_;
}

std::size_t FakeMailServer::BodiesSent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bodies_;
}

std::vector<std::string> FakeMailServer::Taken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return taken_;
}

void FakeMailServer::Serve() {
  while (!stopping_) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents & POLLIN) return;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // The connection owns `fd` from here, so the `continue` after a failed handshake also closes
    // it. A client that refuses the certificate costs only its own connection.
    Connection connection(static_cast<SSL_CTX*>(context_), fd, stopPipe_[0]);
    if (!connection.Accept()) continue;
    if (protocol_ == FakeProtocol::kImap) {
      Imap(connection);
    } else {
      Smtp(connection);
    }
  }
}

void FakeMailServer::SilentUntilClosed(Connection& c) {
  std::string line;
  // The lines are read and dropped to keep the connection open: the client must meet silence, not
  // a close. This ends when the client leaves or the server stops.
  while (c.ReadLine(line)) {
  }
}

void FakeMailServer::Imap(Connection& c) {
  c.Write("* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN SASL-IR MOVE] fake ready\r\n");
  std::string line;
  while (c.ReadLine(line)) {
    const std::string tag = Word(line, 0);
    std::string command = Word(line, 1);
    // Finds the blank before the arguments. In "a3 UID FETCH 5 BODY[]" it is first the one at 6,
    // after UID, then the one at 12, which leaves "5 BODY[]" as the arguments.
    std::size_t rest = line.find(' ', tag.size() + 1);
    if (command == "UID") {
      command += " " + Word(line, 2);
      rest = line.find(' ', rest + 1);
    }
    // IMAP commands may come in any case. The tag is left alone, since the client looks for it
    // unchanged in the answer.
    for (char& ch : command) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const std::string args = rest == std::string::npos ? "" : line.substr(rest + 1);
    if (command == "LOGOUT") {
      FakeMode mode;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        mode = mode_;
      }
      if (mode == FakeMode::kSilentAtLogout) return SilentUntilClosed(c);
      c.Write("* BYE fake logging out\r\n" + tag + " OK LOGOUT done\r\n");
      return;
    }
    // A client that sends no initial response gets a "+" and sends its credentials on the next
    // line, which is read and dropped. `tag` and `command` are copies, so reusing `line` does not
    // disturb them.
    if (command == "AUTHENTICATE" && Word(args, 1).empty()) {
      c.Write("+ \r\n");
      if (!c.ReadLine(line)) return;
    }
    ImapCommand(c, tag, command, args);
  }
}

void FakeMailServer::ImapCommand(Connection& c, const std::string& tag, const std::string& command,
                                 const std::string& args) {
  // Held while the short answers are built and sent. The search and fetch branches release it
  // first, because those methods lock the same non-recursive mutex themselves.
  std::unique_lock<std::mutex> lock(mutex_);
  const std::string count = std::to_string(inbox_.size());
  if (command == "CAPABILITY") {
    c.Write("* CAPABILITY IMAP4rev1 AUTH=PLAIN SASL-IR MOVE\r\n" + tag + " OK done\r\n");
  } else if (command == "AUTHENTICATE" || command == "LOGIN") {
    // Every login succeeds; the credentials are not looked at.
    c.Write(tag + " OK logged in\r\n");
  } else if (command == "SELECT" || command == "EXAMINE") {
    c.Write("* FLAGS (\\Seen)\r\n* " + count +
            " EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n* OK [UIDNEXT " + std::to_string(nextUid_) +
            "] ok\r\n" + tag + " OK [READ-WRITE] selected\r\n");
  } else if (command == "STATUS") {
    c.Write("* STATUS INBOX (MESSAGES " + count + " UIDVALIDITY 7)\r\n" + tag + " OK done\r\n");
  } else if (command == "UID SEARCH") {
    lock.unlock();
    ImapSearch(c, tag, args);
  } else if (command == "UID FETCH") {
    lock.unlock();
    ImapFetch(c, tag, args);
  } else if (command == "LIST") {
    // The first argument of LIST is the reference and the second the folder. The name is compared
    // exactly, without wildcards, and an unknown folder gets a plain OK with no LIST line.
    const std::string name = Unquoted(Word(args, 1));
    const bool known = std::find(folders_.begin(), folders_.end(), name) != folders_.end();
    c.Write((known ? "* LIST () \"/\" " + name + "\r\n" : std::string()) + tag + " OK done\r\n");
  } else if (command == "CREATE") {
    folders_.push_back(Unquoted(Word(args, 0)));
    c.Write(tag + " OK created\r\n");
  } else if (command == "UID MOVE") {
    const std::vector<unsigned> uids = SetOf(Word(args, 0), nextUid_);
    const std::size_t before = inbox_.size();
    // A moved message is dropped, not kept in the target folder. The count grows by what was
    // really removed, so UIDs no longer in the inbox add nothing.
    inbox_.erase(std::remove_if(inbox_.begin(), inbox_.end(),
                                [&](const Message& m) {
                                  return std::find(uids.begin(), uids.end(), m.uid) != uids.end();
                                }),
                 inbox_.end());
    handled_ += before - inbox_.size();
    c.Write(tag + " OK moved\r\n");
  } else {
    c.Write(tag + " OK done\r\n");  // NOOP, STORE and whatever else
  }
}

// "UID SEARCH first:last HEADER X-Keth-Game """: the UIDs among those message numbers
// that carry the header; flooded without end in that mode.
void FakeMailServer::ImapSearch(Connection& c, const std::string& tag, const std::string& args) {
  FakeMode mode;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    mode = mode_;
  }
  if (mode == FakeMode::kFloodSearch) {
    std::string block;
    for (int i = 0; i < 200; ++i)
      block += "* SEARCH 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\r\n";
    // Ends when the client hangs up or the server stops. No lock is held, so the test can go on
    // calling the server meanwhile.
    while (!stopping_ && c.Write(block)) {
    }
    return;
  }
  std::string answer = "* SEARCH";
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string first = Word(args, 0);
    const bool ranged = !first.empty() && std::isdigit(static_cast<unsigned char>(first[0]));
    // The range holds message numbers, but the answer holds UIDs: with UIDs 4, 5 and 6 in the
    // inbox, "2:3" looks at the messages 5 and 6. A search that does not begin with a digit covers
    // the whole inbox.
    const std::vector<unsigned> numbers = ranged
                                              ? SetOf(first, static_cast<unsigned>(inbox_.size()))
                                              : SetOf("1:*", static_cast<unsigned>(inbox_.size()));
    for (unsigned n : numbers) {
      // The bounds matter even for "1:*": with an empty inbox it turns into 0 and 1, and neither
      // exists.
      if (n >= 1 && n <= inbox_.size() && HasGameHeader(inbox_[n - 1].text))
        answer += " " + std::to_string(inbox_[n - 1].uid);
    }
  }
  c.Write(answer + "\r\n" + tag + " OK search done\r\n");
}

// "UID FETCH set (UID FLAGS RFC822.SIZE)" or "UID FETCH uid BODY[]".
void FakeMailServer::ImapFetch(Connection& c, const std::string& tag, const std::string& args) {
  const bool body = args.find("BODY[") != std::string::npos;
  std::string answer;
  FakeMode mode;
  double drip, delay;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    mode = mode_, drip = dripSeconds_, delay = fetchDelay_;
    const std::vector<unsigned> uids = SetOf(Word(args, 0), nextUid_);
    for (std::size_t i = 0; i < inbox_.size(); ++i) {
      Message& m = inbox_[i];
      if (std::find(uids.begin(), uids.end(), m.uid) == uids.end()) continue;
      const std::string head =
          "* " + std::to_string(i + 1) + " FETCH (UID " + std::to_string(m.uid);
      if (!body) {
        answer += head + " FLAGS (" + (m.seen ? "\\Seen" : "") + ") RFC822.SIZE " +
                  std::to_string(m.text.size()) + ")\r\n";
        continue;
      }
      // Counted and marked seen when the answer is built, before any delay or drip, so the count
      // may run ahead of what the client has received.
      ++bodies_;
      m.seen = true;
      if (mode == FakeMode::kFloodBody) {
        // Assigned, not appended: the endless body replaces whatever was gathered for earlier
        // messages, and no tagged answer follows it.
        answer = head + " BODY[] {2000000000}\r\n";
        break;
      }
      // The number in braces is the exact byte count of the text that follows; the client reads
      // that many bytes and then expects the closing bracket.
      answer += head + " BODY[] {" + std::to_string(m.text.size()) + "}\r\n" + m.text + ")\r\n";
    }
  }
  if (body && mode == FakeMode::kFloodBody) {
    c.Write(answer);
    const std::string block(65536, 'x');
    while (!stopping_ && c.Write(block)) {
    }
    return;
  }
  // The pause comes after the lock is released, so a slow fetch does not block the test. If the
  // server stops meanwhile, no answer is sent.
  if (body && delay > 0 && !c.Pause(delay)) return;
  answer += tag + " OK fetch done\r\n";
  if (body && mode == FakeMode::kDripBodies) {
    c.Drip(answer, drip);
  } else {
    c.Write(answer);
  }
}

void FakeMailServer::Smtp(Connection& c) {
  c.Write("220 fake ESMTP ready\r\n");
  std::string line;
  while (c.ReadLine(line)) {
    std::string verb = Word(line, 0);
    for (char& ch : verb) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (verb == "EHLO" || verb == "HELO") {
      // A hyphen after the code means that more lines follow; the blank in the last line ends the
      // reply.
      c.Write("250-fake\r\n250-AUTH PLAIN\r\n250 SIZE 10000000\r\n");
    } else if (verb == "AUTH") {
      // Without an initial response, the credentials come on the line after the 334 and are
      // dropped unread.
      if (Word(line, 2).empty()) {
        c.Write("334 \r\n");
        if (!c.ReadLine(line)) return;
      }
      c.Write("235 2.7.0 authenticated\r\n");
    } else if (verb == "DATA") {
      c.Write("354 go on\r\n");
      std::string message;
      // A lone dot ends the message. SMTP clients double a dot that starts a line, so "..x" is
      // stored as ".x".
      while (c.ReadLine(line) && line != ".")
        message += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\r\n";
      FakeMode mode;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stored before the reply, so a client that has its 250 can count on the message being in
        // Taken(), and the silent mode records it too.
        taken_.push_back(message);
        mode = mode_;
      }
      if (mode == FakeMode::kSilentAfterData) return SilentUntilClosed(c);
      c.Write("250 2.0.0 queued\r\n");
    } else if (verb == "QUIT") {
      c.Write("221 2.0.0 bye\r\n");
      return;
    } else {
      c.Write("250 2.0.0 ok\r\n");  // MAIL, RCPT, RSET, NOOP
    }
  }
}

}  // namespace keth::test
