// Where an e-mail account's password comes from: a file only its owner may read, the first
// line a command prints (a password manager), or the terminal without echo.
#include "transport/password_source.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "transport/transport.h"

extern char** environ;

namespace keth::mail {
namespace {

constexpr size_t kMostRead = 64 * 1024;

std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string ReadAll(int fd, size_t most) {
  std::string text;
  char buffer[4096];
  while (text.size() < most) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

void CheckPrivate(const std::string& path, const struct stat& info) {
  if (!S_ISREG(info.st_mode)) {
    throw TransportError("the password file " + path + " is not a regular file");
  }
  if (info.st_uid != geteuid()) {
    throw TransportError("the password file " + path + " belongs to another user (uid " +
                         std::to_string(info.st_uid) + "); it must be your own");
  }
  if (info.st_mode & 077) {
    throw TransportError("the password file " + path + " may be read or changed by others (mode " +
                         Octal(info.st_mode) + "); make it private with: chmod 600 " + path);
  }
}

// Reads the command's output until it ends, up to `seconds`.
std::string CommandOutput(int fd, pid_t pid, const std::string& name, long seconds) {
  std::string text;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  char buffer[4096];
  while (text.size() < kMostRead) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd wait{fd, POLLIN, 0};
    int ready = left.count() > 0 ? poll(&wait, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      throw TransportError("the password command " + name + " gave no password within " +
                           std::to_string(seconds) + " seconds (the transport's timeout)");
    }
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

// Waits for the command to end, until `until`; a command that closed its output but runs
// on is killed then.
int ExitWithin(pid_t pid, std::chrono::steady_clock::time_point until, const std::string& name,
               long seconds) {
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return status;
    if (ended < 0 && errno != EINTR) return status;
    if (std::chrono::steady_clock::now() >= until) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      throw TransportError("the password command " + name + " did not end within " +
                           std::to_string(seconds) + " seconds (the transport's timeout)");
    }
    usleep(10000);
  }
}

// The terminal's settings while echo is off, for the signal handler that puts them back
// should the user interrupt (a handler can reach nothing else).
struct termios savedTerminal;
int savedTerminalFd = -1;

void RestoreTerminalAndStop(int signal) {
  if (savedTerminalFd >= 0) tcsetattr(savedTerminalFd, TCSANOW, &savedTerminal);
  std::signal(signal, SIG_DFL);
  raise(signal);
}

}  // namespace

std::string PasswordFromFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    throw TransportError("cannot read the password file " + path + ": " + std::strerror(errno));
  }
  struct stat info {};
  std::string text;
  try {
    if (fstat(fd, &info) != 0) throw TransportError("cannot read the password file " + path);
    CheckPrivate(path, info);
    text = ReadAll(fd, kMostRead);
  } catch (...) {
    close(fd);
    throw;
  }
  close(fd);
  std::string password = FirstLine(text);
  if (password.empty()) {
    throw TransportError("the password file " + path + " is empty; its first line is the password");
  }
  return password;
}

std::vector<std::string> SplitCommand(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (size_t i = 0; i < command.size(); ++i) {
    char c = command[i];
    if (quote && c == quote) {
      quote = 0;
    } else if (!quote && (c == '\'' || c == '"')) {
      quote = c, inWord = true;
    } else if (c == '\\' && quote != '\'' && i + 1 < command.size()) {
      word += command[++i], inWord = true;
    } else if (!quote && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(word);
      word.clear(), inWord = false;
    } else {
      word += c, inWord = true;
    }
  }
  if (quote) throw TransportError("the password command has an unclosed " + std::string(1, quote));
  if (inWord) words.push_back(word);
  if (words.empty()) throw TransportError("the password command is empty");
  return words;
}

std::string PasswordFromCommand(const std::string& command, long seconds) {
  std::vector<std::string> words = SplitCommand(command);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw TransportError("cannot run the password command");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  pid_t pid = 0;
  int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (failed != 0) {
    close(out[0]);
    throw TransportError("cannot run the password command " + words[0] + ": " +
                         std::strerror(failed));
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::string text;
  try {
    text = CommandOutput(out[0], pid, words[0], seconds);
  } catch (...) {
    close(out[0]);
    throw;
  }
  close(out[0]);
  const int status = ExitWithin(pid, until, words[0], seconds);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string how = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                        : "ended by a signal";
    throw TransportError("the password command " + words[0] + " failed (" + how + ")");
  }
  std::string password = FirstLine(text);
  if (password.empty()) {
    throw TransportError("the password command " + words[0] + " printed no password");
  }
  return password;
}

std::string PasswordFromTerminal(const std::string& account, int inFd, int outFd) {
  struct termios normal {};
  if (!isatty(inFd) || tcgetattr(inFd, &normal) != 0) {
    throw TransportError("no password for " + account +
                         ": set a password-file or a password-command for the transport "
                         "(standard input is no terminal to ask on)");
  }
  std::string prompt = "Password for " + account + ": ";
  ssize_t ignored = write(outFd, prompt.data(), prompt.size());
  struct termios silent = normal;
  silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  savedTerminal = normal, savedTerminalFd = inFd;
  auto oldInt = std::signal(SIGINT, RestoreTerminalAndStop);
  auto oldTerm = std::signal(SIGTERM, RestoreTerminalAndStop);
  tcsetattr(inFd, TCSAFLUSH, &silent);
  std::string password;
  char c;
  ssize_t n;
  while (password.size() < 4096 && ((n = read(inFd, &c, 1)) > 0 || (n < 0 && errno == EINTR))) {
    if (n > 0 && (c == '\n' || c == '\r')) break;
    if (n > 0) password += c;
  }
  tcsetattr(inFd, TCSAFLUSH, &normal);
  std::signal(SIGINT, oldInt);
  std::signal(SIGTERM, oldTerm);
  savedTerminalFd = -1;
  ignored = write(outFd, "\n", 1);
  (void)ignored;
  if (password.empty()) throw TransportError("no password given for " + account);
  return password;
}

std::string ReadPassword(const PasswordSettings& settings) {
  if (!settings.file.empty()) return PasswordFromFile(settings.file);
  if (!settings.command.empty())
    return PasswordFromCommand(settings.command, settings.commandSeconds);
  return PasswordFromTerminal(settings.account, 0, 2);
}

}  // namespace keth::mail
