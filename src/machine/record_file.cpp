// The machine's open record file: reading through a read-ahead buffer, writing so that a
// record lands whole or the file is put back as it was, and drives that refuse writing.
#include "machine/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "machine/platform_error.h"

namespace keth {

namespace {

constexpr const char* kPermissionDenied = "Permission denied";
constexpr const char* kPathFileAccess = "Path/File access error";
constexpr const char* kBadFileName = "Bad file name";
constexpr const char* kTooManyFiles = "Too many files";
constexpr const char* kDeviceIoError = "Device I/O error";

// Records are read one after another, so the bytes after a record are read with it; a
// whole configuration file of 80-byte records then costs one host read per 819 records.
constexpr std::size_t kReadAhead = 65536;

bool RefusesWriting(int error) {
  return error == EROFS || error == EACCES || error == EPERM;
}

}  // namespace

int FileCalls::Open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}
ssize_t FileCalls::ReadAt(int fd, void* into, std::size_t count, off_t offset) {
  return ::pread(fd, into, count, offset);
}
ssize_t FileCalls::WriteAt(int fd, const void* data, std::size_t count, off_t offset) {
  return ::pwrite(fd, data, count, offset);
}
int FileCalls::Truncate(int fd, off_t length) {
  return ::ftruncate(fd, length);
}
int FileCalls::Sync(int fd) {
  return ::fsync(fd);
}

FileCalls& HostFileCalls() {
  static FileCalls calls;  // stateless: only its virtual calls
  return calls;
}

const char* HostErrorText(int error) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EISDIR:
      return kPathFileAccess;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENAMETOOLONG:
      return kBadFileName;
    default:
      return kDeviceIoError;
  }
}

RecordFile::RecordFile(FileCalls& calls, std::string dosPath, std::filesystem::path hostPath)
    : calls_(calls), dosPath_(std::move(dosPath)), hostPath_(std::move(hostPath)) {
  fd_ = calls_.Open(hostPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ >= 0) return;
  const int error = errno;
  if (!RefusesWriting(error)) Fail(error);
  writeRefusal_ = error;
  fd_ = calls_.Open(hostPath_.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd_ < 0 && errno != ENOENT) Fail(errno);
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

void RecordFile::Fail(int error) const {
  throw PlatformError(HostErrorText(error), dosPath_, hostPath_.string());
}

bool RecordFile::Cached(std::uint64_t offset, std::size_t count) const {
  if (!buffered_ || offset < bufferStart_) return false;
  return bufferReachesEnd_ || offset + count <= bufferStart_ + buffer_.size();
}

void RecordFile::Fill(std::uint64_t offset, std::size_t count) {
  buffered_ = false;
  buffer_.assign(std::max(kReadAhead, count), '\0');
  std::size_t got = 0;
  bool end = fd_ < 0;
  while (!end && got < buffer_.size()) {
    const ssize_t n = calls_.ReadAt(fd_, buffer_.data() + got, buffer_.size() - got,
                                    static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(errno);
    if (n == 0) end = true;
    got += static_cast<std::size_t>(n);
  }
  buffer_.resize(got);
  bufferStart_ = offset;
  bufferReachesEnd_ = end;
  buffered_ = true;
}

void RecordFile::Read(std::uint64_t offset, std::string& block) {
  if (!Cached(offset, block.size())) Fill(offset, block.size());
  const std::uint64_t into = offset - bufferStart_;
  const std::size_t have =
      into < buffer_.size() ? std::min(block.size(), buffer_.size() - into) : 0;
  std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(into), have, block.begin());
  std::fill(block.begin() + static_cast<std::ptrdiff_t>(have), block.end(), '\0');
}

std::string RecordFile::BytesAt(std::uint64_t offset, std::uint64_t end) {
  if (end <= offset) return std::string();
  std::string bytes(end - offset, '\0');
  Read(offset, bytes);
  return bytes;
}

int RecordFile::WriteAll(std::uint64_t offset, const std::string& bytes) {
  std::size_t put = 0;
  while (put < bytes.size()) {
    const ssize_t n = calls_.WriteAt(fd_, bytes.data() + put, bytes.size() - put,
                                     static_cast<off_t>(offset + put));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno != 0 ? errno : EIO;
    if (n == 0) return ENOSPC;
    put += static_cast<std::size_t>(n);
  }
  return 0;
}

// Undoes a write that failed part-way: the bytes that were there go back (they had their
// place on the disk already), and what the write added to the end is cut off.
void RecordFile::PutBack(std::uint64_t offset, const std::string& old, std::uint64_t oldLength) {
  WriteAll(offset, old);
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && static_cast<std::uint64_t>(info.st_size) > oldLength)
    calls_.Truncate(fd_, static_cast<off_t>(oldLength));
  calls_.Sync(fd_);
}

void RecordFile::Write(std::uint64_t offset, const std::string& block) {
  if (writeRefusal_ != 0) Fail(writeRefusal_);
  const std::uint64_t oldLength = Length();
  const std::string old =
      BytesAt(offset, std::min<std::uint64_t>(offset + block.size(), oldLength));
  buffered_ = false;
  int error = WriteAll(offset, block);
  // A disk that fills up may say so only when the bytes are made to reach it. Devices
  // that cannot be synced (EINVAL) have nothing to wait for.
  if (error == 0 && calls_.Sync(fd_) != 0 && errno != EINVAL && errno != EROFS)
    error = errno != 0 ? errno : EIO;
  if (error == 0) return;
  PutBack(offset, old, oldLength);
  Fail(error);
}

std::uint64_t RecordFile::Length() const {
  if (fd_ < 0) return 0;
  struct stat info {};
  if (::fstat(fd_, &info) != 0) Fail(errno);
  return static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
}

void RecordFile::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) Fail(errno);
}

}  // namespace keth
