// The configuration records the game reads but never writes itself, built field by field,
// and whole-record reading and writing of the configuration file.
#pragma once

#include <string>
#include <vector>

namespace keth {

struct Game;

inline constexpr std::size_t kConfigNameWidth = 25;
inline constexpr std::size_t kPortraitBaseWidth = 8;
inline constexpr std::size_t kBbsNameWidth = 8;
inline constexpr std::size_t kBbsFormatWidth = 10;
inline constexpr std::size_t kBbsCColumnWidth = 3;
inline constexpr std::size_t kBbsPackerWidth = 8;
inline constexpr std::size_t kBbsDescriptionWidth = 20;
inline constexpr std::size_t kSettingTextWidth = 79;

// Every record is 80 bytes: the kind letter, then its fields, blank-padded.
std::string SoundRecord(const std::string& option);    // "O", bytes 1-25
std::string LocalUserRecord(const std::string& name);  // "A", bytes 1-25
// "C": status, player name (2-26), portrait base name (27-34).
std::string PortraitRecord(char status, const std::string& name, const std::string& base);
// "E" or "T": status, name (2-9), format (10-19), C column (20-22), packer (23-30),
// unpacker (31-38), description (39-58).
struct BbsFields {
  char kind = 'E';
  char status = 'N';
  std::string name, format, cColumn, packer, unpacker, description;
};
std::string BbsRecord(const BbsFields& fields);
BbsFields BbsFieldsOf(const std::string& record);
// "P", "L", "M" or "Q": a text in bytes 1-79.
std::string SettingRecord(char kind, const std::string& text);

// The records of the configuration file in order (index 0 is record 1), each 80 bytes,
// read a window of records at a time (each window an open-read-close of the file), so
// that memory stays small however long the file is: a sparse file of 16 777 215 records
// takes no room on the disk. A record is handed out as a copy.
class ConfigRecords {
 public:
  explicit ConfigRecords(Game& game);  // counts the records of the file as it is now
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::string operator[](std::size_t index) const;

 private:
  void Load(std::size_t index) const;

  Game& game_;
  std::size_t count_ = 0;
  mutable std::string window_;  // records windowFirst_ .. windowFirst_ + window size
  mutable std::size_t windowFirst_ = 0;
  mutable std::size_t windowRecords_ = 0;
};
ConfigRecords ReadConfigRecords(Game& game);
// Writes record `number` (count + 1 appends one).
void WriteConfigRecordAt(Game& game, long number, const std::string& record);

// Bytes first..last of a record as a text.
std::string RecordBytes(const std::string& record, std::size_t first, std::size_t last);

}  // namespace keth
