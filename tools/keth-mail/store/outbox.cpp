// Keeping undelivered replies in KETH/MAIL/outbox/NNNN.txt: a few "Name: value" lines, an
// empty line and the message ready to travel.
#include "store/outbox.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "store/marked_fields.h"
#include "store/safe_files.h"

namespace keth::mail {

namespace {

// Keeps each waiting reply in a numbered file and rebuilds the list from the folder at each call.
// Entries reads, checks and sorts the files, and Add continues from the last number in that list.
// Replace and Remove find the file by entry.name, so they need an entry from Entries or one
// carrying the name Add returned. OutboxText and ReadOutboxText must agree on the field names.
constexpr const char* kOutboxMark = "Keth-Outbox-Entry: 1";

// "NNNN.txt", four to nine digits.
bool IsEntryName(const std::string& name) {
  const std::size_t dot = name.find('.');
  // Nine digits at most keeps std::stoi in Add within range. The first dot counts, so
  // "0001.old.txt" is no entry.
  if (dot < 4 || dot > 9 || dot == std::string::npos || name.substr(dot) != ".txt") return false;
  return std::all_of(name.begin(), name.begin() + static_cast<long>(dot),
                     [](char c) { return c >= '0' && c <= '9'; });
}

std::string OutboxText(const OutboxEntry& entry) {
  // Empty fields are written too: "Note: " with nothing behind it reads back as an empty note.
  return std::string(kOutboxMark) + "\nGame: " + entry.game + "\nTransport: " + entry.transport +
         "\nPlayer: " + entry.player + "\nQueued: " + entry.queued + "\nNote: " + entry.note +
         "\n\n" + entry.message;
}

bool ReadOutboxText(const std::string& text, OutboxEntry& entry) {
  std::optional<std::string> message =
      ReadMarkedFields(text, kOutboxMark, [&](const std::string& name, const std::string& value) {
        if (name == "Game") entry.game = value;
        if (name == "Transport") entry.transport = value;
        if (name == "Player") entry.player = value;
        if (name == "Queued") entry.queued = value;
        if (name == "Note") entry.note = value;
      });
  if (!message) return false;
  entry.message = std::move(*message);
  // A reply without a game or a transport counts as damaged; the other fields may be empty.
  return !entry.game.empty() && !entry.transport.empty();
}

}  // namespace

std::vector<OutboxEntry> Outbox::Entries() const {
  std::vector<OutboxEntry> entries;
  for (const std::string& name : FolderNames(folder_)) {
    if (!IsEntryName(name)) continue;
    OutboxEntry entry;
    entry.name = name;
    // One damaged entry stops the whole listing instead of being skipped, so a waiting reply does
    // not drop out unnoticed.
    if (!ReadOutboxText(ReadFileIfThere(folder_ / name).value_or(""), entry)) {
      throw StationError("the outbox entry " + (folder_ / name).string() +
                         " is damaged: it is no outbox entry");
    }
    entries.push_back(std::move(entry));
  }
  // Compares numbers, as "10000.txt" would come before "9999.txt" as text; std::stol stops at the
  // dot.
  std::sort(entries.begin(), entries.end(), [](const OutboxEntry& a, const OutboxEntry& b) {
    return std::stol(a.name) < std::stol(b.name);
  });
  return entries;
}

std::string Outbox::Add(OutboxEntry entry) const {
  const std::vector<OutboxEntry> entries = Entries();
  // Entries throws on a damaged file, so Add then fails before writing anything. A last name of
  // "0007.txt" gives 8.
  int number = entries.empty() ? 1 : std::stoi(entries.back().name) + 1;
  for (;; ++number) {
    char name[24];
    std::snprintf(name, sizeof name, "%04d.txt", number);
    entry.name = name;
    if (CreateFileSafely(folder_ / entry.name, OutboxText(entry))) return entry.name;
  }
}

void Outbox::Replace(const OutboxEntry& entry) const {
  WriteFileSafely(folder_ / entry.name, OutboxText(entry));
}

void Outbox::Remove(const OutboxEntry& entry) const {
  RemoveFile(folder_ / entry.name);
}

}  // namespace keth::mail
