// The station's configuration file "\KETH\KETH-CFG.DAT" of 80-byte records: readers of
// the single values and lists, and the writers of player records. Every operation opens,
// reads or writes, and closes the file.
#pragma once

#include <string>
#include <vector>

namespace keth {

struct Game;

inline constexpr const char* kConfigPath = "\\KETH\\KETH-CFG.DAT";
inline constexpr int kConfigRecordLength = 80;

struct PlayerEntry {
  std::string name = std::string(25, ' ');
  long record = 0;
};
struct FaceEntry {
  std::string name = std::string(25, ' ');
  std::string portrait = std::string(8, ' ');
  long record = 0;
};
struct BbsEntry {
  std::string line = std::string(62, ' ');  // the display line
  char kind = ' ';                           // "E" or "T"
  long record = 0;
};

// Entries 1..capacity (index 0 unused); entries after `count` are blank entries.
template <typename Entry>
struct ConfigList {
  explicit ConfigList(int capacity) : entries(capacity + 1) {}
  std::vector<Entry> entries;
  int count = 0;
  int capacity() const { return static_cast<int>(entries.size()) - 1; }
};
using PlayerListT = ConfigList<PlayerEntry>;  // capacity 100
using FaceListT = ConfigList<FaceEntry>;      // capacity 110
using BbsListT = ConfigList<BbsEntry>;        // capacity 100

void ReadSoundSetting(Game& game);
void ReadLocalUserName(Game& game);
void ReadPathSettings(Game& game);
PlayerListT LoadPlayerList(Game& game);
FaceListT LoadFaceList(Game& game);
BbsListT LoadBbsList(Game& game);
void AddPlayerRecord(Game& game, const std::string& name);
void RenamePlayerRecord(Game& game, long record, const std::string& name);
void DeletePlayerRecord(Game& game, long record);

// The number of 80-byte records of a file of this length (rounded to the nearest).
long ConfigRecordCount(unsigned long fileLength);

}  // namespace keth
