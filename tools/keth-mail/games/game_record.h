// A game's messages in the order they were made (archived, then waiting in the outbox),
// with the move each one made worked out by the move check; what show and export read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "games/pdn.h"
#include "message/envelope.h"
#include "message/envelope_fields.h"
#include "store/game_archive.h"
#include "store/outbox.h"

namespace keth::mail {

struct GameMessage {
  std::string where;      // "sent", "received" or "outbox"
  int number = 0;         // the archive entry's number; 0 in the outbox
  std::string time;       // when it was sent, received or queued
  std::string sender;     // the player who sent it
  std::string text;       // its game text
  bool setAside = false;  // a copy that another message of the same move set aside
};

// The messages of the game for `localUser`'s station.
std::vector<GameMessage> GameMessages(const ArchivedGame& game,
                                      const std::vector<OutboxEntry>& outbox,
                                      const std::string& localUser);

// The move the message made after the one before it, as a mail and the tool's lines tell
// it; of kind Unknown when it does not follow by a legal move.
MoveTold MoveToldOf(const std::optional<std::string>& before, const std::string& text,
                    const std::string& sender);

// What a received message did in its game, for the tool's lines: "move 4 of ALPHA v
// BRAVO (Black's: E3xG5xE7)", worked out against what this station sent last in `game`.
std::string ReceivedDescription(const ArchivedGame& game, const std::vector<OutboxEntry>& outbox,
                                const ParsedMessage& message);

// The text the game is started with to show a received message to `localUser`: the text
// as it came, except that a result whose move took the last piece (which the game records
// with an empty "LASTMOVE=") gets every hop of that move there, so that the result screen
// marks the winning move; only when the text still fits the game's 1500 characters.
std::string ShownText(const std::optional<std::string>& lastSent, const std::string& text,
                      const std::string& localUser);

// The messages as the PDN export takes them: those set aside left out.
std::vector<PdnMessage> PdnMessages(const std::vector<GameMessage>& messages);

}  // namespace keth::mail
