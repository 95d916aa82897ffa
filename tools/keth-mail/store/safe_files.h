// Files the station keeps, written so that a crash or a full disk never leaves a torn one:
// a temporary file, flushed to the disk, then renamed into place; private to their owner.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace keth::mail {

// A file or folder of the station that cannot be read or written; the message names it
// and says why ("the disk is full").
struct StationError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The reason of an errno in words a user can act on.
std::string ReasonOf(int error);

// Writes every byte to the open file `fd`, flushes it to the disk and closes it; the errno
// of the first failure, 0 when all went well. The file is closed either way.
int WriteAllAndClose(int fd, const std::string& bytes);

// The mode of the files keth-mail writes into the station: its owner's alone.
inline constexpr unsigned kPrivateFileMode = 0600;
inline constexpr unsigned kPrivateFolderMode = 0700;

// Writes `bytes` to a temporary file beside `target`, flushes it, renames it over
// `target` and flushes the folder; the file gets `mode`. On failure nothing changes and
// StationError is thrown.
void WriteFileSafely(const std::filesystem::path& target, const std::string& bytes,
                     unsigned mode = kPrivateFileMode);

// Like WriteFileSafely, but never replaces an existing file: false when `target` exists.
bool CreateFileSafely(const std::filesystem::path& target, const std::string& bytes);

// The whole file; nothing when it does not exist. A file longer than `limit` bytes, or one
// that cannot be read, throws StationError.
std::optional<std::string> ReadFileIfThere(const std::filesystem::path& path,
                                           std::size_t limit = 1 << 20);

// Makes the folder and those above it, each new one private; throws StationError.
void MakeFolders(const std::filesystem::path& folder);

// Makes the folder like MakeFolders, and takes away what others may do in it when it was
// there already (a station written by an older keth-mail). Throws StationError.
void MakePrivateFolder(const std::filesystem::path& folder);

// A file from outside (a shared folder): only a regular file that is not a symbolic link
// is read, never one larger than `limit` bytes, and opening it never waits (a named pipe
// is no file). Nothing, with `why` said, for anything else; `why` is empty when the file
// is gone.
std::optional<std::string> ReadPlainFile(const std::filesystem::path& path, std::size_t limit,
                                         std::string& why);

// The names of the entries of a folder, sorted; throws StationError.
std::vector<std::string> FolderNames(const std::filesystem::path& folder);

// Removes a file; one already gone is no failure. Throws StationError.
void RemoveFile(const std::filesystem::path& path);

}  // namespace keth::mail
