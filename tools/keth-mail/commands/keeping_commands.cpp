// Listing and removing refused arrivals, and moving a game with its waiting replies into
// KETH/MAIL/attic/GAME, where it stays until the user removes it.
#include "commands/keeping_commands.h"

#include <cerrno>
#include <cstdio>
#include <set>

#include "commands/station_games.h"
#include "players/config_checks.h"
#include "games/game_state.h"
#include "message/envelope.h"
#include "message/message_body.h"
#include "store/safe_files.h"

namespace keth::mail {

namespace {

using cfg::Refusal;

std::string MessageIdOf(const RejectedEntry& entry) {
  const ParsedMessage message = ParseMessage(entry.message);
  return Printable(message.envelope.messageId);
}

int ListRejected(MailContext& context) {
  const std::vector<RejectedEntry> entries = context.rejected.Entries();
  if (entries.empty()) {
    context.out << "Nothing was refused.\n";
    return kExitDone;
  }
  for (const RejectedEntry& entry : entries) {
    const std::string id = MessageIdOf(entry);
    context.out << entry.name << "  " << Printable(entry.time) << "  from "
                << Printable(entry.transport) << " (" << Printable(entry.handle) << ")\n"
                << "  Message-ID: " << (id.empty() ? "none" : id) << "\n"
                << "  refused: " << Printable(entry.reason) << "\n";
  }
  context.out << entries.size() << (entries.size() == 1 ? " message" : " messages") << " in "
              << context.rejected.folder().string()
              << "; keth-mail rejected remove NAME (or --all) removes them.\n";
  return kExitDone;
}

// The entries `names` stand for: "N", "N.txt" or a Message-ID; all of them for --all.
// Refused, before anything is removed, when a name fits none.
std::vector<std::string> Chosen(const std::vector<RejectedEntry>& entries,
                                const std::vector<std::string>& names) {
  std::set<std::string> chosen;
  for (const std::string& name : names) {
    bool found = false;
    for (const RejectedEntry& entry : entries) {
      if (name == "--all" || entry.name == name || entry.name == name + ".txt" ||
          (!name.empty() && name[0] == '<' && MessageIdOf(entry) == name)) {
        chosen.insert(entry.name);
        found = true;
      }
    }
    if (!found && name != "--all")
      throw Refusal{"no refused message is called " + cfg::Quoted(name) +
                    " (see keth-mail rejected)"};
  }
  return {chosen.begin(), chosen.end()};
}

int RemoveRejected(MailContext& context, const std::vector<std::string>& names) {
  if (names.empty()) throw Refusal{"usage: keth-mail rejected remove NAME...|--all"};
  for (const std::string& name : Chosen(context.rejected.Entries(), names)) {
    if (context.rejected.Remove(name)) context.out << "Removed " << name << ".\n";
  }
  return kExitDone;
}

// A folder of the attic for the game that is not there yet: KEY, else KEY.2, KEY.3, ...
std::filesystem::path AtticFolder(const StationPaths& paths, const std::string& key) {
  MakePrivateFolder(paths.attic);
  for (int n = 1;; ++n) {
    const std::filesystem::path folder =
        paths.attic / (n == 1 ? key : key + "." + std::to_string(n));
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder, ec))) return folder;
  }
}

void MoveInto(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0)
    throw StationError("cannot move " + from.string() + " to " + to.string() + ": " +
                       ReasonOf(errno));
}

}  // namespace

int RejectedCommand(MailContext& context, const std::vector<std::string>& args) {
  if (args.size() == 1) return ListRejected(context);
  if (args[1] == "remove")
    return RemoveRejected(context, std::vector<std::string>(args.begin() + 2, args.end()));
  throw Refusal{"usage: keth-mail rejected [remove NAME...|--all]"};
}

int ForgetGame(MailContext& context, const std::vector<std::string>& args) {
  if (args.size() != 2) throw Refusal{"usage: keth-mail forget GAME"};
  const StationGames games = LoadStationGames(context);
  const GameState& state = NamedGame(games.states, args[1]);
  const std::filesystem::path attic = AtticFolder(context.station.paths(), state.key);
  const std::filesystem::path archived = context.archive.FolderOf(state.key);
  std::error_code ec;
  if (std::filesystem::is_directory(archived, ec)) {
    MoveInto(archived, attic);
  } else {
    MakeFolders(attic);
  }
  int replies = 0;
  for (const OutboxEntry& entry : games.outbox) {
    if (entry.game != state.key) continue;
    MoveInto(context.station.paths().outbox / entry.name, attic / ("outbox-" + entry.name));
    ++replies;
  }
  context.out << "Forgot the game " << state.key
              << (state.opponent.empty() ? "" : " against " + Printable(state.opponent));
  if (replies > 0)
    context.out << " with its " << replies << " unsent repl" << (replies == 1 ? "y" : "ies");
  context.out << "; it is kept in " << attic.string() << ".\n";
  return kExitDone;
}

}  // namespace keth::mail
