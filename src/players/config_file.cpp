// The station's configuration file of 80-byte records: single values, the player,
// portrait and BBS lists, and the writers of player records, each open-use-close.
#include "players/config_file.h"

#include <functional>

#include "game/game.h"
#include "machine/machine.h"
#include "machine/texts.h"

namespace keth {

namespace {

constexpr int kPlayerCapacity = 100;
constexpr int kFaceCapacity = 110;
constexpr int kBbsCapacity = 100;
constexpr std::size_t kNameWidth = 25;

using Record = std::string;

// Bytes `first`..`last` of a record (byte 0 is the kind letter).
std::string Bytes(const Record& record, std::size_t first, std::size_t last) {
  return record.substr(first, last - first + 1);
}

// A text fitted to `width` characters: cut, or padded with blanks.
std::string Fit(const std::string& text, std::size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

long OpenConfig(Machine& m) {
  m.OpenRecordFile(kConfigPath, 1, kConfigRecordLength);
  return ConfigRecordCount(m.FileLength(1));
}

Record ReadConfigRecord(Machine& m, long number) {
  Record record(kConfigRecordLength, ' ');
  m.ReadRecord(number, record);
  return record;
}

// Reads every record in file order until `visit` returns false, then closes the file.
// One buffer serves every record: a file of a million records is read in a blink.
void ForEachRecord(Game& game, const std::function<bool(const Record&, long)>& visit) {
  Machine& m = game.m;
  const long count = OpenConfig(m);
  Record record(kConfigRecordLength, ' ');
  for (long n = 1; n <= count; ++n) {
    m.ReadRecord(n, record);
    if (!visit(record, n)) break;
  }
  m.CloseAllFiles();
}

// Bytes 1..25 of the first record of `kind`, or 25 blanks when there is none.
std::string FirstValueOfKind(Game& game, char kind) {
  std::string value(kNameWidth, ' ');
  ForEachRecord(game, [&](const Record& record, long) {
    if (record[0] != kind) return true;
    value = Bytes(record, 1, kNameWidth);
    return false;
  });
  return value;
}

// A complete player record: kind "R", the status, the 25-character name, blanks after.
Record PlayerRecord(char status, const std::string& name) {
  Record record = std::string("R") + status + Fit(name, kNameWidth);
  record.resize(kConfigRecordLength, ' ');
  return record;
}

void WriteConfigRecord(Game& game, long number, const Record& record) {
  game.m.OpenRecordFile(kConfigPath, 1, kConfigRecordLength);
  game.m.WriteRecord(number, record);
  game.m.CloseAllFiles();
}

// Loads the records of the wanted kinds whose status is "N" into a fresh list.
template <typename Entry>
ConfigList<Entry> LoadList(Game& game, int capacity, const std::function<bool(char)>& wanted,
                           const std::function<Entry(const Record&, long)>& make) {
  ConfigList<Entry> list(capacity);
  ForEachRecord(game, [&](const Record& record, long n) {
    if (wanted(record[0]) && list.count < capacity && record[1] == 'N') {
      list.entries[++list.count] = make(record, n);
    }
    return true;
  });
  return list;
}

// Name, format, C column, packer and unpacker as they stand, then the description with
// its first letter in capitals and the rest in small letters.
std::string BbsDisplayLine(const Record& record) {
  std::string description = Bytes(record, 39, 58);
  description[0] = CapitalLetter(description[0]);
  for (std::size_t i = 1; i < description.size(); ++i) description[i] = Lower(description[i]);
  return Bytes(record, 2, 9) + " " + Bytes(record, 10, 19) + " " + Bytes(record, 20, 22) + " " +
         Bytes(record, 23, 30) + " " + Bytes(record, 31, 38) + " " + description;
}

}  // namespace

// A trailing partial record is counted when at least half of it is present: 40 bytes
// over a multiple of 80 round up, so that a record whose kind letter and first fields
// survive is still read (its missing bytes read as zero bytes).
long ConfigRecordCount(unsigned long fileLength) {
  return static_cast<long>((fileLength + kConfigRecordLength / 2) / kConfigRecordLength);
}

void ReadSoundSetting(Game& game) {
  game.config.SoundSetting = FirstValueOfKind(game, 'O');
}

void ReadLocalUserName(Game& game) {
  game.config.LocalUserName = FirstValueOfKind(game, 'A');
}

void ReadPathSettings(Game& game) {
  ConfigState& config = game.config;
  ForEachRecord(game, [&](const Record& record, long) {
    std::string* setting = nullptr;
    switch (record[0]) {
      case 'P':
        setting = &config.PortraitDirectory;
        break;
      case 'L':
        setting = &config.TextSettingL;
        break;
      case 'M':
        setting = &config.TextSettingM;
        break;
      case 'Q':
        setting = &config.TextSettingQ;
        break;
      default:
        break;
    }
    if (setting != nullptr) *setting = TrimRight(Bytes(record, 1, 79));
    return true;
  });
}

PlayerListT LoadPlayerList(Game& game) {
  return LoadList<PlayerEntry>(
      game, kPlayerCapacity, [](char kind) { return kind == 'R'; },
      [](const Record& record, long n) {
        return PlayerEntry{Bytes(record, 2, 26), n};
      });
}

FaceListT LoadFaceList(Game& game) {
  return LoadList<FaceEntry>(
      game, kFaceCapacity, [](char kind) { return kind == 'C'; },
      [](const Record& record, long n) {
        return FaceEntry{Bytes(record, 2, 26), Bytes(record, 27, 34), n};
      });
}

BbsListT LoadBbsList(Game& game) {
  return LoadList<BbsEntry>(
      game, kBbsCapacity, [](char kind) { return kind == 'E' || kind == 'T'; },
      [](const Record& record, long n) {
        return BbsEntry{BbsDisplayLine(record), record[0], n};
      });
}

void AddPlayerRecord(Game& game, const std::string& name) {
  Machine& m = game.m;
  const long count = OpenConfig(m);
  m.WriteRecord(count + 1, PlayerRecord('N', name));
  m.CloseAllFiles();
}

void RenamePlayerRecord(Game& game, long record, const std::string& name) {
  WriteConfigRecord(game, record, PlayerRecord('N', name));
}

void DeletePlayerRecord(Game& game, long record) {
  Machine& m = game.m;
  m.OpenRecordFile(kConfigPath, 1, kConfigRecordLength);
  const Record old = ReadConfigRecord(m, record);
  m.WriteRecord(record, PlayerRecord('Y', Bytes(old, 2, 26)));
  m.CloseAllFiles();
}

}  // namespace keth
