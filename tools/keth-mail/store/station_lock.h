// One keth-mail at a time on a station: a lock file held with flock for as long as a
// command that changes the station runs (a game started from it included).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace keth::mail {

// Another keth-mail holds the station; the message says which and what to do.
struct StationBusy : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class StationLock {
 public:
  // Takes the lock at once or throws StationBusy; `command` is written into the file so
  // that the second run can say what holds it. Throws StationError when the file cannot
  // be opened.
  StationLock(const std::filesystem::path& path, const std::string& command);
  ~StationLock();
  StationLock(const StationLock&) = delete;
  StationLock& operator=(const StationLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace keth::mail
