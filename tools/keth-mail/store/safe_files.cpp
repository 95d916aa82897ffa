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

// Flushes the folder itself, since a new or renamed entry belongs to the folder's data and the
// file's own fsync need not bring it to the disk. A failure is passed over: the callers come here
// with the file already in place.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes and flushes a new temporary file beside `target`; returns its path.
fs::path WriteTemporary(const fs::path& target, const std::string& bytes, unsigned mode) {
  // The temporary lies in the target's own folder because rename and link cannot cross file
  // systems.
  const fs::path folder = target.parent_path();
  // For games/turn.txt the pattern is games/.turn.txt.tmp-XXXXXX; mkstemp replaces the six X in
  // place, so `name` then holds the real path.
  std::string name = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    throw StationError("cannot write into " + folder.string() + ": " + ReasonOf(errno));
  }
  if (mode != kPrivateFileMode) ::fchmod(fd, mode);  // mkstemp makes it for its owner alone
  const int failure = WriteAllAndClose(fd, bytes);
  if (failure != 0) {
    ::unlink(name.c_str());
    throw StationError("cannot write " + target.string() + ": " + ReasonOf(failure));
  }
  return name;
}

}  // namespace

// Takes over `fd`: the caller must not close it again, whatever comes back.
int WriteAllAndClose(int fd, const std::string& bytes) {
  std::size_t done = 0;
  int failure = 0;
  while (done < bytes.size() && failure == 0) {
    // write may take fewer bytes than asked: when it takes 4 of 10, the next round offers the 6
    // from offset 4. An interrupted call changes neither `done` nor `failure`, so the same bytes
    // are offered again.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno != EINTR) failure = errno;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  return failure;
}

namespace {

// Reads an opened file to its end, refusing it when it grows past `limit` bytes.
std::optional<std::string> ReadOpened(int fd, const fs::path& path, std::size_t limit,
                                      std::string& why) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = "cannot read " + path.string() + ": " + ReasonOf(errno);
      return std::nullopt;
    }
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
    // Checked after each read because the file may grow after ReadPlainFile looked at its size.
    // Exactly `limit` bytes still pass.
    if (bytes.size() > limit) {
      why = path.string() + " is larger than any game message";
      return std::nullopt;
    }
  }
}

}  // namespace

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

void WriteFileSafely(const fs::path& target, const std::string& bytes, unsigned mode) {
  const fs::path temp = WriteTemporary(target, bytes, mode);
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    // Kept before the unlink, which may overwrite errno.
    const int failure = errno;
    ::unlink(temp.c_str());
    throw StationError("cannot write " + target.string() + ": " + ReasonOf(failure));
  }
  SyncFolder(target.parent_path());
}

bool CreateFileSafely(const fs::path& target, const std::string& bytes) {
  const fs::path temp = WriteTemporary(target, bytes, kPrivateFileMode);
  // link refuses a taken name with EEXIST in the same step that would make it, so of two processes
  // creating one target only one succeeds; a rename would replace the file. Unlinking the
  // temporary afterwards leaves the target's own link.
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
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return;
  // For a/b/c with only a there, the calls go up to a, which returns at once, then b and c are
  // made in turn. The recursion ends at an empty parent or at the root, which is its own parent.
  const fs::path above = folder.parent_path();
  if (!above.empty() && above != folder) MakeFolders(above);
  // EEXIST may mean that another process just made the folder or that a file has the name; the
  // stat below tells them apart.
  if (::mkdir(folder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
    throw StationError("cannot make the folder " + folder.string() + ": " + ReasonOf(errno));
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    throw StationError("cannot make the folder " + folder.string() +
                       ": a file of that name is in the way");
}

void MakePrivateFolder(const fs::path& folder) {
  MakeFolders(folder);
  struct stat info {};
  // Only a real folder of this user that gives group or others some right is changed. The mask
  // keeps the owner's and the special bits: 0755 becomes 0700, 02770 becomes 02700.
  if (::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
      (info.st_mode & 077) != 0)
    ::chmod(folder.c_str(), info.st_mode & 07700);
}

std::optional<std::string> ReadPlainFile(const fs::path& path, std::size_t limit,
                                         std::string& why) {
  // O_NONBLOCK lets a named pipe open without a writer, and O_NOFOLLOW makes a link at the end of
  // the path fail with ELOOP.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT)
      why.clear();  // gone meanwhile: nothing to say
    else if (errno == ELOOP)
      why = path.string() + " is a symbolic link, not a file";
    else
      why = "cannot read " + path.string() + ": " + ReasonOf(errno);
    return std::nullopt;
  }
  struct stat info {};
  std::optional<std::string> bytes;
  // Asks about the opened file, not the path, so the answer holds for what is read even if the
  // name passes to another file meanwhile.
  if (::fstat(fd, &info) != 0) {
    why = "cannot read " + path.string() + ": " + ReasonOf(errno);
  } else if (!S_ISREG(info.st_mode)) {
    why = path.string() + " is not a plain file";
  } else if (static_cast<std::size_t>(info.st_size) > limit) {
    why = path.string() + " is larger than any game message";
  } else {
    bytes = ReadOpened(fd, path, limit, why);
  }
  ::close(fd);
  return bytes;
}

std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // An error in opening or stepping sets `ec` and ends the loop, so a half-read list is never
  // returned.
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
