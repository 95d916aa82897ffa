// Queueing replies and delivering the outbox: the addressee's address is looked up when
// the reply goes out, so a reply queued before its address was known goes once it is.
#include "commands/delivery.h"

#include <ctime>
#include <map>
#include <memory>

#include "games/game_record.h"
#include "games/game_state.h"
#include "message/envelope.h"
#include "message/game_facts.h"
#include "message/message_body.h"
#include "players/config_checks.h"
#include "message/move_words.h"
#include "players/config_checks.h"
#include "store/safe_files.h"
#include "transport/transport_kinds.h"

namespace keth::mail {

namespace {

// Why the reply cannot go yet; "" when it can.
std::string Obstacle(const MailContext& context, const OutboxEntry& entry) {
  const TransportSettings* transport = context.settings.FindTransport(entry.transport);
  if (transport == nullptr) {
    return "the game travels by " + entry.transport +
           ", which is no transport of this station (see keth-mail transport add)";
  }
  if (context.settings.AddressOf(entry.player, entry.transport).empty()) {
    return "the address book has no address of " + entry.player + " on " + entry.transport +
           " (keth-mail address add " + entry.player + " " + entry.transport + " ADDRESS)";
  }
  return "";
}

// The number of the sent entry that records this message in the archive; 0 for none.
int RecordOf(const MailContext& context, const OutboxEntry& entry, const std::string& id) {
  for (const ArchiveEntry& archived : context.archive.Load(entry.game).entries) {
    if (archived.direction == Direction::Sent && MessageOf(archived).envelope.messageId == id)
      return archived.number;
  }
  return 0;
}

// The game text a message answers: the latest message archived in its game before entry
// `before` (0: before none, the latest of all); nothing for a game's first message.
std::optional<std::string> AnsweredText(const MailContext& context, const std::string& game,
                                        int before = 0) {
  std::optional<std::string> text;
  for (const ArchiveEntry& entry : context.archive.Load(game).entries) {
    if (before != 0 && entry.number >= before) break;
    if (entry.direction != Direction::Shown) text = MessageOf(entry).envelope.gameText;
  }
  return text;
}

// The entry's message with the mailboxes as the settings give them now; `before` as for
// AnsweredText.
void Readdress(MailContext& context, OutboxEntry& entry, ParsedMessage& parsed, int before) {
  const std::string address = context.settings.AddressOf(entry.player, entry.transport);
  const TransportSettings& transport = *context.settings.FindTransport(entry.transport);
  Envelope envelope = parsed.envelope;
  envelope.to.mailbox = MailboxOn(context.settings, entry.transport, address);
  envelope.from.mailbox = MailboxOn(context.settings, entry.transport, OwnAddress(transport));
  if (envelope.to.mailbox == parsed.envelope.to.mailbox &&
      envelope.from.mailbox == parsed.envelope.from.mailbox)
    return;
  envelope.move =
      MoveToldOf(AnsweredText(context, entry.game, before), envelope.gameText, envelope.from.player);
  entry.message = ComposeMessage(envelope);
  context.outbox.Replace(entry);
  parsed = ParseMessage(entry.message);
}

// How the delivery of one reply went.
struct Delivery {
  bool waits = false;   // it stays in the outbox
  bool unsure = false;  // the transport may have delivered it all the same
  std::string why;      // why it waits
};

// Records the reply as sent before it is handed to the transport, so that a reply that
// has gone out is never left unrecorded (a full disk, a crash): with no room for the
// record nothing is sent; a delivery that fails for certain takes the record back, and
// one that may have arrived keeps it and leaves the reply in the outbox, to go once more
// (the receiving station drops a true copy).
// The transports of one delivery run, each opened once, so that all the replies that go
// by one server share its time (a silent server costs its timeout's budget once).
using OpenTransports = std::map<std::string, std::unique_ptr<Transport>>;

Transport& TransportFor(MailContext& context, OpenTransports& open,
                        const TransportSettings& settings) {
  std::unique_ptr<Transport>& transport = open[settings.name];
  if (!transport) {
    transport = OpenTransport(settings);
    transport->RemoveLeftovers(context.started);
  }
  return *transport;
}

Delivery DeliverOne(MailContext& context, OpenTransports& open, OutboxEntry& entry) {
  ParsedMessage parsed = ParseMessage(entry.message);
  if (!parsed.ok()) return {true, false, "the reply in the outbox is damaged: " + parsed.error};
  if (const std::string why = Obstacle(context, entry); !why.empty()) return {true, false, why};
  // A reply recorded by an earlier run whose delivery was unsure answers what came before
  // its record; any other answers the latest message of the game.
  const int already = RecordOf(context, entry, parsed.envelope.messageId);
  Readdress(context, entry, parsed, already);
  const std::string described = SentDescription(context, entry.game, already, parsed);
  const TransportSettings& settings = *context.settings.FindTransport(entry.transport);
  const std::string address = context.settings.AddressOf(entry.player, entry.transport);
  int recorded = 0;
  if (already == 0) {
    ArchiveEntry sent;
    sent.direction = Direction::Sent;
    sent.time = LocalTimeText(std::time(nullptr));
    sent.transport = entry.transport;
    sent.note = entry.note;
    sent.message = entry.message;
    try {
      recorded = context.archive.Add(entry.game, sent);
    } catch (const StationError& failure) {
      return {true, false,
              std::string("it could not be recorded in the archive first, so nothing was sent: ") +
                  failure.what()};
    }
  }
  try {
    TransportFor(context, open, settings).Send(address, entry.message);
  } catch (const UnsureDelivery& failure) {
    return {true, true, failure.what()};
  } catch (const TransportError& failure) {
    if (recorded != 0) context.archive.Remove(entry.game, recorded, Direction::Sent);
    return {true, false, failure.what()};
  }
  context.out << "Sent " << described << " to " << entry.player << " (" << address << " on "
              << entry.transport << ").\n";
  try {
    context.outbox.Remove(entry);
  } catch (const StationError& failure) {
    context.err << "keth-mail: the reply to " << entry.player << " in game " << entry.game
                << " was delivered, but it could not be taken out of the outbox: " << failure.what()
                << ". It is recorded as sent; the next keth-mail send sends it once more, and "
                   "your opponent's keth-mail drops that copy.\n";
  }
  return {};
}

}  // namespace

std::string SentDescription(const MailContext& context, const std::string& game, int number,
                            const ParsedMessage& parsed) {
  const std::string& text = parsed.envelope.gameText;
  const MessageFacts facts = ReadMessageFacts(text);
  const MoveTold move =
      MoveToldOf(AnsweredText(context, game, number), text, parsed.envelope.from.player);
  if (KindOf(facts, move) == MoveTold::Kind::Resignation)
    return "your resignation in " + Printable(facts.players[1]) + " v " +
           Printable(facts.players[2]);
  return MoveDescription(facts, move, parsed.envelope.from.player);
}

std::string MailboxOn(const StationSettings& settings, const std::string& transport,
                      const std::string& address) {
  const TransportSettings* found = settings.FindTransport(transport);
  if (found == nullptr || address.empty()) return "";
  try {
    return KindOf(found->kind).mailbox(*found, address);
  } catch (const cfg::Refusal&) {
    return "";
  }
}

void QueueReply(MailContext& context, const Reply& reply) {
  const std::time_t now = std::time(nullptr);
  Envelope envelope;
  const TransportSettings* transport = context.settings.FindTransport(reply.transport);
  const std::string own = transport == nullptr ? "" : OwnAddress(*transport);
  envelope.from = {context.station.LocalUser(), MailboxOn(context.settings, reply.transport, own)};
  envelope.to = {reply.player,
                 MailboxOn(context.settings, reply.transport,
                           context.settings.AddressOf(reply.player, reply.transport))};
  envelope.date = MailDate(now);
  envelope.messageId = NewMessageId(now);
  envelope.inReplyTo = reply.inReplyTo;
  envelope.gameText = reply.gameText;
  envelope.move =
      MoveToldOf(AnsweredText(context, reply.game), reply.gameText, context.station.LocalUser());
  OutboxEntry entry;
  entry.game = reply.game;
  entry.transport = reply.transport;
  entry.player = reply.player;
  entry.queued = LocalTimeText(now);
  entry.note = reply.note;
  entry.message = ComposeMessage(envelope);
  context.outbox.Add(entry);
}

int DeliverOutbox(MailContext& context) {
  int waiting = 0;
  OpenTransports open;
  for (OutboxEntry& entry : context.outbox.Entries()) {
    const Delivery delivery = DeliverOne(context, open, entry);
    if (!delivery.waits) continue;
    ++waiting;
    context.err << "keth-mail: the reply to " << entry.player << " in game " << entry.game;
    if (delivery.unsure) {
      context.err << " may not have been delivered: " << delivery.why
                  << ". It may have arrived all the same; it stays in the outbox and goes again "
                     "with the next keth-mail send or check, and should it arrive twice, your "
                     "opponent's keth-mail drops the copy.\n";
    } else {
      context.err << " was not delivered: " << delivery.why
                  << ". It waits in the outbox and goes with the next keth-mail send or check.\n";
    }
  }
  return waiting;
}

}  // namespace keth::mail
