// Filing arrivals: refused ones into KETH/MAIL/rejected with their reason, copies of
// messages already archived dropped with a notice, the rest into the game archive.
#include "commands/collect.h"

#include <ctime>

#include "games/game_record.h"
#include "games/game_state.h"
#include "message/game_facts.h"
#include "message/message_body.h"
#include "store/safe_files.h"
#include "transport/transport_kinds.h"

namespace keth::mail {

namespace {

// Why an arrival is not taken as a message for this station; "" when it is.
std::string RefusalOf(const ParsedMessage& message, const std::string& localUser) {
  if (!message.ok()) return message.error;
  const std::string& addressee = message.envelope.to.player;
  if (addressee != localUser) {
    return "it is addressed to " +
           (addressee.empty() ? std::string("nobody") : Printable(addressee)) + ", not to " +
           localUser + ", who sits at this station";
  }
  return "";
}

void SetAside(MailContext& context, const std::string& transport, const Arrival& arrival,
              const std::string& why) {
  const std::string time = LocalTimeText(std::time(nullptr));
  const std::string text = "Keth-Rejected: 1\nTime: " + time + "\nTransport: " + transport +
                           "\nHandle: " + arrival.handle + "\nReason: " + why + "\n\n" +
                           arrival.text;
  const auto path = context.station.paths().rejected;
  for (std::size_t number = FolderNames(path).size() + 1;; ++number) {
    const std::filesystem::path file = path / (std::to_string(number) + ".txt");
    if (!CreateFileSafely(file, text)) continue;
    context.err << "keth-mail: refused " << arrival.handle << " from " << transport << ": " << why
                << "; it is kept in " << file.string() << "\n";
    return;
  }
}

// The archived entry that holds the same message (by Message-ID, or the same game text
// received before in the same game); nullptr when there is none.
const IndexedEntry* CopyOf(const ArchiveIndex& index, const std::string& key,
                           const ParsedMessage& message) {
  for (const IndexedEntry& entry : index) {
    if (entry.messageId == message.envelope.messageId) return &entry;
    if (entry.key == key && entry.direction == Direction::Received &&
        entry.gameText == message.envelope.gameText)
      return &entry;
  }
  return nullptr;
}

void FileArrival(MailContext& context, ArchiveIndex& index, const std::string& transportName,
                 Transport& transport, const Arrival& arrival) {
  const ParsedMessage message = ParseMessage(arrival.text);
  if (const std::string why = RefusalOf(message, context.station.LocalUser()); !why.empty()) {
    SetAside(context, transportName, arrival, why);
    transport.Remove(arrival);
    return;
  }
  const std::string key = GameKeyFor(index, message);
  const std::string described =
      ReceivedDescription(context.archive.Load(key), context.outbox.Entries(), message);
  const std::string sender = Printable(message.envelope.from.player);
  if (const IndexedEntry* copy = CopyOf(index, key, message)) {
    context.out << "Dropped a copy of " << described << " from " << sender
                << ": it is in the archive already (game " << copy->key << ", entry "
                << copy->number << ").\n";
    transport.Remove(arrival);
    return;
  }
  ArchiveEntry entry;
  entry.direction = Direction::Received;
  entry.time = LocalTimeText(std::time(nullptr));
  entry.transport = transportName;
  entry.handle = arrival.handle;
  entry.message = arrival.text;
  entry.number = context.archive.Add(key, entry);
  transport.Remove(arrival);
  context.out << "Received " << described << " from " << sender << " (game " << key << ").\n";
  index.push_back(IndexedEntry{key, entry.number, entry.direction, message.envelope.messageId,
                               message.gameHeader, message.envelope.gameText});
}

}  // namespace

ArchiveIndex IndexArchive(const std::vector<ArchivedGame>& games) {
  ArchiveIndex index;
  for (const ArchivedGame& game : games) {
    for (const ArchiveEntry& entry : game.entries) {
      if (entry.direction == Direction::Shown) continue;
      const ParsedMessage message = MessageOf(entry);
      index.push_back(IndexedEntry{game.key, entry.number, entry.direction,
                                   message.envelope.messageId, message.gameHeader,
                                   message.envelope.gameText});
    }
  }
  return index;
}

std::string GameKeyFor(const ArchiveIndex& index, const ParsedMessage& message) {
  const std::string& answers = message.envelope.inReplyTo;
  std::string byHeader;
  for (const IndexedEntry& entry : index) {
    if (!answers.empty() && entry.direction == Direction::Sent && entry.messageId == answers)
      return entry.key;
    if (byHeader.empty() && entry.gameHeader == message.gameHeader) byHeader = entry.key;
  }
  return byHeader.empty() ? GameKeyOf(ReadMessageFacts(message.envelope.gameText)) : byHeader;
}

bool CollectArrivals(MailContext& context) {
  ArchiveIndex index = IndexArchive(context.archive.LoadAll());
  bool allRead = true;
  for (const TransportSettings& settings : context.settings.transports) {
    try {
      std::unique_ptr<Transport> transport = OpenTransport(settings);
      const auto progress = [&](const std::string& line) { context.out << line << "\n"; };
      for (const Arrival& arrival : transport->Collect(progress))
        FileArrival(context, index, settings.name, *transport, arrival);
    } catch (const TransportError& failure) {
      context.err << "keth-mail: " << settings.name << ": " << failure.what() << "\n";
      allRead = false;
    }
  }
  return allRead;
}

}  // namespace keth::mail
