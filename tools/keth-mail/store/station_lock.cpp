// The station lock: flock on KETH/MAIL/lock, released by the system when the process
// ends however it ends, so a crashed run never leaves the station locked.
#include "store/station_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "store/safe_files.h"

namespace keth::mail {

StationLock::StationLock(const std::filesystem::path& path, const std::string& command) {
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0)
    throw StationError("cannot open the lock file " + path.string() + ": " + ReasonOf(errno));
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    char holder[200] = {};
    const ssize_t n = ::pread(fd_, holder, sizeof holder - 1, 0);
    std::string who = n > 0 ? std::string(holder, static_cast<std::size_t>(n)) : "";
    while (!who.empty() && (who.back() == '\n' || who.back() == ' ')) who.pop_back();
    ::close(fd_);
    fd_ = -1;
    throw StationBusy("another keth-mail is working on this station" +
                      (who.empty() ? std::string() : " (" + who + ")") +
                      "; try again when it has finished");
  }
  const std::string text =
      "keth-mail " + command + ", process " + std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd_, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd_, text.data(), text.size(), 0);
  }
}

StationLock::~StationLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace keth::mail
