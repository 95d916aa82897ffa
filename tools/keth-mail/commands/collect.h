// Collecting: every message waiting on every transport is read, filed into the archive
// under its game (or set aside with its reason when it is no sound game message for this
// station) and only then taken off the transport. A message never starts a game unless it
// is a sound first move, and one that fails the check joins a game only when no message
// waits in it; a copy is a copy only when its text is the same.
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
  bool damaged = false;  // its game text does not match its length or checksum
};
using ArchiveIndex = std::vector<IndexedEntry>;
ArchiveIndex IndexArchive(const std::vector<ArchivedGame>& games);

// The archive key of the game a received message belongs to: the game of the message
// it answers (In-Reply-To), else the game its text names (which its header must name too).
std::string GameKeyFor(const ArchiveIndex& index, const ParsedMessage& message);

}  // namespace keth::mail
