// Running the game as a child process (no shell ever parses a command line) that ends with
// keth-mail however keth-mail ends, and the bytes of the exchange records around the run.
#include "commands/game_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "about/program_info.h"
#include "exchange/exchange_records.h"
#include "game/mail_state.h"
#include "machine/texts.h"

extern char** environ;

namespace keth::mail {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> GameEnvironment(const fs::path& drive) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "KETH_DRIVE=", 11) != 0) env.emplace_back(*e);
  }
  env.push_back("KETH_DRIVE=" + drive.string());
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string StatusWords(int status) {
  switch (status) {
    case 0:
      return "the game ended normally";
    case 1:
      return "the game stopped with a platform failure (its message is above)";
    case 2:
      return "the game could not start its screen or keyboard (its message is above)";
    case 3:
      return "the game's key script (KETH_KEYS) ended while the game waited for a key";
    default:
      return "the game ended with the unknown status " + std::to_string(status);
  }
}

// While keth-mail waits for the game, a request to stop sent to keth-mail alone (by
// `timeout`, `kill`, a terminal that closes) is passed on to the game, so that the game never
// runs on without its companion. Ctrl-C needs no passing on: the terminal sends it to both.
// The handler can only reach the game's process through a plain variable.
volatile sig_atomic_t waitedForGame = 0;

void PassStopOn(int signal) {
  if (waitedForGame > 0) ::kill(static_cast<pid_t>(waitedForGame), signal);
}

class StopsPassedOn {
 public:
  explicit StopsPassedOn(pid_t game) {
    waitedForGame = game;
    struct sigaction action {};
    action.sa_handler = PassStopOn;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i)
      ::sigaction(kSignals[i], &action, &before_[i]);
  }
  ~StopsPassedOn() {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
      ::sigaction(kSignals[i], &before_[i], nullptr);
    waitedForGame = 0;
  }
  StopsPassedOn(const StopsPassedOn&) = delete;
  StopsPassedOn& operator=(const StopsPassedOn&) = delete;

 private:
  static constexpr std::array<int, 2> kSignals = {SIGTERM, SIGHUP};
  std::array<struct sigaction, 2> before_{};
};

// Starts the game. The child asks the system to kill it the moment keth-mail ends, even by
// kill -9, and checks that keth-mail did not end before it asked: a game left running
// would go on without its companion and leave a reply that some later run might send.
// Between fork and exec the child calls only what is safe there. The errno of a failed
// start, 0 when it started.
int StartGame(const char* program, char** argv, char** envp, pid_t& pid) {
  const pid_t parent = ::getpid();
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
  pid = ::fork();
  if (pid < 0) {
    const int failure = errno;
    ::close(ends[0]);
    ::close(ends[1]);
    return failure;
  }
  if (pid == 0) {
    ::close(ends[0]);
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
    ::execve(program, argv, envp);
    const int failure = errno;
    [[maybe_unused]] const ssize_t told = ::write(ends[1], &failure, sizeof failure);
    ::_exit(127);
  }
  ::close(ends[1]);
  int failure = 0;
  ssize_t got;
  while ((got = ::read(ends[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  ::close(ends[0]);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return failure;
  }
  return 0;
}

}  // namespace

std::optional<fs::path> GameBeside() {
  return FindGameProgram(RunningProgramFolder());
}

std::string GameMissingWords() {
  return "the game keth is not beside keth-mail in " + RunningProgramFolder().string() +
         " nor in the games folder of an installation";
}

GameRun RunGame(const fs::path& game, const std::string& argument, const fs::path& drive) {
  GameRun run;
  if (::access(game.c_str(), X_OK) != 0) {
    run.words = "the game " + game.string() + " cannot be started: " + std::strerror(errno) +
                " (it belongs beside keth-mail)";
    return run;
  }
  std::vector<std::string> args = {game.string(), argument};
  std::vector<std::string> env = GameEnvironment(drive);
  std::vector<char*> argv = Pointers(args), envp = Pointers(env);
  pid_t pid = 0;
  const int failure = StartGame(game.c_str(), argv.data(), envp.data(), pid);
  if (failure != 0) {
    run.words = "the game " + game.string() + " cannot be started: " + std::strerror(failure);
    return run;
  }
  run.started = true;
  int raw = 0;
  {
    const StopsPassedOn stops(pid);
    while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
  }
  if (WIFEXITED(raw)) {
    run.status = WEXITSTATUS(raw);
    run.words = StatusWords(run.status);
  } else {
    run.words =
        "the game was killed by signal " + std::to_string(WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
  }
  return run;
}

std::string InboundRecordBytes(const Inbound& inbound) {
  std::string record(kInRecordLength, ' ');
  StoreField(record, kPacketName, inbound.packetName);
  StoreField(record, kMessageKind, inbound.kind);
  StoreField(record, kSenderName, inbound.sender);
  StoreField(record, kInMessageText, inbound.text);
  StoreField(record, kBbsCColumn, inbound.cColumn);
  return record;
}

std::optional<Outbound> OutboundOf(const std::string& bytes) {
  if (bytes.size() < static_cast<std::size_t>(kOutRecordLength)) return std::nullopt;
  Outbound outbound;
  outbound.text = TrimRight(FieldText(bytes, kOutMessageText));
  outbound.addressee = TrimRight(FieldText(bytes, kAddresseeName));
  outbound.status = FieldText(bytes, kReplyStatus)[0];
  return outbound;
}

}  // namespace keth::mail
