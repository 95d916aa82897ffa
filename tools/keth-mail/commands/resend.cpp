// keth-mail resend: the last message this station sent in a game goes out once more, byte
// for byte, for an opponent whose copy was lost or damaged on the way.
#include "players/config_checks.h"
#include "commands/delivery.h"
#include "commands/game_commands.h"
#include "commands/station_games.h"
#include "games/game_state.h"
#include "message/message_body.h"
#include "store/safe_files.h"
#include "transport/transport_kinds.h"

namespace keth::mail {

namespace {

using cfg::Refusal;

// The game's last entry sent by this station; throws Refusal when there is none or when a
// later reply still waits in the outbox.
const ArchiveEntry& LastSent(const ArchivedGame& game, const std::vector<OutboxEntry>& outbox) {
  for (const OutboxEntry& entry : outbox) {
    if (entry.game == game.key)
      throw Refusal{"your latest reply in the game " + game.key +
                    " has not gone yet: it waits in the outbox, and keth-mail send delivers it"};
  }
  const ArchiveEntry* last = nullptr;
  for (const ArchiveEntry& entry : game.entries) {
    if (entry.direction == Direction::Sent) last = &entry;
  }
  if (last == nullptr)
    throw Refusal{"this station has sent nothing in the game " + game.key + " yet"};
  return *last;
}

}  // namespace

int ResendGame(MailContext& context, const std::vector<std::string>& args) {
  if (args.size() != 2) throw Refusal{"usage: keth-mail resend GAME"};
  const StationGames games = LoadStationGames(context);
  const GameState& state = NamedGame(games.states, args[1]);
  const ArchivedGame game = context.archive.Load(state.key);
  const ArchiveEntry& entry = LastSent(game, games.outbox);
  const ParsedMessage parsed = ParseMessage(entry.message);
  if (!parsed.ok())
    throw StationError("the entry " + std::to_string(entry.number) + " of the game " + game.key +
                       " cannot be read as a message: " + parsed.error);
  const std::string& player = parsed.envelope.to.player;
  const TransportSettings* transport = context.settings.FindTransport(entry.transport);
  if (transport == nullptr)
    throw Refusal{"the game travels by " + entry.transport +
                  ", which is no transport of this station (see keth-mail transport add)"};
  const std::string address = context.settings.AddressOf(player, entry.transport);
  if (address.empty())
    throw Refusal{"the address book has no address of " + Printable(player) + " on " +
                  entry.transport};
  const std::string described = SentDescription(context, game.key, entry.number, parsed);
  try {
    OpenTransport(*transport)->Send(address, entry.message);
  } catch (const TransportError& failure) {
    context.err << "keth-mail: " << described << " was not sent again: " << failure.what() << "\n";
    return kExitFailed;
  }
  context.out << "Sent " << described << " again to " << Printable(player) << " (" << address
              << " on " << entry.transport << "), the same message as entry " << entry.number
              << ".\n";
  return kExitDone;
}

}  // namespace keth::mail
