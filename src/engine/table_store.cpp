// Reading, building and saving the endgame table files; a file is written under another
// name and renamed into place, so no reader sees half of one.
#include "engine/table_store.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace keth::engine {

namespace fs = std::filesystem;

// Finds, reads, builds and saves the endgame table files. LoadOrBuildTables tries ReadTables first
// and builds the tables when that gives nothing; a save that fails still leaves them usable in
// memory. The checked file errors travel as text in `note` or `why`. An environment path that is
// not absolute is passed over, and an empty folder means that nothing is read or saved.
std::filesystem::path DefaultTableFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
    return fs::path(data) / "keth" / "engine";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
    return fs::path(home) / ".local" / "share" / "keth" / "engine";
  }
  return {};
}

std::string TableFileName(bitboard::Rules rules, int pieces) {
  return std::string(rules == bitboard::Rules::Keth ? "keth" : "english") + "-" +
         std::to_string(pieces) + ".egt";
}

std::shared_ptr<const EndgameTables> ReadTables(const fs::path& file, bitboard::Rules rules,
                                                int pieces, std::string& note) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) {
    note = file.string() + " does not exist";
    return nullptr;
  }
  // A table file of this many pieces has a known size; refuse anything far larger.
  std::uint64_t expected = 1 << 16;
  // Allows for each slice its size and 12 bytes more, on top of 65536 bytes, and is checked before
  // the whole file is taken into memory. If the size cannot be found, file_size gives the largest
  // value, so that file is refused too.
  for (const Material& m : EndgameTables::BuildOrder(pieces)) expected += SliceIndex(m).size() + 12;
  if (fs::file_size(file, error) > expected) {
    note = file.string() + " is not a table file of these rules (too large)";
    return nullptr;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // A file that exists but cannot be opened ends here: the stream has failed without reaching an
  // end.
  if (!in && !in.eof()) {
    note = file.string() + " could not be read";
    return nullptr;
  }
  std::string why;
  std::optional<EndgameTables> tables = EndgameTables::Deserialize(bytes.str(), rules, pieces, why);
  if (!tables) {
    note = file.string() + ": " + why;
    return nullptr;
  }
  note = "read " + file.string();
  return std::make_shared<const EndgameTables>(std::move(*tables));
}

namespace {

bool Save(const EndgameTables& tables, const fs::path& file, std::string& why) {
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  if (error) {
    why = "cannot make " + file.parent_path().string() + ": " + error.message();
    return false;
  }
  // Lies in the same folder as the final file, so the rename stays within one file system; the
  // process number keeps two programs saving at once from writing into the same file.
  const fs::path temporary = file.string() + ".part-" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    const std::string bytes = tables.Serialize();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, because buffered bytes may be written only now and a full disk would
    // show only then.
    out.close();
    if (!out) {
      fs::remove(temporary, error);
      why = "cannot write " + temporary.string();
      return false;
    }
  }
  // Replaces a file already there, such as one that ReadTables refused.
  fs::rename(temporary, file, error);
  if (error) {
    fs::remove(temporary, error);
    why = "cannot rename into " + file.string();
    return false;
  }
  return true;
}

}  // namespace

TableLoad LoadOrBuildTables(const fs::path& folder, bitboard::Rules rules, int pieces,
                            const std::function<void(const std::string&)>& progress) {
  TableLoad load;
  const fs::path file = folder.empty() ? fs::path() : folder / TableFileName(rules, pieces);
  std::string readNote;
  if (!folder.empty()) {
    // The note of a failed read is not passed on; the caller gets the note of the build instead.
    load.tables = ReadTables(file, rules, pieces, readNote);
    if (load.tables) {
      load.note = readNote;
      return load;
    }
  }
  const std::string name = rules == bitboard::Rules::Keth ? "keth" : "english";
  if (progress)
    progress("building the " + name + " endgame tables of up to " + std::to_string(pieces) +
             " pieces");
  // Called by the build as it goes; without a `progress` function it does nothing.
  auto report = [&](const Material& done, int finished, int total) {
    if (progress)
      progress(name + " tables: " + std::to_string(finished) + "/" + std::to_string(total) + " (" +
               done.Name() + ")");
  };
  load.tables = std::make_shared<const EndgameTables>(EndgameTables::Build(rules, pieces, report));
  load.built = true;
  std::string why;
  if (folder.empty()) {
    load.note = "built the tables in memory (no data folder known)";
  } else if (Save(*load.tables, file, why)) {
    load.saved = true;
    load.note = "built and saved " + file.string();
  } else {
    load.note = "built the tables in memory; " + why;
  }
  return load;
}

}  // namespace keth::engine
