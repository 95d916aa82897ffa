// Finding an entry of a drive folder by its name in any case, exact spelling first, then
// the first in byte order of the names.
#include "station/drive_lookup.h"

#include <algorithm>
#include <system_error>

namespace keth {

namespace fs = std::filesystem;

namespace {

constexpr char Capital(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return Capital(x) == Capital(y);
         });
}

std::optional<fs::path> FindEntry(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(folder / name, ec))) return folder / name;
  std::optional<fs::path> best;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path entry = it->path();
    if (SameNameIgnoringCase(entry.filename().string(), name) && (!best || entry < *best))
      best = entry;
  }
  return best;
}

fs::path EntryOrNew(const fs::path& folder, const std::string& name) {
  return FindEntry(folder, name).value_or(folder / name);
}

}  // namespace keth
