// One libcurl handle for a mail server: TLS required and verified, time-outs, the login,
// and errors that name the server and its answer (never the password).
#pragma once

#include <curl/curl.h>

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
  // Stops a request once it has written more than `limit` bytes (0: no limit).
  void LimitWritten(unsigned long limit) { limit_ = limit; }

 private:
  static size_t Write(char* data, size_t size, size_t count, void* self);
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
  unsigned long limit_ = 0;
  bool overLimit_ = false;
  CURLcode lastCode_ = CURLE_OK;
};

}  // namespace keth::mail
