// Finding and removing the temporary files of killed runs: only files of keth-mail's own
// naming, never a link, and only those older than the run that removes them.
#include "store/leftovers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace keth::mail {

namespace fs = std::filesystem;

namespace {

// Removes the leftovers directly in `folder`; returns how many.
int RemoveIn(const fs::path& folder, const timespec& before) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!IsStationTemporary(name)) continue;
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (!OlderThan(info.st_mtim, before)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace

bool IsStationTemporary(const std::string& name) {
  const std::string mark = ".tmp-";
  if (name.size() < 1 + 1 + mark.size() + 6 || name[0] != '.') return false;
  return name.compare(name.size() - 6 - mark.size(), mark.size(), mark) == 0;
}

timespec PreciseNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

bool OlderThan(const timespec& changed, const timespec& before) {
  return changed.tv_sec != before.tv_sec ? changed.tv_sec < before.tv_sec
                                         : changed.tv_nsec < before.tv_nsec;
}

int RemoveStationLeftovers(const StationPaths& paths, const timespec& before) {
  int removed = RemoveIn(paths.mail.parent_path(), before);
  for (const fs::path& folder : {paths.mail, paths.outbox, paths.rejected})
    removed += RemoveIn(folder, before);
  std::error_code ec;
  for (fs::directory_iterator it(paths.archive, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (it->is_directory(kind) && !it->is_symlink(kind)) removed += RemoveIn(it->path(), before);
  }
  return removed;
}

}  // namespace keth::mail
