// The form in which a game message travels on every transport: one Internet mail message
// with headers naming the game and the move, a body a person reads in any mail program,
// and the exact game message text as a checked block.
#pragma once

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "game_block.h"
#include "transport.h"

namespace keth::mail {

// Who sends or receives: the player's name as the game knows it, and the mailbox on the
// transport ("bravo@shared.invalid", "bravo@example.org").
struct Party {
  std::string player;
  std::string mailbox;
};

struct Envelope {
  Party from, to;
  std::string date;       // as in the Date header
  std::string messageId;  // "<...>"
  std::string inReplyTo;  // "<...>", "" for the first message of a game
  std::string gameText;   // the game message text, exact
};

inline constexpr const char* kEnvelopeFormat = "1";

// The whole message, lines ended by "\n", every line at most 76 characters and 7-bit.
std::string ComposeMessage(const Envelope& envelope);

// A message as read back: every header (names in small letters, folded lines joined, the
// first of each name) and what the game fields say.
struct ParsedMessage {
  std::map<std::string, std::string> headers;
  Envelope envelope;       // gameText as the block holds it
  std::string gameHeader;  // X-Keth-Game
  std::string error;       // why it cannot be taken as a game message; "" when it can
  std::string damage;      // why its game text is not the one sent; "" when it is
  bool ok() const { return error.empty(); }
};
ParsedMessage ParseMessage(const std::string& text);

// The X-Keth-Game value of a game text: its date and identifier.
std::string GameHeaderOf(const std::string& gameText);

// The lines of a mail text or a server's answer, each without the "\r" of a CRLF end.
std::vector<std::string> MailTextLines(const std::string& text);

// "Sat, 07 Mar 2026 14:05:33 +0100" for the local time `t`.
std::string MailDate(std::time_t t);

// A new message identifier "<keth.YYYYMMDDTHHMMSS.RANDOM@keth-mail.invalid>".
std::string NewMessageId(std::time_t t);

}  // namespace keth::mail
