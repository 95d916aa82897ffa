// Keeping refused arrivals in KETH/MAIL/rejected/N.txt: a few "Name: value" lines, an empty
// line and the message as it arrived.
#include "store/rejected.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "store/marked_fields.h"
#include "store/safe_files.h"

namespace keth::mail {

namespace {

// Keeps refused messages in numbered files. Add reads the folder's names once to find where to go
// on and then counts in next_, while Entries and Remove look at the folder each time. NumberOf
// decides for all three which names count as entries; its 0 means none, so "0.txt" is passed over
// as well.
constexpr const char* kRejectedMark = "Keth-Rejected: 1";

// The number of "N.txt"; 0 for any other name.
long NumberOf(const std::string& name) {
  const std::size_t dot = name.find('.');
  // "12.txt" passes and gives 12, "12.bak" gives 0. Nine digits at most fit a long on every
  // platform.
  if (dot == 0 || dot > 9 || dot == std::string::npos || name.substr(dot) != ".txt") return 0;
  if (!std::all_of(name.begin(), name.begin() + static_cast<long>(dot),
                   [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::atol(name.c_str());
}

}  // namespace

std::string RejectedText(const RejectedEntry& entry) {
  return std::string(kRejectedMark) + "\nTime: " + entry.time + "\nTransport: " + entry.transport +
         "\nHandle: " + entry.handle + "\nReason: " + entry.reason + "\n\n" + entry.message;
}

bool ReadRejected(const std::string& text, RejectedEntry& entry) {
  std::optional<std::string> message =
      ReadMarkedFields(text, kRejectedMark, [&](const std::string& name, const std::string& value) {
        if (name == "Time") entry.time = value;
        if (name == "Transport") entry.transport = value;
        if (name == "Handle") entry.handle = value;
        if (name == "Reason") entry.reason = value;
      });
  if (!message) return false;
  entry.message = std::move(*message);
  return true;
}

std::filesystem::path RejectedFolder::Add(RejectedEntry entry) {
  if (next_ == 0) {
    next_ = 1;
    // Files 1, 2 and 7 give 8, so gaps are not filled. Foreign names count as 0 and cannot raise
    // the result above 1.
    for (const std::string& name : FolderNames(folder_))
      next_ = std::max(next_, NumberOf(name) + 1);
  }
  for (;; ++next_) {
    entry.name = std::to_string(next_) + ".txt";
    // next_ stays at the number just used, so the next Add tries that name first and moves on if
    // it cannot be created.
    if (CreateFileSafely(folder_ / entry.name, RejectedText(entry))) return folder_ / entry.name;
  }
}

std::vector<RejectedEntry> RejectedFolder::Entries() const {
  std::vector<RejectedEntry> entries;
  for (const std::string& name : FolderNames(folder_)) {
    if (NumberOf(name) == 0) continue;
    RejectedEntry entry;
    // An unreadable entry is skipped here, where the outbox would throw.
    if (!ReadRejected(ReadFileIfThere(folder_ / name, 4 << 20).value_or(""), entry)) continue;
    entry.name = name;
    entries.push_back(std::move(entry));
  }
  // Names carry no leading zeros, so text order would put "10.txt" before "9.txt".
  std::sort(entries.begin(), entries.end(), [](const RejectedEntry& a, const RejectedEntry& b) {
    return NumberOf(a.name) < NumberOf(b.name);
  });
  return entries;
}

bool RejectedFolder::Remove(const std::string& name) const {
  // Only digits followed by ".txt" get past this, so the name holds no path separator and the
  // joined path stays directly in the folder.
  if (NumberOf(name) == 0) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(folder_ / name, ec)) return false;
  RemoveFile(folder_ / name);
  return true;
}

}  // namespace keth::mail
