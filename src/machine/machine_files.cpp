// Files on the DOS drive: DOS paths resolved inside the drive folder, image files read
// into storage blocks, and the one record file of fixed-length records.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "machine/image_block.h"
#include "machine/machine.h"
#include "machine/platform_error.h"
#include "machine/texts.h"
#include "station/drive_lookup.h"

namespace keth {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPathFileAccess = "Path/File access error";
constexpr const char* kBadFileName = "Bad file name";
constexpr const char* kBadFileNumber = "Bad file number";

// Record numbers of the machine's file system go up to 2^24 - 1.
constexpr long kMaxRecordNumber = 16777215;
constexpr int kMaxRecordLength = 32767;

[[noreturn]] void FailWith(int error, const std::string& dosPath, const fs::path& hostPath) {
  throw PlatformError(HostErrorText(error), dosPath, hostPath.string());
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

bool IsDirectory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// A folder, a pipe or a socket holds no records or pictures (and opening a pipe for
// reading would wait for a writer).
bool HoldsNoFile(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  return !ec && (fs::is_directory(status) || fs::is_fifo(status) || fs::is_socket(status));
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Reads exactly `count` bytes; false when the file ends first. Host read errors stop.
bool ReadExactly(std::FILE* file, std::uint8_t* into, std::size_t count, const std::string& dosPath,
                 const fs::path& hostPath) {
  const std::size_t got = std::fread(into, 1, count, file);
  if (got < count && std::ferror(file)) FailWith(errno, dosPath, hostPath);
  return got == count;
}

}  // namespace

fs::path Machine::ResolvePath(const std::string& dosPath, bool forCreate) const {
  const std::vector<std::string> parts = SplitDosPath(dosPath);
  fs::path here = driveRoot_;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const auto folder = FindEntry(here, parts[i]);
    if (!folder || !IsDirectory(*folder))
      throw PlatformError(kPathNotFound, dosPath, (here / parts[i]).string());
    here = *folder;
  }
  if (parts.empty()) return here;
  if (const auto entry = FindEntry(here, parts.back())) return *entry;
  if (!forCreate) throw PlatformError(kFileNotFound, dosPath, (here / parts.back()).string());
  return here / parts.back();
}

bool Machine::FileExists(const std::string& dosPath) const {
  try {
    std::error_code ec;
    return fs::is_regular_file(ResolvePath(dosPath, false), ec);
  } catch (const PlatformError&) {
    return false;
  }
}

void Machine::LoadImageFile(const std::string& dosPath, std::vector<std::uint8_t>& block) {
  const fs::path path = ResolvePath(dosPath, false);
  if (HoldsNoFile(path)) throw PlatformError(kPathFileAccess, dosPath, path.string());
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) FailWith(errno, dosPath, path);
  auto fail = [&](const char* text) { throw PlatformError(text, dosPath, path.string()); };
  std::uint8_t header[kImageFileHeaderBytes];
  if (!ReadExactly(file.get(), header, sizeof header, dosPath, path) || header[0] != kImageFileMark)
    fail(kBadFileMode);
  const std::size_t length = header[5] | (header[6] << 8);
  // Data that would run past the end of the block is refused before anything is read.
  if (length > block.size()) fail(kImageTooLong);
  std::vector<std::uint8_t> data(length);
  if (!ReadExactly(file.get(), data.data(), length, dosPath, path)) fail(kBadFileMode);
  std::copy(data.begin(), data.end(), block.begin());
}

void Machine::OpenRecordFile(const std::string& dosPath, int fileNumber, int recordLength) {
  CloseAllFiles();
  if (fileNumber < 1 || fileNumber > 255) throw PlatformError(kBadFileNumber, dosPath);
  if (recordLength < 1 || recordLength > kMaxRecordLength)
    throw PlatformError(kIllegalFunctionCall, dosPath);
  const fs::path path = ResolvePath(dosPath, true);
  if (HoldsNoFile(path)) throw PlatformError(kPathFileAccess, dosPath, path.string());
  file_.emplace(*fileCalls_, dosPath, path);
  recordLength_ = recordLength;
  fileNumber_ = fileNumber;
}

void Machine::CheckFileNumber(int fileNumber) const {
  if (!file_ || fileNumber != fileNumber_) throw PlatformError(kBadFileNumber);
}

void Machine::CheckRecordAccess(long recordNumber, std::size_t bytes) const {
  CheckFileNumber(fileNumber_);
  if (recordNumber < 1 || recordNumber > kMaxRecordNumber)
    throw PlatformError(kBadRecordNumber, file_->dosPath(), file_->hostPath().string());
  if (bytes > static_cast<std::size_t>(recordLength_))
    throw PlatformError(kBadRecordLength, file_->dosPath(), file_->hostPath().string());
}

void Machine::ReadRecord(long recordNumber, std::string& block) {
  CheckRecordAccess(recordNumber, block.size());
  file_->Read(static_cast<std::uint64_t>(recordNumber - 1) * recordLength_, block);
}

void Machine::WriteRecord(long recordNumber, const std::string& block) {
  CheckRecordAccess(recordNumber, block.size());
  file_->Write(static_cast<std::uint64_t>(recordNumber - 1) * recordLength_, block);
}

std::uint32_t Machine::FileLength(int fileNumber) const {
  CheckFileNumber(fileNumber);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(file_->Length(), 0xFFFFFFFFULL));
}

// Every write has reached the disk before WriteRecord returned, so closing only lets go.
void Machine::CloseAllFiles() {
  if (!file_) return;
  fileNumber_ = 0;
  recordLength_ = 0;
  struct Forget {
    std::optional<RecordFile>& file;
    ~Forget() { file.reset(); }
  } forget{file_};
  file_->Close();
}

}  // namespace keth
