// keth-mail watch and check --notify: the station checked (under its lock), a desktop
// notice for every message that came for this station, and keth-mail play started when
// the player chooses the notice's action; waiting costs nothing but a poll.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>

#include "players/config_checks.h"
#include "check/arrival_check.h"
#include "commands/collect.h"
#include "commands/delivery.h"
#include "commands/game_commands.h"
#include "desktop/move_notices.h"
#include "games/game_record.h"
#include "store/safe_files.h"
#include "store/station_lock.h"

extern char** environ;

namespace keth::mail {

namespace {

using cfg::Refusal;
using Clock = std::chrono::steady_clock;

// The stops (TERM, INT, HUP) and the ends of children, read from a signalfd: blocked in
// keth-mail while it watches, unblocked again in the programs it starts.
class Signals {
 public:
  Signals() {
    sigemptyset(&set_);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&set_, signal);
    ::sigprocmask(SIG_BLOCK, &set_, &before_);
    fd_ = ::signalfd(-1, &set_, SFD_CLOEXEC | SFD_NONBLOCK);
  }
  ~Signals() {
    if (fd_ >= 0) ::close(fd_);
    ::sigprocmask(SIG_SETMASK, &before_, nullptr);
  }
  Signals(const Signals&) = delete;
  Signals& operator=(const Signals&) = delete;

  int fd() const { return fd_; }
  const sigset_t& before() const { return before_; }
  // Takes what came; true when a stop was among it.
  bool Stopped() {
    signalfd_siginfo info{};
    while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      if (info.ssi_signo != SIGCHLD) stopped_ = true;
    }
    return stopped_;
  }

 private:
  sigset_t set_{}, before_{};
  int fd_ = -1;
  bool stopped_ = false;
};

// What one watch waits for: the notices on the screen (by id, with their game) and the
// plays started from them (by process id, with their game).
struct Waiting {
  std::map<std::uint32_t, std::string> shown;
  std::map<pid_t, std::string> plays;
};

// Starts this keth-mail as `keth-mail --drive DRIVE play GAME`, with the signals as they
// were before the watch; 0 when it cannot be started (said on `err`).
pid_t StartPlay(const std::filesystem::path& drive, const std::string& key, const Signals& signals,
                std::ostream& err) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::vector<std::string> args = {ec ? std::string("keth-mail") : self.string(), "--drive",
                                   drive.string(), "play", key};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setsigmask(&attributes, &signals.before());
  pid_t pid = 0;
  const int failure = ::posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (failure == 0) return pid;
  err << "keth-mail: keth-mail play " << key << " cannot be started: " << ReasonOf(failure) << "\n";
  return 0;
}

// Takes the plays that have ended and says how those that failed ended.
void ReapPlays(Waiting& waiting, std::ostream& err) {
  for (auto it = waiting.plays.begin(); it != waiting.plays.end();) {
    int raw = 0;
    if (::waitpid(it->first, &raw, WNOHANG) != it->first) {
      ++it;
      continue;
    }
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) {
      err << "keth-mail: keth-mail play " << it->second << " ended "
          << (WIFEXITED(raw) ? "with the status " + std::to_string(WEXITSTATUS(raw))
                             : std::string("by a signal"))
          << "\n";
    }
    it = waiting.plays.erase(it);
  }
}

void TakeAnswers(NotificationBus& bus, Waiting& waiting, const std::filesystem::path& drive,
                 const Signals& signals, MailContext& context) {
  for (const NoticeAnswer& answer : bus.Answers()) {
    const auto found = waiting.shown.find(answer.id);
    if (found == waiting.shown.end()) continue;  // another program's notice
    const std::string key = found->second;
    waiting.shown.erase(found);
    if (answer.kind != NoticeAnswer::Kind::Action) continue;
    bus.Withdraw(answer.id);
    context.out << "Starting keth-mail play " << key << " from the notice.\n";
    context.out.flush();
    if (const pid_t pid = StartPlay(drive, key, signals, context.err)) waiting.plays[pid] = key;
  }
}

// Waits for the desktop's answers and the plays until `until`; with `untilIdle`, only as
// long as a notice is shown (and then for the plays started from them). Returns false
// when a stop came, once the plays have ended.
bool WaitForAnswers(NotificationBus& bus, Signals& signals, Waiting& waiting, MailContext& context,
                    Clock::time_point until, bool untilIdle) {
  const std::filesystem::path drive = context.station.paths().drive;
  for (;;) {
    ReapPlays(waiting, context.err);
    TakeAnswers(bus, waiting, drive, signals, context);
    if (signals.Stopped()) {
      // A play started from a notice is the player's own game in its window: it is left to
      // end as the player ends it, and waited for.
      for (const auto& [pid, key] : waiting.plays) {
        context.out << "Waiting for keth-mail play " << key << " to end.\n";
        context.out.flush();
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
      }
      waiting.plays.clear();
      return false;
    }
    const Clock::time_point now = Clock::now();
    if (untilIdle && now >= until) waiting.shown.clear();  // no longer waited for
    if (untilIdle && waiting.shown.empty() && waiting.plays.empty()) return true;
    if (!untilIdle && now >= until) return true;
    int timeout = -1;
    if (!waiting.shown.empty() || !untilIdle) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
      timeout = static_cast<int>(std::min<long long>(left.count() + 1, 24LL * 3600 * 1000));
    }
    pollfd fds[2] = {{bus.Descriptor(), POLLIN, 0}, {signals.fd(), POLLIN, 0}};
    if (::poll(fds, 2, timeout) < 0 && errno != EINTR)
      throw StationError("waiting for the desktop failed: " + ReasonOf(errno));
  }
}

// One check under the station's lock; `list` lists the games afterwards as check does.
// Returns the check's status; `notices` gets a notice for each game whose message is new.
int CheckRound(Station& station, std::ostream& out, std::ostream& err, bool list,
               std::vector<std::pair<std::string, Notice>>& notices) {
  const StationLock lock(station.paths().lock, "check");
  MailContext context(station, out, err);
  const std::string user = station.LocalUser();
  if (user.empty())
    throw Refusal{"this station has no local user yet: set it with keth-cfg user NAME"};
  const std::vector<GameState> before =
      GameStates(context.archive.LoadAll(), context.outbox.Entries(), user);
  int status = kExitDone;
  if (list) {
    status = CheckMail(context);
  } else {
    const int waiting = DeliverOutbox(context);
    status = !CollectArrivals(context) ? kExitFailed : waiting == 0 ? kExitDone : kExitUndelivered;
  }
  const std::vector<OutboxEntry> outbox = context.outbox.Entries();
  const std::vector<GameState> after = GameStates(context.archive.LoadAll(), outbox, user);
  for (const GameState* state : NewlyWaiting(before, after)) {
    const ArchivedGame game = context.archive.Load(state->key);
    for (const ArchiveEntry& entry : game.entries) {
      if (entry.number != state->waiting) continue;
      const ParsedMessage message = MessageOf(entry);
      const ArrivalVerdict verdict = CheckArrival(LastSentText(game, outbox), message, user);
      notices.emplace_back(state->key,
                           MoveNotice(*state, ReceivedDescription(game, outbox, message),
                                      verdict.passes() ? "" : verdict.problems[0]));
    }
  }
  return status;
}

void ShowNotices(NotificationBus& bus, Waiting& waiting,
                 const std::vector<std::pair<std::string, Notice>>& notices, std::ostream& out) {
  for (const auto& [key, notice] : notices) {
    waiting.shown[bus.Show(notice)] = key;
    out << "Showed a notice: " << notice.summary << "\n";
  }
}

// A number of minutes from 1 to 1440 given to `option`.
int Minutes(const std::string& option, const std::string& text) {
  const bool digits = !text.empty() && text.size() <= 4 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  const int minutes = digits ? std::stoi(text) : 0;
  if (minutes < 1 || minutes > 1440)
    throw Refusal{option + " takes a number of minutes from 1 to 1440, not " + cfg::Quoted(text)};
  return minutes;
}

// `--NAME MINUTES` among `args` from index `from` on, else `fallback`; nothing else is
// taken.
int MinutesOption(const std::vector<std::string>& args, std::size_t from, const std::string& name,
                  int fallback, const std::string& usage) {
  int minutes = fallback;
  for (std::size_t i = from; i < args.size(); i += 2) {
    if (args[i] != name || i + 1 >= args.size()) throw Refusal{usage};
    minutes = Minutes(name, args[i + 1]);
  }
  return minutes;
}

}  // namespace

int CheckAndNotify(MailContext& context, const std::vector<std::string>& args) {
  const int wait = MinutesOption(args, 2, "--wait", kNoticeWaitMinutes,
                                 "usage: keth-mail check [--notify [--wait MINUTES]]");
  std::unique_ptr<NotificationBus> bus;
  std::string busFailure;
  try {
    bus = std::make_unique<NotificationBus>(SessionBusAddress());
  } catch (const DesktopError& failure) {
    busFailure = failure.what();
  }
  Signals signals;
  std::vector<std::pair<std::string, Notice>> notices;
  const int status = CheckRound(context.station, context.out, context.err, true, notices);
  context.out.flush();  // a timer's journal shows the check before the wait
  if (!bus) {
    context.err << "keth-mail: no notice can be shown: " << busFailure << "\n";
    return status == kExitDone ? kExitFailed : status;
  }
  Waiting waiting;
  try {
    ShowNotices(*bus, waiting, notices, context.out);
    WaitForAnswers(*bus, signals, waiting, context, Clock::now() + std::chrono::minutes(wait),
                   true);
  } catch (const DesktopError& failure) {
    context.err << "keth-mail: " << failure.what() << "\n";
    return status == kExitDone ? kExitFailed : status;
  }
  return status;
}

int WatchStation(MailContext& context, const std::vector<std::string>& args) {
  const int every = MinutesOption(args, 1, "--every", kWatchEveryMinutes,
                                  "usage: keth-mail watch [--every MINUTES]");
  NotificationBus bus(SessionBusAddress());
  Signals signals;
  Waiting waiting;
  context.out << "Watching the station: a check every " << every
              << (every == 1 ? " minute" : " minutes") << ", a notice for every move that comes "
              << "(stop with Ctrl-C).\n";
  for (;;) {
    const Clock::time_point next = Clock::now() + std::chrono::minutes(every);
    std::vector<std::pair<std::string, Notice>> notices;
    try {
      CheckRound(context.station, context.out, context.err, false, notices);
    } catch (const StationBusy&) {
      context.err << "keth-mail: another keth-mail is working on this station; the next check "
                     "is in "
                  << every << (every == 1 ? " minute" : " minutes") << "\n";
    } catch (const StationError& failure) {
      context.err << "keth-mail: " << failure.what() << "\n";
    }
    ShowNotices(bus, waiting, notices, context.out);
    context.out.flush();
    if (!WaitForAnswers(bus, signals, waiting, context, next, false)) break;
  }
  context.out << "Stopped watching the station.\n";
  return kExitDone;
}

}  // namespace keth::mail
