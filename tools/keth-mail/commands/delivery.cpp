// Queueing replies and delivering the outbox: the addressee's address is looked up when
// the reply goes out, so a reply queued before its address was known goes once it is.
#include "commands/delivery.h"

#include <ctime>

#include "cfg_checks.h"
#include "games/game_record.h"
#include "games/game_state.h"
#include "message/envelope.h"
#include "message/game_facts.h"
#include "message/message_body.h"
#include "message/move_words.h"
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

bool AlreadySent(const MailContext& context, const OutboxEntry& entry, const std::string& id) {
  for (const ArchiveEntry& archived : context.archive.Load(entry.game).entries) {
    if (archived.direction == Direction::Sent && MessageOf(archived).envelope.messageId == id)
      return true;
  }
  return false;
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

// The entry's message with the mailboxes as the settings give them now.
void Readdress(MailContext& context, OutboxEntry& entry, ParsedMessage& parsed) {
  const std::string address = context.settings.AddressOf(entry.player, entry.transport);
  const TransportSettings& transport = *context.settings.FindTransport(entry.transport);
  Envelope envelope = parsed.envelope;
  envelope.to.mailbox = MailboxOn(context.settings, entry.transport, address);
  envelope.from.mailbox = MailboxOn(context.settings, entry.transport, OwnAddress(transport));
  if (envelope.to.mailbox == parsed.envelope.to.mailbox &&
      envelope.from.mailbox == parsed.envelope.from.mailbox)
    return;
  envelope.move =
      MoveToldOf(AnsweredText(context, entry.game), envelope.gameText, envelope.from.player);
  entry.message = ComposeMessage(envelope);
  context.outbox.Replace(entry);
  parsed = ParseMessage(entry.message);
}

std::string Described(const MailContext& context, const OutboxEntry& entry,
                      const ParsedMessage& parsed) {
  return SentDescription(context, entry.game, 0, parsed);
}

// Delivers one entry; returns "" when it went, else why it waits.
std::string DeliverOne(MailContext& context, OutboxEntry& entry) {
  ParsedMessage parsed = ParseMessage(entry.message);
  if (!parsed.ok()) return "the reply in the outbox is damaged: " + parsed.error;
  const std::string described = Described(context, entry, parsed);
  if (AlreadySent(context, entry, parsed.envelope.messageId)) {
    context.outbox.Remove(entry);
    return "";
  }
  if (const std::string why = Obstacle(context, entry); !why.empty()) return why;
  Readdress(context, entry, parsed);
  const TransportSettings& settings = *context.settings.FindTransport(entry.transport);
  const std::string address = context.settings.AddressOf(entry.player, entry.transport);
  try {
    OpenTransport(settings)->Send(address, entry.message);
  } catch (const TransportError& failure) {
    return failure.what();
  }
  ArchiveEntry sent;
  sent.direction = Direction::Sent;
  sent.time = LocalTimeText(std::time(nullptr));
  sent.transport = entry.transport;
  sent.note = entry.note;
  sent.message = entry.message;
  context.archive.Add(entry.game, sent);
  context.outbox.Remove(entry);
  context.out << "Sent " << described << " to " << entry.player << " (" << address << " on "
              << entry.transport << ").\n";
  return "";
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
  for (OutboxEntry& entry : context.outbox.Entries()) {
    const std::string why = DeliverOne(context, entry);
    if (why.empty()) continue;
    ++waiting;
    context.err << "keth-mail: the reply to " << entry.player << " in game " << entry.game
                << " was not delivered: " << why
                << ". It waits in the outbox and goes with the next keth-mail send or check.\n";
  }
  return waiting;
}

}  // namespace keth::mail
