// Running helper programs from the e-mail tests: a command whose output is wanted, or a
// server left running in a process group of its own.
#include "keth-mail/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

// Starts child programs with posix_spawnp and collects them with waitpid. RunProgram sees a
// command through: it feeds and drains the pipes, then waits for the exit status. SpawnInGroup
// returns at once, leaving the caller to poll with ChildRunning and finish with EndGroup. A child
// can be reaped only once, so its exit status is lost if ChildRunning sees the end first.
extern char** environ;

namespace keth::test {
namespace {

// The pointers borrow from `argv`, which must outlive the spawn call; the closing null is the end
// mark that exec expects.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const std::string& arg : argv) out.push_back(const_cast<char*>(arg.c_str()));
  out.push_back(nullptr);
  return out;
}

// Writes `input` to `inFd` and reads `outFd` to its end, together, so that neither side
// waits for the other.
void Exchange(int inFd, int outFd, const std::string& input, std::string& output) {
  // Takes ownership of both descriptors and closes them; -1 marks an input side already closed.
  size_t written = 0;
  if (input.empty()) close(inFd), inFd = -1;
  char buffer[4096];
  while (outFd >= 0) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
    if (poll(fds, inFd >= 0 ? 2 : 1, -1) < 0) break;
    if (inFd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(inFd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // Closing the pipe is what gives the child end of file; a failed write, as when the child
      // has closed its input, also ends the feeding.
      if (n <= 0 || written == input.size()) close(inFd), inFd = -1;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = read(outFd, buffer, sizeof buffer);
      if (n <= 0) break;
      output.append(buffer, static_cast<size_t>(n));
    }
  }
  if (inFd >= 0) close(inFd);
  close(outFd);
}

int WaitStatus(int pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv, const std::string& input,
               std::string& output) {
  int in[2], out[2];
  // Close-on-exec keeps the parent's pipe ends out of the child, which would otherwise hold its
  // own input open and never see it end. The dup2 copies on 0, 1 and 2 stay open.
  if (pipe2(in, O_CLOEXEC) != 0) return -1;
  if (pipe2(out, O_CLOEXEC) != 0) return close(in[0]), close(in[1]), -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  pid_t pid = 0;
  std::vector<char*> args = ArgvOf(argv);
  int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // While the parent held this write end, the read in Exchange could never reach end of file.
  close(out[1]);
  if (failed != 0) return close(in[1]), close(out[0]), -1;
  // Without this, writing to a child that has closed its input would kill the test process. The
  // setting stays in force for the whole process.
  signal(SIGPIPE, SIG_IGN);
  // Output is drained before the wait, since a child blocked on a full pipe would never exit.
  Exchange(in[1], out[0], input, output);
  return WaitStatus(pid);
}

int SpawnInGroup(const std::vector<std::string>& argv, const std::string& logPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means the child's own pid, so the returned pid is also the pgid for EndGroup.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  std::vector<char*> args = ArgvOf(argv);
  int failed = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return failed == 0 ? pid : 0;
}

bool ChildRunning(int pid) {
  int status = 0;
  // waitpid gives 0 while the child runs, its pid when this call reaps it and -1 after that. The
  // pid test matters because 0 or -1 would wait for other children.
  return pid > 0 && waitpid(pid, &status, WNOHANG) == 0;
}

void EndGroup(int pgid, int pid, int graceMs) {
  // SpawnInGroup returns 0 on failure, and kill with 0 would signal the caller's own group.
  if (pgid <= 0) return;
  kill(-pgid, SIGCONT);  // a frozen server could not act on SIGTERM
  kill(-pgid, SIGTERM);
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  while (pid > 0 && ChildRunning(pid) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(-pgid, SIGKILL);
  // If the loop has already reaped the child, waitpid fails and this returns at once.
  if (pid > 0) WaitStatus(pid);
}

}  // namespace keth::test
