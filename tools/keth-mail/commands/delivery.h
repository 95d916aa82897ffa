// Sending replies: a reply the game made goes into the outbox as the message that will
// travel, and every reply in the outbox is archived as sent, delivered, and only then
// taken out of the outbox.
#pragma once

#include <string>

#include "message/envelope.h"
#include "store/mail_context.h"

namespace keth::mail {

struct Reply {
  std::string game;       // the game's archive key
  std::string transport;  // the transport it travels by
  std::string player;     // the addressee
  std::string gameText;   // the game message text the game wrote
  std::string inReplyTo;  // the Message-ID it answers; "" for a game's first message
  std::string note;       // for the archive ("answers entry 4")
};

// Envelopes the reply and keeps it in the outbox. Throws StationError.
void QueueReply(MailContext& context, const Reply& reply);

// Delivers what waits in the outbox, oldest first. Returns how many replies still wait
// (each with its reason reported).
int DeliverOutbox(MailContext& context);

// What a message this station sends did, for the lines that say it went: "move 4 of ALPHA
// v BRAVO (Black's: E3xG5xE7)", "your resignation in ALPHA v BRAVO". `number` is its
// entry in the archive of `game` (0: not archived yet, it answers the latest entry).
std::string SentDescription(const MailContext& context, const std::string& game, int number,
                            const ParsedMessage& parsed);

// The mailbox of `address` on the transport called `transport`; "" when either is unknown.
std::string MailboxOn(const StationSettings& settings, const std::string& transport,
                      const std::string& address);

}  // namespace keth::mail
