// Where an e-mail account's password comes from: a file only its owner may read, the first
// line a command prints (a password manager), or the terminal without echo.
#pragma once

#include <string>
#include <vector>

namespace keth::mail {

// How a station gets the password; at most one of file and command is set.
struct PasswordSettings {
  std::string file;
  std::string command;
  std::string account;       // named in the prompt and the errors
  long commandSeconds = 60;  // how long a command may take to print it
};

// The password from the first line of `path`. Refused, with the reason, when the file is
// not a regular file of the user running the tool or when anyone else may read or write it.
std::string PasswordFromFile(const std::string& path);

// Splits a command line without a shell: blanks separate words, '...' and "..." hold
// blanks, a backslash takes the next character as it is. Throws TransportError on an
// unclosed quote or an empty command.
std::vector<std::string> SplitCommand(const std::string& command);

// Runs `command` (split as above, found on PATH, no shell) and returns the first line it
// prints. Its standard error and input are the user's, so that a password manager may ask
// for its own passphrase. Refused when it fails or prints nothing, and, killed, when it
// has not ended within `seconds`.
std::string PasswordFromCommand(const std::string& command, long seconds = 60);

// Asks on the terminal `inFd`/`outFd` with echo off. Refused when `inFd` is no terminal.
std::string PasswordFromTerminal(const std::string& account, int inFd, int outFd);

// The password by the settings: the file, else the command, else the terminal.
std::string ReadPassword(const PasswordSettings& settings);

}  // namespace keth::mail
