// One libcurl handle for a mail server: TLS required and verified, time-outs, the login,
// and errors that name the server and its answer (never the password).
#include "transport/curl_session.h"

#include <algorithm>
#include <cstring>

#include "transport/transport.h"

namespace keth::mail {
namespace {

void InitialiseCurlOnce() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) throw TransportError("the mail library libcurl cannot start");
}

// A server's line as it may be shown: printable ASCII, without its line end, not too long.
std::string Printable(const char* data, size_t size) {
  std::string line;
  for (size_t i = 0; i < size && line.size() < 300; ++i) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    if (c == '\r' || c == '\n') break;
    line += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
  }
  return line;
}

// An SMTP reply of 4xx or 5xx, or an IMAP tagged NO or BAD.
bool Refusal(const std::string& line) {
  if (!line.empty() && (line[0] == '4' || line[0] == '5')) return true;
  size_t blank = line.find(' ');
  if (blank == std::string::npos || line[0] == '*' || line[0] == '+') return false;
  return line.compare(blank, 4, " NO ") == 0 || line.compare(blank, 5, " BAD ") == 0;
}

}  // namespace

CurlSession::CurlSession(const ServerAccount& server, const char* protocols,
                         PasswordFunction password)
    : server_(server), passwordFunction_(std::move(password)) {
  InitialiseCurlOnce();
  curl_ = curl_easy_init();
  if (!curl_) throw TransportError(server_.url + ": the mail library libcurl cannot start");
  curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(curl_, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl_, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  if (!server_.caFile.empty()) curl_easy_setopt(curl_, CURLOPT_CAINFO, server_.caFile.c_str());
  const long timeout = Timeout();
  curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, timeout);
  curl_easy_setopt(curl_, CURLOPT_TIMEOUT, timeout);
  // Waiting for an answer to a command is bounded by this alone (libcurl's own default is
  // two minutes), the answer after a message's end and the one to the logout included.
  curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
  curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, timeout);
  curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &CurlSession::Progress);
  curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errors_);
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &CurlSession::Write);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
  // The debug callback sees the server's answers, for the error messages. libcurl calls
  // it only in verbose mode; it then prints nothing itself, and the callback keeps
  // nothing that the client sent (where the login travels).
  curl_easy_setopt(curl_, CURLOPT_DEBUGFUNCTION, &CurlSession::Debug);
  curl_easy_setopt(curl_, CURLOPT_DEBUGDATA, this);
  curl_easy_setopt(curl_, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(curl_, CURLOPT_USERNAME, server_.account.c_str());
}

CurlSession::~CurlSession() {
  // The logout that closing sends waits for its answer only as long as the session has.
  if (havePassword_) {
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(end_ - Clock::now());
    curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     std::clamp<long>(static_cast<long>(left.count()), 1L, Timeout()));
  }
  curl_easy_cleanup(curl_);
  std::fill(password_.begin(), password_.end(), '\0');
}

long CurlSession::Timeout() const {
  return std::max(1L, server_.timeoutSeconds);
}

bool CurlSession::PastHalfTime() const {
  return havePassword_ && Clock::now() - start_ >= std::chrono::milliseconds(1500 * Timeout());
}

CURL* CurlSession::Prepare(const std::string& url) {
  if (!havePassword_) {
    password_ = passwordFunction_();
    havePassword_ = true;
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, password_.c_str());
    // The session's time starts once the password is known (a person may have typed it).
    start_ = Clock::now();
    end_ = start_ + std::chrono::seconds(BudgetSeconds() - 1);
  }
  curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, nullptr);
  curl_easy_setopt(curl_, CURLOPT_UPLOAD, 0L);
  curl_easy_setopt(curl_, CURLOPT_MAIL_FROM, nullptr);
  curl_easy_setopt(curl_, CURLOPT_MAIL_RCPT, nullptr);
  limit_ = kMostWritten;
  return curl_;
}

CURLcode CurlSession::PerformTolerating(const std::string& doing, CURLcode tolerated,
                                        std::string& written) {
  written_.clear();
  lastAnswer_.clear();
  errors_[0] = '\0';
  overLimit_ = false;
  pastEnd_ = false;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now());
  CURLcode code = CURLE_OPERATION_TIMEDOUT;
  if (left.count() > 0) {
    const long most = std::min<long>(Timeout() * 1000, static_cast<long>(left.count()));
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, most);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, most);
    code = curl_easy_perform(curl_);
  }
  if (Clock::now() >= end_ && code != CURLE_OK) pastEnd_ = true;
  lastCode_ = code;
  written.swap(written_);
  if (code == CURLE_OK || code == tolerated) return code;
  std::string message = server_.url + ": " + doing + ": " + Explain(code);
  if (!lastAnswer_.empty()) message += "; the server said \"" + lastAnswer_ + "\"";
  throw TransportError(Scrubbed(message));
}

std::string CurlSession::Perform(const std::string& doing) {
  std::string written;
  PerformTolerating(doing, CURLE_OK, written);
  return written;
}

std::string CurlSession::Explain(CURLcode code) const {
  std::string detail = errors_[0] ? std::string(errors_) : curl_easy_strerror(code);
  std::string seconds = std::to_string(std::max(1L, server_.timeoutSeconds));
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "unknown server: its name is not found (" + detail + ")";
    case CURLE_COULDNT_CONNECT:
      return "the server cannot be reached (" + detail + ")";
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_ABORTED_BY_CALLBACK:
      if (pastEnd_) {
        return "the server did not finish within the " + std::to_string(BudgetSeconds()) +
               " seconds keth-mail gives it in all (twice its timeout of " + seconds + " seconds)";
      }
      return "the server did not answer within " + seconds + " seconds (" + detail + ")";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return "the server's certificate does not verify (" + detail + ")";
    case CURLE_USE_SSL_FAILED:
      return "the server offers no STARTTLS; the password is never sent without TLS (" + detail +
             ")";
    case CURLE_LOGIN_DENIED:
      // libcurl gives the same code when a folder cannot be selected.
      if (detail.find("Select failed") != std::string::npos) {
        return "the server cannot open that folder (is its name right?)";
      }
      return "the server refused the login of " + server_.account + " (wrong password?)";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return "the connection broke off (" + detail + ")";
    case CURLE_WRITE_ERROR:
      if (overLimit_) return "the message is too long to be a game message";
      return detail;
    case CURLE_QUOTE_ERROR:
      return "the server refused the command";
    default:
      return detail;
  }
}

// The password never leaves in a message, even should a server echo it back.
std::string CurlSession::Scrubbed(std::string text) const {
  if (password_.empty()) return text;
  for (size_t at; (at = text.find(password_)) != std::string::npos;) {
    text.replace(at, password_.size(), "(password)");
  }
  return text;
}

size_t CurlSession::Write(char* data, size_t size, size_t count, void* self) {
  auto* session = static_cast<CurlSession*>(self);
  size_t bytes = size * count;
  if (session->limit_ && session->written_.size() + bytes > session->limit_) {
    session->overLimit_ = true;
    return 0;
  }
  session->written_.append(data, bytes);
  return bytes;
}

// Stops a request that runs past the session's end, however the server keeps it alive.
int CurlSession::Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* session = static_cast<CurlSession*>(self);
  return session->havePassword_ && Clock::now() >= session->end_ ? 1 : 0;
}

int CurlSession::Debug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
  if (type == CURLINFO_HEADER_IN) {
    auto* session = static_cast<CurlSession*>(self);
    std::string line = Printable(data, size);
    // A refusal is kept over the lines after it (a logout, a goodbye).
    if (!line.empty() && (session->lastAnswer_.empty() || !Refusal(session->lastAnswer_))) {
      session->lastAnswer_ = session->Scrubbed(line);
    }
  }
  return 0;
}

}  // namespace keth::mail
