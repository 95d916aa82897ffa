// Writing and reading the game archive: KETH/MAIL/archive/GAME/NNNN-DIRECTION.txt, each
// file a few "Name: value" lines, an empty line and the message as it travelled.
#include "store/game_archive.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "store/safe_files.h"

namespace keth::mail {

namespace fs = std::filesystem;

namespace {

// Stores each game as a folder of numbered text files and reads it back from there. Add loads the
// game, takes the number after its last entry and writes what EntryText builds; Load picks files
// by name through ReadEntryName, fills in the rest through ReadEntry and sorts them. Number and
// direction are taken from the file name, so the Direction line inside a file is written but not
// read back. The archive object holds just the folder path, so entries are read afresh at each
// Load.
constexpr const char* kEntryMark = "Keth-Archive-Entry: 1";

// The number and direction of an entry's file name "NNNN-DIRECTION.txt"; false for a
// name of any other form (a temporary file, a note of the user's).
bool ReadEntryName(const std::string& name, int& number, std::string& direction) {
  const std::size_t dash = name.find('-');
  // At most nine digits keeps std::stoi below within a 32-bit int, since 999999999 still fits.
  if (dash < 4 || dash > 9 || dash == std::string::npos) return false;
  for (std::size_t i = 0; i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  direction = name.substr(dash + 1);
  if (direction != "sent.txt" && direction != "received.txt" && direction != "shown.txt")
    return false;
  // Cuts off ".txt", so "sent.txt" becomes "sent", the form DirectionOf compares with.
  direction.resize(direction.size() - 4);
  number = std::stoi(name.substr(0, dash));
  return true;
}

Direction DirectionOf(const std::string& name) {
  if (name == "sent") return Direction::Sent;
  return name == "shown" ? Direction::Shown : Direction::Received;
}

std::string EntryFileName(int number, Direction direction) {
  char digits[16];
  // Four digits is a minimum width: 12 gives "0012", while 10000 keeps its five digits.
  std::snprintf(digits, sizeof digits, "%04d", number);
  return std::string(digits) + "-" + DirectionName(direction) + ".txt";
}

void AddField(std::string& text, const std::string& name, const std::string& value) {
  // An empty value writes no line, and ReadEntry then leaves that field as it was, so a fresh
  // entry reads back with it empty.
  if (!value.empty()) text += name + ": " + value + "\n";
}

}  // namespace

std::string LocalTimeText(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

const char* DirectionName(Direction direction) {
  switch (direction) {
    case Direction::Sent:
      return "sent";
    case Direction::Shown:
      return "shown";
    default:
      return "received";
  }
}

std::string EntryText(const ArchiveEntry& entry) {
  std::string text = std::string(kEntryMark) + "\n";
  AddField(text, "Direction", DirectionName(entry.direction));
  AddField(text, "Time", entry.time);
  AddField(text, "Transport", entry.transport);
  AddField(text, "Handle", entry.handle);
  AddField(text, "Shows", entry.shows);
  AddField(text, "Note", entry.note);
  return text + "\n" + entry.message;
}

bool ReadEntry(const std::string& text, ArchiveEntry& entry) {
  std::size_t at = 0;
  bool marked = false;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    // Each line before the message must end in a newline, so a text cut off in the middle of a
    // field line is refused.
    if (end == std::string::npos) return false;
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    // `at` already stands behind the blank line here, so the message starts there and may hold
    // blank lines of its own.
    if (line.empty()) break;
    if (!marked) {
      if (line != kEntryMark) return false;
      marked = true;
      continue;
    }
    const std::size_t colon = line.find(": ");
    const std::string name = line.substr(0, colon);
    // Without ": " the whole line becomes the name and the value stays empty; adding 2 to npos
    // would wrap round to a wrong position. Names not listed below are ignored.
    const std::string value = colon == std::string::npos ? "" : line.substr(colon + 2);
    if (name == "Time") entry.time = value;
    if (name == "Transport") entry.transport = value;
    if (name == "Handle") entry.handle = value;
    if (name == "Shows") entry.shows = value;
    if (name == "Note") entry.note = value;
  }
  // Reached unmarked when the text is empty or begins with a blank line.
  if (!marked) return false;
  entry.message = text.substr(at);
  return true;
}

std::vector<std::string> GameArchive::Keys() const {
  std::vector<std::string> keys;
  for (const std::string& name : FolderNames(folder_)) {
    std::error_code ec;
    if (name[0] != '.' && fs::is_directory(folder_ / name, ec)) keys.push_back(name);
  }
  return keys;
}

ArchivedGame GameArchive::Load(const std::string& key) const {
  ArchivedGame game{key, {}};
  std::error_code ec;
  // A key without a folder gives a game with no entries, not an error.
  if (!fs::is_directory(FolderOf(key), ec)) return game;
  for (const std::string& name : FolderNames(FolderOf(key))) {
    ArchiveEntry entry;
    std::string direction;
    // A foreign name is passed over before the file is opened, but a proper name with unreadable
    // content stops the whole load below.
    if (!ReadEntryName(name, entry.number, direction)) continue;
    const fs::path path = FolderOf(key) / name;
    entry.direction = DirectionOf(direction);
    // A file that is no longer there counts as empty text, which lacks the mark and so throws too.
    if (!ReadEntry(ReadFileIfThere(path).value_or(""), entry))
      throw StationError("the archive entry " + path.string() + " is damaged: it is no entry");
    game.entries.push_back(std::move(entry));
  }
  // Sorting by number matters once widths differ, as "10000-sent.txt" comes before "9999-sent.txt"
  // in text order. Add relies on the last entry having the highest number.
  std::sort(game.entries.begin(), game.entries.end(),
            [](const ArchiveEntry& a, const ArchiveEntry& b) { return a.number < b.number; });
  return game;
}

std::vector<ArchivedGame> GameArchive::LoadAll() const {
  std::vector<ArchivedGame> games;
  for (const std::string& key : Keys()) games.push_back(Load(key));
  return games;
}

int GameArchive::Add(const std::string& key, ArchiveEntry entry) const {
  MakeFolders(FolderOf(key));
  const ArchivedGame game = Load(key);
  int number = game.entries.empty() ? 1 : game.entries.back().number + 1;
  for (;; ++number) {
    entry.number = number;
    // The number is part of the file name, so a name that could not be created is tried again with
    // the next number until one succeeds.
    if (CreateFileSafely(FolderOf(key) / EntryFileName(number, entry.direction), EntryText(entry)))
      return number;
  }
}

void GameArchive::Remove(const std::string& key, int number, Direction direction) const {
  // Number and direction together form the file name, so both must match what Add was given and
  // returned. The rmdir after it fails on a folder that still holds files, and that result is
  // ignored on purpose.
  RemoveFile(FolderOf(key) / EntryFileName(number, direction));
  ::rmdir(FolderOf(key).c_str());  // a game whose only entry this was leaves no folder
}

}  // namespace keth::mail
