// The outbox: replies the game has made that are not yet delivered. An entry stays until
// its message is delivered and archived, so a reply is never lost and never sent twice.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace keth::mail {

struct OutboxEntry {
  std::string name;       // its file name, "NNNN.txt", in the order the replies were made
  std::string game;       // the game's archive key
  std::string transport;  // the transport it goes by
  std::string player;     // the addressee, as the game names the player
  std::string queued;     // "YYYY-MM-DD HH:MM:SS"
  std::string note;       // carried into the archive ("answers entry 4")
  std::string message;    // the whole Internet message
};

class Outbox {
 public:
  explicit Outbox(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // The waiting replies, oldest first. Throws StationError.
  std::vector<OutboxEntry> Entries() const;

  // Keeps a new reply (its name is chosen); returns the name once it is on the disk.
  std::string Add(OutboxEntry entry) const;
  // Writes the entry again (after its addressee's mailbox changed).
  void Replace(const OutboxEntry& entry) const;
  void Remove(const OutboxEntry& entry) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace keth::mail
