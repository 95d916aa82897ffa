// keth-mail's command dispatch: --help and --version, the station from --drive, the lock
// for every command that changes the station, and failures turned into exit statuses.
#include "commands/mail_tool.h"

#include <ctime>
#include <functional>
#include <map>

#include "about/program_info.h"
#include "commands/game_commands.h"
#include "commands/keeping_commands.h"
#include "commands/setup_commands.h"
#include "desktop/notification_bus.h"
#include "machine/platform_error.h"
#include "players/config_checks.h"
#include "station/drive_choice.h"
#include "store/leftovers.h"
#include "store/mail_context.h"
#include "store/safe_files.h"
#include "store/station_lock.h"
#include "transport/transport.h"

namespace keth::mail {

namespace {

using Args = std::vector<std::string>;

struct Command {
  bool changes;  // takes the station's lock
  std::function<int(MailContext&, const Args&)> run;
};

int Done(const std::function<void()>& work) {
  work();
  return kExitDone;
}

const std::map<std::string, Command>& Commands() {
  static const std::map<std::string, Command> commands = {
      {"transport",
       {true,
        [](MailContext& c, const Args& a) {
          return Done([&] { RunTransportCommand(c, Args(a.begin() + 1, a.end())); });
        }}},
      {"address",
       {true,
        [](MailContext& c, const Args& a) {
          return Done([&] { RunAddressCommand(c, Args(a.begin() + 1, a.end())); });
        }}},
      {"artwork",
       {true,
        [](MailContext& c, const Args& a) { return Done([&] { RunArtworkCommand(c, a); }); }}},
      {"new",
       {true, [](MailContext& c, const Args& a) { return a.size() == 1 ? NewGame(c) : -1; }}},
      {"check",
       {true,
        [](MailContext& c, const Args& a) {
          if (a.size() >= 2 && a[1] == "--notify") return CheckAndNotify(c, a);
          return a.size() == 1 ? CheckMail(c) : -1;
        }}},
      {"play", {true, [](MailContext& c, const Args& a) { return PlayGame(c, a); }}},
      {"send",
       {true, [](MailContext& c, const Args& a) { return a.size() == 1 ? SendOutbox(c) : -1; }}},
      {"list",
       {false, [](MailContext& c, const Args& a) { return a.size() == 1 ? ListGames(c) : -1; }}},
      {"show", {false, [](MailContext& c, const Args& a) { return ShowGame(c, a); }}},
      {"export", {false, [](MailContext& c, const Args& a) { return ExportGames(c, a); }}},
      // What the station keeps: refused arrivals, forgotten games.
      {"rejected", {true, [](MailContext& c, const Args& a) { return RejectedCommand(c, a); }}},
      {"forget", {true, [](MailContext& c, const Args& a) { return ForgetGame(c, a); }}},
      // Daily use beside the game commands.
      {"resend", {true, [](MailContext& c, const Args& a) { return ResendGame(c, a); }}},
      // These take the lock for each check themselves, and wait without it.
      {"watch", {false, [](MailContext& c, const Args& a) { return WatchStation(c, a); }}},
  };
  return commands;
}

// Read-only uses of the set-up commands need no lock.
bool Changes(const Command& command, const Args& args) {
  if (!command.changes) return false;
  if (args[0] == "check" && args.size() >= 2 && args[1] == "--notify") return false;
  if (args[0] == "artwork") return args.size() > 1;
  if (args[0] == "rejected") return args.size() > 1;
  const bool setUp = args[0] == "transport" || args[0] == "address";
  return !(setUp && args.size() >= 2 && (args[1] == "show" || args[1] == "test"));
}

int RunCommand(const std::filesystem::path& drive, const Args& args, std::ostream& out,
               std::ostream& err) {
  const auto found = Commands().find(args[0]);
  if (found == Commands().end())
    throw cfg::Refusal{"unknown command " + cfg::Quoted(args[0]) + " (see keth-mail --help)"};
  Station station(drive);
  std::optional<StationLock> lock;
  timespec started = PreciseNow();
  if (Changes(found->second, args)) {
    lock.emplace(station.paths().lock, args[0]);
    started = PreciseNow();
    RemoveStationLeftovers(station.paths(), started);
  }
  MailContext context(station, out, err);
  context.started = started;
  const int status = found->second.run(context, args);
  if (status < 0) throw cfg::Refusal{"usage: keth-mail " + args[0] + " (see keth-mail --help)"};
  return status;
}

int Guarded(const std::function<int()>& work, std::ostream& err) {
  try {
    return work();
  } catch (const cfg::Refusal& refusal) {
    err << "keth-mail: " << refusal.message << "; nothing was changed\n";
    return kExitRefused;
  } catch (const StationBusy& busy) {
    err << "keth-mail: " << busy.what() << "\n";
    return kExitBusy;
  } catch (const StationError& failure) {
    err << "keth-mail: " << failure.what() << "\n";
    return kExitFailed;
  } catch (const TransportError& failure) {
    err << "keth-mail: " << failure.what() << "\n";
    return kExitFailed;
  } catch (const PlatformError& failure) {
    err << "keth-mail: " << DescribePlatformError(failure) << "\n";
    return kExitFailed;
  } catch (const DesktopError& failure) {
    err << "keth-mail: " << failure.what() << "\n";
    return kExitFailed;
  }
}

}  // namespace

int RunMailTool(Args args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    out << MailUsageText();
    return kExitDone;
  }
  if (!args.empty() && args[0] == "--version") {
    out << VersionText("keth-mail") << "\n";
    return kExitDone;
  }
  return Guarded(
      [&] {
        std::string error;
        const std::optional<std::string> option = TakeDriveOption(args, error);
        if (!error.empty()) throw cfg::Refusal{error};
        if (args.empty()) throw cfg::Refusal{"no command given (see keth-mail --help)"};
        if (args[0] == "--help" || args[0] == "-h") {
          out << MailUsageText();
          return kExitDone;
        }
        bool made = false;
        const std::filesystem::path drive = ChooseStationDrive(option, made);
        if (made)
          out << "Made a new station in " << drive.string()
              << " with the game's bundled artwork.\n";
        return RunCommand(drive, args, out, err);
      },
      err);
}

std::vector<std::string> MailCommandNames() {
  std::vector<std::string> names;
  for (const auto& [name, command] : Commands()) names.push_back(name);
  return names;
}

std::string MailUsageText() {
  return R"(Usage: keth-mail [--drive FOLDER] COMMAND [ARGUMENTS]

Plays draughts by mail: sends your moves to your opponents, collects theirs, checks
each received move against the rules, and starts the game keth for every move. The
station is the game's drive folder FOLDER, else $KETH_DRIVE, else the game's default
drive folder; a new folder is filled with the game's bundled artwork first.

Setting up (set the local user with keth-cfg user NAME first):
  transport add NAME --path FOLDER --address ADDRESS [--description TEXT]
                    a folder transport: FOLDER is shared by both stations (a synced
                    folder, a network share, a disk), ADDRESS is this station's name
                    in it (small letters, digits, "-"); NAME (8 characters at most)
                    also becomes a BBS of the game's BBS list
  transport add NAME --kind mail --address ADDRESS --smtp URL --imap URL
                    --account LOGIN [--password-file FILE | --password-command CMD]
                    [--ca-file FILE] [--read-folder FOLDER] [--handled-folder FOLDER]
                    [--timeout SECONDS] [--description TEXT]
                    an e-mail transport: ADDRESS is your e-mail address; URL is
                    smtps://HOST:465 or smtp://HOST:587 (STARTTLS), imaps://HOST:993
                    or imap://HOST:143 (STARTTLS); LOGIN your account's login name;
                    the password comes from FILE (only you may read it), from the
                    first line CMD prints, or else from the terminal; game messages
                    are read from FOLDER (INBOX) and moved into FOLDER (Keth)
  transport add NAME --kind KIND [--set KEY=VALUE ...]
                    a transport of another kind, with that kind's own keys
  transport change NAME [--path FOLDER] [--address ADDRESS] [--description TEXT]
                    [--set KEY=VALUE] [--unset KEY] [any option of its kind]
  transport remove NAME
  transport show
  transport test NAME
                    tries the transport without sending or taking anything: the folder
                    read and written, or the servers' logins and the mail folders; says
                    what works and what to fix
  address add PLAYER TRANSPORT ADDRESS
                    PLAYER's address on TRANSPORT, PLAYER as the game's player list
                    names them (added to that list when missing)
  address change PLAYER TRANSPORT ADDRESS
  address remove PLAYER [TRANSPORT]
  address show
  artwork [PREFIX|auto]
                    the game's command line: the folder of its board pictures, such
                    as 'C:\ART' (auto: the drive's root, where the bundled ones are)

Playing:
  new               starts the game to set up a new game: you choose the opponent and
                    the transport (the BBS) in it and make the first move
  check [--notify [--wait MINUTES]]
                    sends what waits in the outbox, collects the messages waiting on
                    every transport into the archive, and lists the games; --notify
                    shows a desktop notice for every move that came, whose Play button
                    starts keth-mail play, for as long as a notice is shown (at most
                    MINUTES, 30)
  watch [--every MINUTES]
                    checks at once and then every MINUTES (5), with a notice for every
                    move that comes, until stopped (Ctrl-C)
  play [GAME] [--anyway]
                    starts the game on the move that waits for you (the oldest one
                    when GAME is not given) and sends your reply; a received move that
                    fails the check is played only with --anyway
  send              sends the replies that wait in the outbox
  list              the games: opponent, moves, whose turn, last activity
  show GAME [--move N]
                    a game's messages with their moves and notes, and its board (after
                    move N: 12 the whole move 12, 12b Black's, 12w White's, 0 the start)
  resend GAME       sends the last message this station sent in the game again, byte
                    for byte, for an opponent whose copy was lost or damaged
  export GAME|--all [--output FILE] [--no-comments]
                    the games in Portable Draughts Notation

Keeping:
  rejected          the messages refused on arrival (kept in KETH/MAIL/rejected),
                    each with its Message-ID and why it was refused
  rejected remove NAME...|--all
                    removes refused messages, named as rejected lists them or by
                    their Message-ID
  forget GAME       takes a game off the list: it moves, with any reply of it not
                    yet sent, into KETH/MAIL/attic, where it stays until you remove it

GAME is a game's key as list shows it, its identifier, its date and identifier as the
mail header X-Keth-Game prints them, the start of its key, or the opponent's name. Moves
are counted as players count them: Black (player one) and White each make move 1, 2, ...
The variables KETH_HOST, KETH_KEYS, KETH_SCREENSHOT, KETH_SOUNDLOG and KETH_CLOCK are
passed on to the game.

A mail transport waits at most its timeout (60 seconds unless set) for any answer of a
server, and a command ends its work with one server within three times that; a reply a
silent server may have taken stays in the outbox, said to be unsure, and goes again.

Exit status: 0 done; 1 a file, a transport or the game failed; 2 a bad command or value
(nothing was changed); 3 a received move failed the check and was not played; 4 a reply
could not be delivered and waits in the outbox; 5 another keth-mail is working on this
station.

)" + ManualPageLine("keth-mail", 1) +
         "\n";
}

}  // namespace keth::mail
