// One libcurl handle for a mail server: TLS required and verified, time-outs, the login,
// and errors that name the server and its answer (never the password). Every wait for the
// server is bounded by the timeout T, and once the password is known the whole session,
// its closing (the logout) included, ends within 3 T.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <string>

#include "transport/server_account.h"

namespace keth::mail {

class CurlSession {
 public:
  // `protocols` is libcurl's list of the schemes allowed ("smtp,smtps").
  CurlSession(const ServerAccount& server, const char* protocols, PasswordFunction password);
  ~CurlSession();
  CurlSession(const CurlSession&) = delete;
  CurlSession& operator=(const CurlSession&) = delete;

  // The handle, set up for `url` and the account, for a request's own options.
  CURL* Prepare(const std::string& url);
  // Runs the prepared request; on failure throws TransportError "SERVER: DOING: why".
  // Returns what the request wrote (untagged answers, a message).
  std::string Perform(const std::string& doing);
  // Runs it and returns libcurl's code instead of throwing for `tolerated`.
  CURLcode PerformTolerating(const std::string& doing, CURLcode tolerated, std::string& written);

  const ServerAccount& server() const { return server_; }
  // libcurl's code of the latest request.
  CURLcode lastCode() const { return lastCode_; }
  // Stops the next request once it has written more than `limit` bytes (by default a
  // request may write kMostWritten).
  void LimitWritten(unsigned long limit) { limit_ = limit; }
  static constexpr unsigned long kMostWritten = 8ul << 20;

  // The seconds the whole session may take: three times the timeout.
  long BudgetSeconds() const { return 3 * Timeout(); }
  // Whether the first half of that time has passed (a collection then starts no new
  // reading, so that what it read is still taken off the server in time).
  bool PastHalfTime() const;
  long Timeout() const;

 private:
  using Clock = std::chrono::steady_clock;
  static size_t Write(char* data, size_t size, size_t count, void* self);
  static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  static int Debug(CURL*, curl_infotype type, char* data, size_t size, void* self);
  std::string Explain(CURLcode code) const;
  std::string Scrubbed(std::string text) const;

  ServerAccount server_;
  PasswordFunction passwordFunction_;
  std::string password_;
  bool havePassword_ = false;
  CURL* curl_ = nullptr;
  char errors_[CURL_ERROR_SIZE] = {};
  std::string written_;
  std::string lastAnswer_;  // the server's latest line
  unsigned long limit_ = kMostWritten;
  bool overLimit_ = false;
  Clock::time_point start_{};  // when the session's time began
  Clock::time_point end_{};    // when everything must have ended (a second before 3 T)
  bool pastEnd_ = false;       // the latest request was stopped there
  CURLcode lastCode_ = CURLE_OK;
};

}  // namespace keth::mail
