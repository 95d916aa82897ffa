// Writing station files through a flushed temporary file and a rename, and reading them
// with a limit, every failure reported with the file and its reason.
#include "store/safe_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace keth::mail {

namespace fs = std::filesystem;

namespace {

void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes and flushes a new temporary file beside `target`; returns its path.
fs::path WriteTemporary(const fs::path& target, const std::string& bytes) {
  const fs::path folder = target.parent_path();
  std::string name = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    throw StationError("cannot write into " + folder.string() + ": " + ReasonOf(errno));
  }
  ::fchmod(fd, 0644);  // mkstemp makes the file for its owner alone
  const int failure = WriteAllAndClose(fd, bytes);
  if (failure != 0) {
    ::unlink(name.c_str());
    throw StationError("cannot write " + target.string() + ": " + ReasonOf(failure));
  }
  return name;
}

}  // namespace

int WriteAllAndClose(int fd, const std::string& bytes) {
  std::size_t done = 0;
  int failure = 0;
  while (done < bytes.size() && failure == 0) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno != EINTR) failure = errno;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  return failure;
}

std::string ReasonOf(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "the disk is full";
    case EROFS:
      return "the disk is read-only";
    case EACCES:
    case EPERM:
      return "permission denied";
    case ENOENT:
      return "it does not exist";
    default:
      return std::strerror(error);
  }
}

void WriteFileSafely(const fs::path& target, const std::string& bytes) {
  const fs::path temp = WriteTemporary(target, bytes);
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int failure = errno;
    ::unlink(temp.c_str());
    throw StationError("cannot write " + target.string() + ": " + ReasonOf(failure));
  }
  SyncFolder(target.parent_path());
}

bool CreateFileSafely(const fs::path& target, const std::string& bytes) {
  const fs::path temp = WriteTemporary(target, bytes);
  const int linked = ::link(temp.c_str(), target.c_str());
  const int failure = errno;
  ::unlink(temp.c_str());
  if (linked != 0 && failure == EEXIST) return false;
  if (linked != 0) throw StationError("cannot write " + target.string() + ": " + ReasonOf(failure));
  SyncFolder(target.parent_path());
  return true;
}

std::optional<std::string> ReadFileIfThere(const fs::path& path, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0 && errno == ENOENT) return std::nullopt;
  if (fd < 0) throw StationError("cannot read " + path.string() + ": " + ReasonOf(errno));
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int failure = errno;
      ::close(fd);
      throw StationError("cannot read " + path.string() + ": " + ReasonOf(failure));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > limit) {
      ::close(fd);
      throw StationError("cannot read " + path.string() + ": it is longer than " +
                         std::to_string(limit) + " bytes");
    }
  }
  ::close(fd);
  return bytes;
}

void MakeFolders(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder)) {
    throw StationError("cannot make the folder " + folder.string() + ": " +
                       (ec ? ReasonOf(ec.value()) : "a file of that name is in the way"));
  }
}

std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  if (ec)
    throw StationError("cannot read the folder " + folder.string() + ": " + ReasonOf(ec.value()));
  std::sort(names.begin(), names.end());
  return names;
}

void RemoveFile(const fs::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    throw StationError("cannot remove " + path.string() + ": " + ReasonOf(errno));
}

}  // namespace keth::mail
