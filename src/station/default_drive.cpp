// The default drive folder, and filling it with the bundled sample artwork: the strips in
// its root, the glyph sheet, the portraits and a sample configuration under KETH.
#include "station/default_drive.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "station/drive_lookup.h"

namespace keth {
namespace {

namespace fs = std::filesystem;

struct Failure {
  std::string message;
};

// The folder a bundled file goes into, made where missing; existing folders are used
// whatever the case of their names.
fs::path MakeFolders(const fs::path& root, const fs::path& inside) {
  fs::path folder = root;
  for (const fs::path& part : inside.parent_path()) {
    folder = EntryOrNew(folder, part.string());
    std::error_code ec;
    if (!fs::is_directory(folder, ec) && !fs::create_directory(folder, ec) &&
        !fs::is_directory(folder)) {
      throw Failure{"cannot make the folder " + folder.string() +
                    (ec ? ": " + ec.message() : ": a file of that name is in the way")};
    }
  }
  return folder;
}

void WriteTemporary(const fs::path& temp, const BundledFile& file) {
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  if (out == nullptr) throw Failure{"cannot write " + temp.string() + ": " + std::strerror(errno)};
  const bool written = std::fwrite(file.data, 1, file.size, out) == file.size;
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    std::remove(temp.c_str());
    throw Failure{"cannot write " + temp.string() + " (disk full?)"};
  }
}

// Puts the finished temporary file in place without ever replacing a file that appeared
// meanwhile: a hard link fails when the name exists. Where the file system has no hard
// links, a rename after a last look is the best there is.
void PlaceWithoutOverwriting(const fs::path& temp, const fs::path& target) {
  if (::link(temp.c_str(), target.c_str()) == 0 || errno == EEXIST) {
    std::remove(temp.c_str());
    return;
  }
  std::error_code ec;
  if (!fs::exists(target, ec)) fs::rename(temp, target, ec);
  std::remove(temp.c_str());
  if (ec) throw Failure{"cannot write " + target.string() + ": " + ec.message()};
}

void WriteIfMissing(const fs::path& root, const BundledFile& file) {
  const fs::path inside = fs::path(file.path);
  const fs::path folder = MakeFolders(root, inside);
  const fs::path target = EntryOrNew(folder, inside.filename().string());
  std::error_code ec;
  if (fs::exists(target, ec) || fs::is_symlink(target, ec)) return;
  const fs::path temp =
      folder / ("." + inside.filename().string() + ".part-" + std::to_string(::getpid()));
  WriteTemporary(temp, file);
  PlaceWithoutOverwriting(temp, target);
}

}  // namespace

std::filesystem::path DefaultDriveFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
    return std::filesystem::path(data) / "keth" / "drive";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : ".") / ".local" / "share" / "keth" /
         "drive";
}

bool FillDefaultDrive(const std::filesystem::path& folder, std::span<const BundledFile> files,
                      std::string* error) {
  try {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder)) {
      throw Failure{"cannot make the drive folder " + folder.string() +
                    (ec ? ": " + ec.message() : "")};
    }
    for (const BundledFile& file : files) WriteIfMissing(folder, file);
    return true;
  } catch (const Failure& failure) {
    if (error != nullptr) *error = failure.message;
    return false;
  } catch (const std::exception& failure) {
    if (error != nullptr) *error = failure.what();
    return false;
  }
}

}  // namespace keth
