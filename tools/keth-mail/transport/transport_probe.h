// keth-mail transport test: a transport tried step by step as a check would use it (the
// folder reached, read and written; the servers reached, the login, the folders opened),
// each step with what it found and, when it fails, what to fix.
#pragma once

#include <string>
#include <vector>

#include "store/settings.h"
#include "transport/server_account.h"
#include "transport/transport.h"

namespace keth::mail {

struct ProbeStep {
  std::string what;  // "incoming server imaps://imap.example.org:993"
  bool ok = false;
  std::string found;  // what was found, or why it failed
  std::string fix;    // when it failed: what to do about it
};

// The steps of a folder transport: its settings, the folder reached and listed (with the
// messages waiting for this station), and written.
std::vector<ProbeStep> ProbeFolder(const TransportSettings& settings);

// The steps of a mail transport: its settings, the password, the incoming server's login,
// the read and handled folders, and the outgoing server's login (no message is sent, none
// is read, moved or marked). `password` replaces the settings' source when given.
std::vector<ProbeStep> ProbeMail(const TransportSettings& settings,
                                 PasswordFunction password = nullptr);

// What to do about a server failure, from the words of its TransportError; `transport`
// names the transport in the commands it gives.
std::string ServerFix(const std::string& failure, const std::string& transport);

}  // namespace keth::mail
