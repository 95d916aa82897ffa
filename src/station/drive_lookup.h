// The one case-insensitive lookup of names on the drive folder: the game's files, the
// filling of a new drive and the tools all pick the same entry for a name.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace keth {

// Whether two names are the same when the letters a-z and A-Z are taken as one; every
// other byte must be equal.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// The entry of `folder` named `name`, in any case of its letters; nothing when there is
// none (or the folder cannot be read).
//
// An entry spelled exactly as asked is taken first. Otherwise, of the entries whose names
// differ from `name` only in case, the first in byte order of the names is taken
// ("Board.001" before "bOARD.001"), whatever order the directory lists them in, so that
// every program on the drive picks the same one. Entries are matched by their own names:
// a symbolic link is the entry it is, whether its target is a file, a folder or missing;
// its target is only looked at when the entry is used.
std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& folder,
                                               const std::string& name);

// The entry FindEntry finds, or folder / name (the name as given) when there is none: the
// place a new file or folder of that name goes.
std::filesystem::path EntryOrNew(const std::filesystem::path& folder, const std::string& name);

}  // namespace keth
