// Collecting: every message waiting on every transport is read, filed into the archive
// under its game (or set aside with its reason when it is no sound game message for this
// station) and only then taken off the transport.
#pragma once

#include <string>
#include <vector>

#include "message/envelope.h"
#include "store/mail_context.h"

namespace keth::mail {

// Returns false when a transport could not be read (its reason reported).
bool CollectArrivals(MailContext& context);

// What collecting needs to know of each archived message, read once.
struct IndexedEntry {
  std::string key;
  int number = 0;
  Direction direction = Direction::Received;
  std::string messageId, gameHeader, gameText;
};
using ArchiveIndex = std::vector<IndexedEntry>;
ArchiveIndex IndexArchive(const std::vector<ArchivedGame>& games);

// The archive key of the game a received message belongs to: the game of the message
// it answers (In-Reply-To), else the game its X-Keth-Game header names, else the game
// its text names.
std::string GameKeyFor(const ArchiveIndex& index, const ParsedMessage& message);

}  // namespace keth::mail
