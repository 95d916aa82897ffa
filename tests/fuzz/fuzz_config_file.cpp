// Fuzz target: a configuration file of any bytes read by every reader of the game and by
// keth-cfg show, then one keth-cfg command, which must change one record and nothing else
// (or nothing at all when it refuses).
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cfg_commands.h"
#include "fuzz_support.h"
#include "machine/platform_error.h"
#include "players/config_file.h"

namespace keth::fuzz {
namespace {

constexpr const char* kConfig = "KETH/KETH-CFG.DAT";

template <typename List>
void CheckList(const List& list, long records) {
  Check(list.count >= 0 && list.count <= list.capacity(), "a list holds at most its capacity");
  long last = 0;
  for (int i = 1; i <= list.count; ++i) {
    Check(list.entries[i].record > last && list.entries[i].record <= records,
          "list entries come from the file's records, in file order");
    last = list.entries[i].record;
  }
  for (int i = list.count + 1; i <= list.capacity(); ++i)
    Check(list.entries[i].record == 0, "entries after the count are blank");
}

void ReadEverything(Game& game, long records) {
  ReadSoundSetting(game);
  ReadLocalUserName(game);
  ReadPathSettings(game);
  Check(game.config.SoundSetting.size() == 25 && game.config.LocalUserName.size() == 25,
        "single values are 25 characters");
  CheckList(LoadPlayerList(game), records);
  CheckList(LoadFaceList(game), records);
  const BbsListT bbs = LoadBbsList(game);
  CheckList(bbs, records);
  for (int i = 1; i <= bbs.count; ++i)
    Check(bbs.entries[i].line.size() == 62, "a BBS line is 62 characters");
}

std::vector<std::string> Command(Input& in) {
  static const char* const commands[] = {
      "show",          "user",          "sound",    "portrait-dir", "add-player",
      "rename-player", "delete-player", "portrait", "add-bbs",      "remove-bbs"};
  std::vector<std::string> args = {commands[in.Choice(10)]};
  static const char* const options[] = {"--format",   "--c",           "--packer",
                                        "--unpacker", "--description", "--kind"};
  const unsigned count = in.Choice(6);
  for (unsigned i = 0; i < count; ++i) {
    args.push_back(in.Choice(4) == 0 ? options[in.Choice(6)] : in.Text(30));
  }
  return args;
}

// The bytes of `after` differ from `before` only inside one 80-byte record, and the file
// grew at most to the end of that record. Bytes past the end of a file read as zero
// bytes, so a record written past a partial last one may fill the gap with zeros.
void CheckOneRecord(std::string before, const std::string& after) {
  const std::size_t oldLength = before.size(), length = after.size();
  Check(length >= oldLength, "a command never shortens the file");
  before.resize(length, '\0');
  const std::size_t first = static_cast<std::size_t>(
      std::mismatch(before.begin(), before.end(), after.begin()).first - before.begin());
  if (first == length) return;
  std::size_t last = length - 1;
  while (before[last] == after[last]) --last;
  Check(first / kConfigRecordLength == last / kConfigRecordLength,
        "a command changes the bytes of one record only");
  const std::size_t end = (first / kConfigRecordLength + 1) * kConfigRecordLength;
  Check(length <= std::max(end, oldLength),
        "a command lengthens the file only to the end of the record it writes");
}

}  // namespace
}  // namespace keth::fuzz

void keth::fuzz::FuzzOne(Input& in) {
  const std::vector<std::string> args = Command(in);
  const std::string before = in.Rest().substr(0, 64 * kConfigRecordLength);
  Drive::Get().Write(kConfig, before);
  FuzzGame g;
  ReadEverything(g.game, ConfigRecordCount(before.size()));
  std::ostringstream out, err;
  Check(cfg::RunCfgCommand(g.game, {"show"}, out, err) == 0, "every file can be shown");
  out.str("");
  int status = -1;
  try {
    status = cfg::RunCfgCommand(g.game, args, out, err);
  } catch (const PlatformError&) {
    Check(false, "a command on a healthy drive stops the tool");
  }
  const std::string after = Drive::Get().Read(kConfig);
  if (status != 0) Check(after == before, "a refused command leaves the file as it was");
  CheckOneRecord(before, after);
}
