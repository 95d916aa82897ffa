// One mail server as keth-mail reaches it: its address, the login, the certificates to
// trust and the time-out, with where the password comes from when the server asks.
#pragma once

#include <functional>
#include <string>

namespace keth::mail {

// Gives the account's password when a server first asks for it.
using PasswordFunction = std::function<std::string()>;

// One server and how to reach it.
struct ServerAccount {
  std::string url;           // smtps://host:465, smtp://host:587, imaps://host:993, imap://host:143
  std::string account;       // the login name
  std::string caFile;        // the certificates to trust; empty: the system's store
  long timeoutSeconds = 60;  // for connecting, and for each request once connected
};

}  // namespace keth::mail
