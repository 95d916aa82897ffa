// How the program stops: a platform operation that cannot be carried out throws a
// PlatformError with the machine's error text; EndProgram throws ProgramEnd.
#pragma once

#include <stdexcept>
#include <string>

namespace keth {

// A platform failure ("File not found", "Illegal function call", ...). `path` is the DOS
// path concerned and `hostPath` the file or folder of the host that was looked for or
// used, each empty when none. main reports it and exits with status 1.
class PlatformError : public std::runtime_error {
 public:
  PlatformError(std::string text, std::string path = {}, std::string hostPath = {})
      : std::runtime_error(text),
        text_(std::move(text)),
        path_(std::move(path)),
        hostPath_(std::move(hostPath)) {}
  const std::string& text() const { return text_; }
  const std::string& path() const { return path_; }
  const std::string& hostPath() const { return hostPath_; }

 private:
  std::string text_;
  std::string path_;
  std::string hostPath_;
};

// The stop message: the error text, then the DOS path, then the host path looked for, as
// in "File not found: NPH.FCE (host path /home/ann/drive/NPH.FCE)".
inline std::string DescribePlatformError(const PlatformError& error) {
  std::string text = error.text();
  if (!error.path().empty()) text += ": " + error.path();
  if (!error.hostPath().empty()) text += " (host path " + error.hostPath() + ")";
  return text;
}

// Thrown by Machine::EndProgram after the sound has been stopped and the files closed; it
// unwinds the game to main, which exits with status 0.
struct ProgramEnd {};

// Error texts of the machine.
inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kPathNotFound = "Path not found";
inline constexpr const char* kBadFileMode = "Bad file mode";
inline constexpr const char* kIllegalFunctionCall = "Illegal function call";
inline constexpr const char* kBadRecordNumber = "Bad record number";
inline constexpr const char* kBadRecordLength = "Bad record length";
inline constexpr const char* kDiskFull = "Disk full";
// An image file announcing more data than the block it is loaded into can hold.
inline constexpr const char* kImageTooLong = "Image file too long for its block";

}  // namespace keth
