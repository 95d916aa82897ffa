// Test support for file faults: host file calls that act like a full disk, a write that
// breaks off, or a read-only drive, and a small tmpfs mounted for real where allowed.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "machine/record_file.h"

namespace keth::test {

// A disk with room for `capacity` bytes in the file written: a write may fill the file up
// to that size (overwriting what is there never needs room), and the rest of it fails
// with ENOSPC, as a full disk does after a short write.
class FullDisk : public FileCalls {
 public:
  explicit FullDisk(std::size_t capacity) : capacity_(capacity) {}
  ssize_t WriteAt(int fd, const void* data, std::size_t count, off_t offset) override {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return -1;
    const std::size_t room =
        std::max<std::size_t>(capacity_, static_cast<std::size_t>(info.st_size));
    const std::size_t start = static_cast<std::size_t>(offset);
    const std::size_t fits = start < room ? std::min(count, room - start) : 0;
    if (fits == 0) {
      errno = ENOSPC;
      return -1;
    }
    ++shortWrites_;
    return FileCalls::WriteAt(fd, data, fits, offset);
  }
  int shortWrites() const { return shortWrites_; }

 private:
  std::size_t capacity_;
  int shortWrites_ = 0;
};

// The first write breaks off with `error` after `bytes` bytes; every later call works, so
// that what the machine does to put the file back really happens.
class BrokenWrite : public FileCalls {
 public:
  BrokenWrite(std::size_t bytes, int error) : bytes_(bytes), error_(error) {}
  ssize_t WriteAt(int fd, const void* data, std::size_t count, off_t offset) override {
    if (broken_) return FileCalls::WriteAt(fd, data, count, offset);
    if (count <= bytes_) {
      bytes_ -= count;
      return FileCalls::WriteAt(fd, data, count, offset);
    }
    if (bytes_ > 0) {
      const ssize_t put = FileCalls::WriteAt(fd, data, bytes_, offset);
      bytes_ = 0;
      return put;
    }
    broken_ = true;
    errno = error_;
    return -1;
  }

 private:
  std::size_t bytes_;
  int error_;
  bool broken_ = false;
};

// A disk that takes every byte but reports it full when the bytes are made to reach it.
class FullOnSync : public FileCalls {
 public:
  int Sync(int fd) override {
    if (failed_) return FileCalls::Sync(fd);
    failed_ = true;
    errno = ENOSPC;
    return -1;
  }

 private:
  bool failed_ = false;
};

// A drive that refuses writing, as the host does whoever runs the tests (root included):
// every open for writing fails with `error`, EROFS for a drive mounted read-only, EACCES
// for a file or folder without write permission, EPERM for an immutable file. With
// `only` set, just that file refuses writing: a read-only file on a writable drive.
class ReadOnlyDrive : public FileCalls {
 public:
  explicit ReadOnlyDrive(int error = EROFS, std::filesystem::path only = {})
      : error_(error), only_(std::move(only)) {}
  int Open(const char* path, int flags, mode_t mode) override {
    const bool writing = (flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT) != 0;
    if (writing && (only_.empty() || only_ == path)) {
      errno = error_;
      return -1;
    }
    return FileCalls::Open(path, flags, mode);
  }

 private:
  int error_;
  std::filesystem::path only_;
};

// A tmpfs of `kilobytes` KiB mounted on a fresh folder for the test's life. Mounting needs
// privileges a container may withhold; `mounted()` says whether it worked, and `why()`
// why not.
class SmallTmpfs {
 public:
  explicit SmallTmpfs(int kilobytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "keth-tmpfs-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    const std::string options = "size=" + std::to_string(kilobytes) + "k";
    if (::mount("keth-test", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      why_ = std::string("mount refused: ") + std::strerror(errno);
    }
  }
  ~SmallTmpfs() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::filesystem::path& folder() const { return folder_; }
  // Makes the mounted file system read-only (false when that is refused).
  bool MakeReadOnly() const {
    return ::mount("keth-test", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string why_ = "no folder for the mount";
};

}  // namespace keth::test
