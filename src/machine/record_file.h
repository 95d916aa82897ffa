// The one open record file of the machine on the host's file system: reads through a
// read-ahead buffer, writes that land whole or not at all, and read-only drives.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace keth {

// The host calls through which record files are opened, read and written. The machine
// uses HostFileCalls(); a test hands it one that fails (a full disk, a read-only drive).
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual ssize_t ReadAt(int fd, void* into, std::size_t count, off_t offset);
  virtual ssize_t WriteAt(int fd, const void* data, std::size_t count, off_t offset);
  virtual int Truncate(int fd, off_t length);
  virtual int Sync(int fd);
};

// The plain host calls (open, pread, pwrite, ftruncate, fsync); it holds no state.
FileCalls& HostFileCalls();

// The machine's error text for a failure (errno value) of the host's file system.
const char* HostErrorText(int error);

class RecordFile {
 public:
  // Opens `hostPath` for reading and writing, creating it empty when it is missing. When
  // the drive or the file refuses writing, the file is opened for reading only, and a
  // missing file then reads as an empty one without being created; a write is refused
  // when it is attempted. Failures throw PlatformError naming `dosPath` and `hostPath`.
  RecordFile(FileCalls& calls, std::string dosPath, std::filesystem::path hostPath);
  ~RecordFile();  // closes without reporting; Close() reports
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Fills `block` from byte `offset` on; what lies past the end of the file reads as zeros.
  void Read(std::uint64_t offset, std::string& block);
  // Writes `block` at byte `offset` and waits until it is on the disk. When the disk
  // fills up (or the write fails otherwise) the file is put back as it was, length and
  // bytes, before the failure is reported, so a record lands whole or not at all.
  void Write(std::uint64_t offset, const std::string& block);
  std::uint64_t Length() const;
  // Closes the file; a failure of the host's close is reported.
  void Close();

  const std::string& dosPath() const { return dosPath_; }
  const std::filesystem::path& hostPath() const { return hostPath_; }

 private:
  [[noreturn]] void Fail(int error) const;
  int WriteAll(std::uint64_t offset, const std::string& bytes);
  std::string BytesAt(std::uint64_t offset, std::uint64_t end);
  void PutBack(std::uint64_t offset, const std::string& old, std::uint64_t oldLength);
  bool Cached(std::uint64_t offset, std::size_t count) const;
  void Fill(std::uint64_t offset, std::size_t count);

  FileCalls& calls_;
  std::string dosPath_;
  std::filesystem::path hostPath_;
  int fd_ = -1;           // -1 for a missing file on a drive that refuses writing
  int writeRefusal_ = 0;  // the errno of the refused read-write open; 0 when writable
  std::string buffer_;    // bytes of the file from bufferStart_ on
  std::uint64_t bufferStart_ = 0;
  bool buffered_ = false;          // buffer_ holds the file's bytes (no write since)
  bool bufferReachesEnd_ = false;  // the file ends where the buffer ends
};

}  // namespace keth
