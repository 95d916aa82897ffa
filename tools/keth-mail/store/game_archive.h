// The game archive: per game, every message sent and received, in order, each entry a
// file of its own with the time it was sent or received, written whole or not at all.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace keth::mail {

enum class Direction { Sent, Received, Shown };

struct ArchiveEntry {
  int number = 0;  // 1, 2, ... in the order the entries were made
  Direction direction = Direction::Received;
  std::string time;       // "YYYY-MM-DD HH:MM:SS", local time
  std::string transport;  // the transport it travelled by
  std::string handle;     // received: the transport's name for it (a file name)
  std::string note;       // a remark for the reader ("answers entry 4", "played anyway")
  std::string shows;      // shown: the number of the received entry the game showed
  std::string message;    // the whole Internet message; empty for a "shown" entry
};

struct ArchivedGame {
  std::string key;
  std::vector<ArchiveEntry> entries;
};

// "YYYY-MM-DD HH:MM:SS" of the local time `t`.
std::string LocalTimeText(std::time_t t);

const char* DirectionName(Direction direction);

class GameArchive {
 public:
  explicit GameArchive(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // The keys of the games in the archive, sorted. Throws StationError.
  std::vector<std::string> Keys() const;

  // A game's entries in order; none for a key not in the archive. Throws StationError
  // naming an entry that cannot be read.
  ArchivedGame Load(const std::string& key) const;
  std::vector<ArchivedGame> LoadAll() const;

  // Adds the entry as the game's next one (its number is set) and returns the number once
  // the entry is safely on the disk. Throws StationError.
  int Add(const std::string& key, ArchiveEntry entry) const;

  // Takes back an entry made by this run (a sent entry recorded before a delivery that
  // then failed). Throws StationError.
  void Remove(const std::string& key, int number, Direction direction) const;

  std::filesystem::path FolderOf(const std::string& key) const { return folder_ / key; }

 private:
  std::filesystem::path folder_;
};

// The text of an entry's file, and the entry read back from such a text (number and
// direction come from the file name). ReadEntry returns false for a text that is none.
std::string EntryText(const ArchiveEntry& entry);
bool ReadEntry(const std::string& text, ArchiveEntry& entry);

}  // namespace keth::mail
