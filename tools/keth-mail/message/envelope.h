// The form in which a game message travels on every transport: one Internet mail message
// with headers naming the game and the move, a body a person reads in any mail program,
// and the exact game message text as a checked block.
#pragma once

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "message/envelope_fields.h"
#include "message/game_block.h"
#include "transport/transport.h"

namespace keth::mail {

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

// "Sat, 07 Mar 2026 14:05:33 +0100" for the local time `t`.
std::string MailDate(std::time_t t);

// A new message identifier "<keth.YYYYMMDDTHHMMSS.RANDOM@keth-mail.invalid>".
std::string NewMessageId(std::time_t t);

}  // namespace keth::mail
