// The rejected folder: arrivals that were no sound game message for this station, each
// kept whole with where it came from and why it was refused, until the user removes it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace keth::mail {

struct RejectedEntry {
  std::string name;       // its file name, "N.txt"
  std::string time;       // when it was refused, "YYYY-MM-DD HH:MM:SS"
  std::string transport;  // the transport it came by
  std::string handle;     // the transport's name for it (a file name, an IMAP UID)
  std::string reason;     // why it was refused
  std::string message;    // the whole message as it arrived
};

class RejectedFolder {
 public:
  explicit RejectedFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Keeps the entry under the next free number; returns its path once it is on the disk.
  // Throws StationError.
  std::filesystem::path Add(RejectedEntry entry);

  // The entries, in the order they were refused. A file that is no entry (a note of the
  // user's) is passed over. Throws StationError.
  std::vector<RejectedEntry> Entries() const;

  // Removes the entry of that file name; false when there is none.
  bool Remove(const std::string& name) const;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  long next_ = 0;  // the number the next entry tries first; 0 until the folder was read
};

// The text of an entry's file, and an entry read back from one (false when it is none).
std::string RejectedText(const RejectedEntry& entry);
bool ReadRejected(const std::string& text, RejectedEntry& entry);

}  // namespace keth::mail
