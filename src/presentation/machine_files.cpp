// Files on the DOS drive: DOS paths resolved inside the drive folder, image files read
// into storage blocks, and the one record file of fixed-length records.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "presentation/image_block.h"
#include "presentation/machine.h"
#include "presentation/platform_error.h"
#include "presentation/texts.h"

namespace keth {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPermissionDenied = "Permission denied";
constexpr const char* kPathFileAccess = "Path/File access error";
constexpr const char* kBadFileName = "Bad file name";
constexpr const char* kBadFileNumber = "Bad file number";
constexpr const char* kTooManyFiles = "Too many files";
constexpr const char* kDeviceIoError = "Device I/O error";

// Record numbers of the machine's file system go up to 2^24 - 1.
constexpr long kMaxRecordNumber = 16777215;
constexpr int kMaxRecordLength = 32767;

// The machine's error text for a failure of the host's file system.
const char* ErrorText(int error) {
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

[[noreturn]] void FailWith(int error, const std::string& dosPath) {
  throw PlatformError(ErrorText(error), dosPath);
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return CapitalLetter(x) == CapitalLetter(y);
         });
}

// The components of a DOS path: drive letter dropped, "\" and "/" both separators, "."
// dropped and ".." taken back lexically, never above the root, trailing blanks dropped.
std::vector<std::string> SplitDosPath(const std::string& dosPath) {
  std::string text = dosPath;
  if (text.size() >= 2 && text[1] == ':' && CapitalLetter(text[0]) >= 'A' &&
      CapitalLetter(text[0]) <= 'Z')
    text.erase(0, 2);
  std::vector<std::string> parts;
  std::string part;
  auto finish = [&] {
    // Names on the drive are padded with blanks, so trailing blanks do not count.
    part = TrimRight(part);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 32) throw PlatformError(kBadFileName, dosPath);
    if (c == '\\' || c == '/')
      finish();
    else
      part += c;
  }
  finish();
  return parts;
}

// The entry of `folder` named `name` in any case: the exact spelling first, else the
// first case-insensitive match in name order.
std::optional<fs::path> FindEntry(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(folder / name, ec))) return folder / name;
  std::optional<fs::path> best;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path entry = it->path();
    if (SameName(entry.filename().string(), name) && (!best || entry < *best)) best = entry;
  }
  return best;
}

bool IsDirectory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Reads exactly `count` bytes; false when the file ends first. Host read errors stop.
bool ReadExactly(std::FILE* file, std::uint8_t* into, std::size_t count,
                 const std::string& dosPath) {
  const std::size_t got = std::fread(into, 1, count, file);
  if (got < count && std::ferror(file)) FailWith(errno, dosPath);
  return got == count;
}

}  // namespace

fs::path Machine::ResolvePath(const std::string& dosPath, bool forCreate) const {
  const std::vector<std::string> parts = SplitDosPath(dosPath);
  fs::path here = driveRoot_;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const auto folder = FindEntry(here, parts[i]);
    if (!folder || !IsDirectory(*folder)) throw PlatformError(kPathNotFound, dosPath);
    here = *folder;
  }
  if (parts.empty()) return here;
  if (const auto entry = FindEntry(here, parts.back())) return *entry;
  if (!forCreate) throw PlatformError(kFileNotFound, dosPath);
  return here / parts.back();
}

void Machine::LoadImageFile(const std::string& dosPath, std::vector<std::uint8_t>& block) {
  const fs::path path = ResolvePath(dosPath, false);
  if (IsDirectory(path)) throw PlatformError(kPathFileAccess, dosPath);
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) FailWith(errno, dosPath);
  std::uint8_t header[kImageFileHeaderBytes];
  if (!ReadExactly(file.get(), header, sizeof header, dosPath) || header[0] != kImageFileMark)
    throw PlatformError(kBadFileMode, dosPath);
  const std::size_t length = header[5] | (header[6] << 8);
  // Data that would run past the end of the block is refused like a short file.
  if (length > block.size()) throw PlatformError(kBadFileMode, dosPath);
  std::vector<std::uint8_t> data(length);
  if (!ReadExactly(file.get(), data.data(), length, dosPath))
    throw PlatformError(kBadFileMode, dosPath);
  std::copy(data.begin(), data.end(), block.begin());
}

void Machine::OpenRecordFile(const std::string& dosPath, int fileNumber, int recordLength) {
  CloseAllFiles();
  if (fileNumber < 1 || fileNumber > 255) throw PlatformError(kBadFileNumber, dosPath);
  if (recordLength < 1 || recordLength > kMaxRecordLength)
    throw PlatformError(kIllegalFunctionCall, dosPath);
  const fs::path path = ResolvePath(dosPath, true);
  if (IsDirectory(path)) throw PlatformError(kPathFileAccess, dosPath);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) FailWith(errno, dosPath);
  std::FILE* file = ::fdopen(fd, "r+b");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    FailWith(error, dosPath);
  }
  file_ = file;
  filePath_ = dosPath;
  recordLength_ = recordLength;
  fileNumber_ = fileNumber;
}

void Machine::CheckFileNumber(int fileNumber) const {
  if (file_ == nullptr || fileNumber != fileNumber_) throw PlatformError(kBadFileNumber);
}

void Machine::CheckRecordAccess(long recordNumber, std::size_t bytes) const {
  CheckFileNumber(fileNumber_);
  if (recordNumber < 1 || recordNumber > kMaxRecordNumber)
    throw PlatformError(kBadRecordNumber, filePath_);
  if (bytes > static_cast<std::size_t>(recordLength_))
    throw PlatformError(kBadRecordLength, filePath_);
}

void Machine::ReadRecord(long recordNumber, std::string& block) {
  CheckRecordAccess(recordNumber, block.size());
  const off_t offset = static_cast<off_t>(recordNumber - 1) * recordLength_;
  if (::fseeko(file_, offset, SEEK_SET) != 0) FailWith(errno, filePath_);
  const std::size_t got = std::fread(block.data(), 1, block.size(), file_);
  if (got < block.size() && std::ferror(file_)) FailWith(errno, filePath_);
  // What lies past the end of the file reads as zero bytes.
  std::fill(block.begin() + static_cast<std::ptrdiff_t>(got), block.end(), '\0');
}

void Machine::WriteRecord(long recordNumber, const std::string& block) {
  CheckRecordAccess(recordNumber, block.size());
  const off_t offset = static_cast<off_t>(recordNumber - 1) * recordLength_;
  if (::fseeko(file_, offset, SEEK_SET) != 0) FailWith(errno, filePath_);
  errno = 0;
  const std::size_t put = std::fwrite(block.data(), 1, block.size(), file_);
  // Flushed at once, so a full disk is reported by the write that fills it.
  if (put < block.size() || std::fflush(file_) != 0)
    FailWith(errno != 0 ? errno : ENOSPC, filePath_);
}

std::uint32_t Machine::FileLength(int fileNumber) const {
  CheckFileNumber(fileNumber);
  if (std::fflush(file_) != 0) FailWith(errno, filePath_);
  struct stat info {};
  if (::fstat(::fileno(file_), &info) != 0) FailWith(errno, filePath_);
  return static_cast<std::uint32_t>(std::min<long long>(info.st_size, 0xFFFFFFFFLL));
}

void Machine::CloseAllFiles() {
  if (file_ == nullptr) return;
  int error = 0;
  if (std::fflush(file_) != 0) error = errno;
  if (::fsync(::fileno(file_)) != 0 && error == 0 && errno != EINVAL && errno != EROFS)
    error = errno;
  if (std::fclose(file_) != 0 && error == 0) error = errno;
  file_ = nullptr;
  fileNumber_ = 0;
  recordLength_ = 0;
  const std::string path = std::move(filePath_);
  filePath_.clear();
  if (error != 0) FailWith(error, path);
}

}  // namespace keth
