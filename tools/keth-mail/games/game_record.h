// A game's messages in the order they were made (archived, then waiting in the outbox),
// with the move each one made worked out by the move check; what show and export read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "games/pdn.h"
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

// The move the message made after the one before it (nothing before a game's first
// message): "C3-D4", "C3xE5xG7", "resigns"; "" when it does not follow by a legal move.
std::string MoveText(const std::optional<std::string>& before, const GameMessage& message);

// The messages as the PDN export takes them: those set aside left out.
std::vector<PdnMessage> PdnMessages(const std::vector<GameMessage>& messages);

}  // namespace keth::mail
