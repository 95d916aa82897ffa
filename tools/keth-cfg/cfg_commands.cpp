// keth-cfg's commands: a readable table of the configuration records and the commands that
// change them, every value checked first so that a refused one leaves the file as it was.
#include "cfg_commands.h"

#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "about/program_info.h"
#include "game/game.h"
#include "machine/texts.h"
#include "players/config_checks.h"
#include "players/config_file.h"
#include "players/config_records.h"

namespace keth::cfg {

namespace {

// Writes the record over `number`, or appends it when `number` is 0.
void Put(Game& game, const Records& records, long number, const std::string& record) {
  // Record numbers count from 1, which leaves 0 free to mean that a search found nothing. In a
  // file of 12 records, number 0 writes record 13.
  WriteConfigRecordAt(game, number != 0 ? number : static_cast<long>(records.size()) + 1, record);
}

// ---- the table ----

std::string Describe(const std::string& r) {
  // Worked out for every record, but only the portrait and BBS lines print it; players have their
  // own wording, and the option and setting kinds show no status.
  const std::string state =
      StatusOf(r) == 'N' ? "in use" : "not in use (status " + std::string(1, StatusOf(r)) + ")";
  switch (r[0]) {
    case 'O':
      return "sound option " + Quoted(TrimRight(RecordBytes(r, 1, 25)));
    case 'A':
      return "local user " + Quoted(TrimRight(RecordBytes(r, 1, 25)));
    case 'R':
      return "player " + Quoted(NameOf(r)) + ", " + (StatusOf(r) == 'N' ? "valid" : "deleted");
    case 'C':
      return "portrait of " + Quoted(NameOf(r)) + ": " + Quoted(TrimRight(RecordBytes(r, 27, 34))) +
             ", " + state;
    case 'E':
    case 'T': {
      // Both BBS kinds share one field layout. The C column is the one field quoted without
      // trimming, so blanks at its end stay visible in the table.
      const BbsFields f = BbsFieldsOf(r);
      return "BBS " + Quoted(TrimRight(f.name)) + " format " + Quoted(TrimRight(f.format)) + " C " +
             Quoted(f.cColumn) + " packer " + Quoted(TrimRight(f.packer)) + " unpacker " +
             Quoted(TrimRight(f.unpacker)) + " description " + Quoted(TrimRight(f.description)) +
             ", " + state;
    }
    case 'P':
      return "portrait directory " + Quoted(TrimRight(RecordBytes(r, 1, 79)));
    case 'L':
    case 'M':
    case 'Q':
      return "text setting " + Quoted(TrimRight(RecordBytes(r, 1, 79)));
    default:
      return "not read by the game";
  }
}

std::string KindText(char kind) {
  // The cast keeps bytes above 127 from turning negative where char is signed. "E" is shown as it
  // is, while a blank becomes "#32" and a zero byte "#0".
  const unsigned char u = static_cast<unsigned char>(kind);
  return u >= 33 && u <= 126 ? std::string(1, kind) : "#" + std::to_string(u);
}

// The record the game takes of each kind of which it reads one only: the first "A" and
// "O" records, the last "P", "L", "M" and "Q" records. One pass, however long the file.
std::map<char, std::size_t> CountedRecords(const Records& records) {
  std::map<char, std::size_t> counted;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const char kind = records[i][0];
    const bool first = kind == 'A' || kind == 'O';
    const bool last = kind == 'P' || kind == 'L' || kind == 'M' || kind == 'Q';
    // Kinds whose last record counts overwrite their entry at each hit; the others are stored only
    // when absent. With records at indices 2 and 7, "P" ends at 7 and "A" stays at 2. These
    // indices count from 0, unlike the numbers Put takes.
    if (last || (first && counted.count(kind) == 0)) counted[kind] = i;
  }
  return counted;
}

// Why the game passes over a record of a kind of which it reads one only.
std::string NotRead(const std::map<char, std::size_t>& counted, const std::string& record,
                    std::size_t index) {
  const char kind = record[0];
  const auto taken = counted.find(kind);
  // A kind missing from the map has no single counted record, so it gets no remark, and neither
  // does the record that counts.
  if (taken == counted.end() || taken->second == index) return "";
  const bool first = kind == 'A' || kind == 'O';
  return std::string(" (passed over: the ") + (first ? "first" : "last") + " \"" + kind +
         "\" record counts)";
}

// A number wider than the column is kept whole; the size test stops the unsigned subtraction from
// wrapping. In width 4, 7 gets three blanks in front and 12345 none.
std::string Right(std::size_t number, std::size_t width) {
  std::string text = std::to_string(number);
  text.insert(0, text.size() < width ? width - text.size() : 0, ' ');
  return text;
}

bool AllZero(const std::string& record) {
  // The comparison covers the length too, so only a record of exactly kConfigRecordLength zero
  // bytes matches. The string is built once, as Show calls this for record after record.
  static const std::string zeros(kConfigRecordLength, '\0');
  return record == zeros;
}

// Records of zero bytes only (a gap in the file, as a sparse file has) are shown as one
// line per run, so that the table of a huge file stays short.
void Show(Game& game, std::ostream& out) {
  const Records records = ReadConfigRecords(game);
  const std::map<char, std::size_t> counted = CountedRecords(records);
  out << "Configuration file \\KETH\\KETH-CFG.DAT: " << records.size() << " records\n";
  out << "  No.  Kind  Contents\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string record = records[i];
    std::size_t last = i;
    while (AllZero(record) && last + 1 < records.size() && AllZero(records[last + 1])) ++last;
    // Only a run of two or more is folded. Zero records at indices 4 to 8 print as "5 to record 9:
    // 5 records"; a lone one falls through and gets an ordinary row of kind "#0".
    if (last > i) {
      out << "  " << Right(i + 1, 4) << "  to record " << last + 1 << ": " << last - i + 1
          << " records of zero bytes, not read by the game\n";
      // The loop's own increment then moves on to the first record after the run.
      i = last;
      continue;
    }
    std::string kind = KindText(record[0]);
    // Four columns hold the longest kind text, "#255", so the padding never cuts anything off.
    kind.resize(4, ' ');
    out << "  " << Right(i + 1, 4) << "  " << kind << "  " << Describe(record)
        << NotRead(counted, record, i) << "\n";
  }
}

// ---- the commands ----

using Args = std::vector<std::string>;

// args[0] is the command itself, hence the extra one: rename-player takes 2 arguments and needs a
// size of 3. Commands call this first, since they then index `args` without further checks.
void Need(const Args& args, std::size_t count, const std::string& usage) {
  if (args.size() != count + 1) throw Refusal{"usage: keth-cfg " + usage};
}

// The name is checked before the file is read. The first "A" record is the one that counts, so
// that one is replaced; a new one is appended only if there is none.
void SetUser(Game& game, const Args& args) {
  Need(args, 1, "user NAME");
  const std::string name = CheckedName("the local user's name", args[1]);
  const Records records = ReadConfigRecords(game);
  Put(game, records, FirstRecord(records, [](const std::string& r) { return r[0] == 'A'; }),
      LocalUserRecord(name));
}

// The game plays its cues when the option text holds "ON" anywhere, so any other text
// would be an unclear way of saying one of the two.
void SetSound(Game& game, const Args& args) {
  Need(args, 1, "sound ON|OFF");
  // Capitals come before the comparison, so "on" is accepted and stored as "ON".
  const std::string option = Capitals(args[1]);
  if (option != "ON" && option != "OFF") {
    throw Refusal{"the sound option " + Quoted(args[1]) + " is unknown: give ON or OFF"};
  }
  const Records records = ReadConfigRecords(game);
  // Replaces the first "O" record, the one CountedRecords treats as read. Changing a later one
  // would have no effect.
  Put(game, records, FirstRecord(records, [](const std::string& r) { return r[0] == 'O'; }),
      SoundRecord(option));
}

void SetPortraitDirectory(Game& game, const Args& args) {
  Need(args, 1, "portrait-dir DIRECTORY");
  const std::string directory = CheckedText("the portrait directory", args[1], kSettingTextWidth);
  const Records records = ReadConfigRecords(game);
  // The last "P" record counts, so the search runs for the last one, unlike for the user and the
  // sound option.
  Put(game, records, LastRecord(records, 'P'), SettingRecord('P', directory));
}

void AddPlayer(Game& game, const Args& args) {
  Need(args, 1, "add-player NAME");
  const std::string name = CheckedName("the player's name", args[1]);
  // A nonzero result is the number of the valid record that already has this name; a second one is
  // refused before anything is written.
  if (ValidPlayer(ReadConfigRecords(game), name) != 0)
    throw Refusal{"the player " + Quoted(name) + " is already listed"};
  AddPlayerRecord(game, name);
}

void RenamePlayer(Game& game, const Args& args) {
  Need(args, 2, "rename-player OLD-NAME NEW-NAME");
  const Records records = ReadConfigRecords(game);
  // The old name is only trimmed, not put through CheckedName, so a player whose stored name would
  // fail that check can still be found and renamed.
  const long record = ValidPlayer(records, TrimRight(args[1]));
  if (record == 0) throw Refusal{"there is no player " + Quoted(args[1])};
  const std::string name = CheckedName("the new name", args[2]);
  // The new name may belong to the very record being renamed; only a different holder is a clash.
  const long holder = ValidPlayer(records, name);
  if (holder != 0 && holder != record) {
    throw Refusal{"the player " + Quoted(name) + " is already listed"};
  }
  RenamePlayerRecord(game, record, name);
}

// Looks the player up as RenamePlayer does, by the trimmed name without CheckedName, so an entry
// that could not be added today can still be deleted.
void DeletePlayer(Game& game, const Args& args) {
  Need(args, 1, "delete-player NAME");
  const long record = ValidPlayer(ReadConfigRecords(game), TrimRight(args[1]));
  if (record == 0) throw Refusal{"there is no player " + Quoted(args[1])};
  DeletePlayerRecord(game, record);
}

void AssignPortrait(Game& game, const Args& args) {
  Need(args, 2, "portrait NAME BASE-NAME");
  const std::string name = CheckedName("the player's name", args[1]);
  const std::string base =
      Capitals(CheckedBaseName("the portrait base name", args[2], kPortraitBaseWidth, true));
  const Records records = ReadConfigRecords(game);
  // Only a "C" record with status 'N' for exactly this name is replaced. One with another status
  // is left alone, and a new record is appended instead.
  const long record = FirstRecord(records, [&](const std::string& r) {
    return r[0] == 'C' && StatusOf(r) == 'N' && NameOf(r) == name;
  });
  Put(game, records, record, PortraitRecord('N', name, base));
}

// The options of add-bbs: --format, --c, --packer, --unpacker, --description, --kind.
std::map<std::string, std::string> BbsOptions(const Args& args) {
  std::map<std::string, std::string> options;
  // Options come in pairs after the command and the BBS name. In "add-bbs HUB --format QWK" the
  // option is at index 2 and its value at 3.
  for (std::size_t i = 2; i < args.size(); i += 2) {
    const std::string& option = args[i];
    static const char* const known[] = {"--format",   "--c",           "--packer",
                                        "--unpacker", "--description", "--kind"};
    bool ok = false;
    for (const char* k : known) ok = ok || option == k;
    if (!ok) throw Refusal{"unknown option " + Quoted(option) + " of add-bbs"};
    // Catches an option given as the last word, before its value would be read past the end of
    // `args`.
    if (i + 1 >= args.size()) throw Refusal{"the option " + option + " needs a value"};
    // An option given twice keeps its last value.
    options[option] = args[i + 1];
  }
  return options;
}

// Gathers and checks every field before AddBbs reads the file, so a bad value is refused with
// nothing touched. The number of arguments varies, so it tests for the name itself instead of
// calling Need.
BbsFields CheckedBbs(const Args& args) {
  if (args.size() < 2)
    throw Refusal{"usage: keth-cfg add-bbs NAME --format QWK|BLUEWAVE [options]"};
  std::map<std::string, std::string> o = BbsOptions(args);
  BbsFields f;
  f.name = Capitals(CheckedBaseName("the BBS name", args[1], kBbsNameWidth, false));
  // Looking up an option that was not given yields an empty string. A missing --format is
  // therefore refused here, while the optional texts below go to their checks as empty ones.
  const std::string format = Capitals(o["--format"]);
  if (format != "QWK" && format != "BLUEWAVE") {
    throw Refusal{"the format " + Quoted(o["--format"]) + " is unknown: give QWK or BLUEWAVE"};
  }
  f.format = format;
  f.cColumn = CheckedText("the C column", o["--c"], kBbsCColumnWidth);
  f.packer = CheckedText("the packer", o["--packer"], kBbsPackerWidth);
  f.unpacker = CheckedText("the unpacker", o["--unpacker"], kBbsPackerWidth);
  f.description = CheckedText("the description", o["--description"], kBbsDescriptionWidth);
  // Tested with count, because a lookup would add the key and make a missing option look given.
  // Without --kind the result is "E"; an empty value given explicitly is refused.
  const std::string kind = o.count("--kind") ? Capitals(o["--kind"]) : "E";
  if (kind != "E" && kind != "T")
    throw Refusal{"the kind " + Quoted(o["--kind"]) + " is unknown: give E or T"};
  f.kind = kind[0];
  return f;
}

void AddBbs(Game& game, const Args& args) {
  const BbsFields fields = CheckedBbs(args);
  const Records records = ReadConfigRecords(game);
  // The name is already in capitals here, so "hub" is refused when "HUB" is listed.
  if (BbsInUse(records, fields.name) != 0)
    throw Refusal{"the BBS " + Quoted(fields.name) + " is already listed"};
  // Number 0 appends, so existing records keep their contents and their numbers.
  Put(game, records, 0, BbsRecord(fields));
}

void RemoveBbs(Game& game, const Args& args) {
  Need(args, 1, "remove-bbs NAME");
  const Records records = ReadConfigRecords(game);
  // BBS names are stored in capitals by AddBbs, so the name is raised the same way before the
  // search.
  const long record = BbsInUse(records, Capitals(args[1]));
  if (record == 0) throw Refusal{"there is no BBS " + Quoted(args[1])};
  // The record number counts from 1 and the index from 0, hence the subtraction. The zero case was
  // refused above, so the index cannot wrap.
  std::string removed = records[record - 1];
  // Only the status byte changes. The name and other fields stay in the file, and no later record
  // moves to another number.
  removed[1] = 'Y';
  Put(game, records, record, removed);
}

using Command = std::function<void(Game&, const Args&)>;

// The table is built on first use and then shared. "show" is not in it because it needs the output
// stream, which a Command does not receive. A new command needs an entry here and a line in
// UsageText.
const std::map<std::string, Command>& Commands() {
  static const std::map<std::string, Command> commands = {{"user", SetUser},
                                                          {"sound", SetSound},
                                                          {"portrait-dir", SetPortraitDirectory},
                                                          {"add-player", AddPlayer},
                                                          {"rename-player", RenamePlayer},
                                                          {"delete-player", DeletePlayer},
                                                          {"portrait", AssignPortrait},
                                                          {"add-bbs", AddBbs},
                                                          {"remove-bbs", RemoveBbs}};
  return commands;
}

}  // namespace

// The raw string keeps the backslashes of the DOS paths as typed; in an ordinary literal each
// would have to be doubled.
std::string UsageText() {
  return R"(Usage: keth-cfg [--drive FOLDER] COMMAND [ARGUMENTS]

Sets up the configuration file \KETH\KETH-CFG.DAT of a play-by-mail station. The drive
is FOLDER, else $KETH_DRIVE, else the game's default drive folder. A drive folder that
does not exist yet or is empty is first made a new station: filled with the bundled
artwork and sample configuration, as the game fills its default drive folder.

Commands:
  show                            every record of the file, numbered, in a table
  user NAME                       the local user: the player who sits at this station
  sound ON|OFF                    the sound option of play by mail
  portrait-dir DIRECTORY          the prefix of portrait files, with its closing "\"
  add-player NAME                 a player the opponent list offers
  rename-player OLD-NAME NEW-NAME
  delete-player NAME              marks the player's record deleted
  portrait NAME BASE-NAME         the portrait file BASE-NAME.FCE of a player
                                  ("" for none of their own)
  add-bbs NAME --format QWK|BLUEWAVE [--c XXX] [--packer P] [--unpacker U]
          [--description TEXT] [--kind E|T]
                                  a BBS that games travel through; NAME is the base
                                  name of its mail packet (8 characters at most)
  remove-bbs NAME                 takes the BBS out of the list
  --help                          this text
  --version                       the program's name and version

Names are 25 characters at most and may not hold ":". A value that does not fit its
field is refused and the file is left unchanged.

Environment:
  KETH_DRIVE       the drive folder when --drive is not given
  XDG_DATA_HOME    the default drive is $XDG_DATA_HOME/keth/drive
  HOME             ... or, without XDG_DATA_HOME, ~/.local/share/keth/drive

Exit status: 0 done, 1 a file operation failed, 2 a bad command, value or drive.

)" + ManualPageLine("keth-cfg", 1) +
         "\n";
}

// Expects the command itself as args[0]; a leading option such as --drive would be refused here as
// an unknown command.
int RunCfgCommand(Game& game, const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? err : out) << UsageText();
    // Help that was asked for goes to `out` with status 0; a missing command prints the same text
    // to `err` and counts as a bad command line.
    return args.empty() ? 2 : 0;
  }
  try {
    if (args[0] == "show") {
      // Refuses extra words after "show", which takes no arguments.
      Need(args, 0, "show");
      Show(game, out);
      return 0;
    }
    const auto command = Commands().find(args[0]);
    if (command == Commands().end())
      throw Refusal{"unknown command " + Quoted(args[0]) + " (see --help)"};
    // Commands report success by returning and print nothing themselves.
    command->second(game, args);
    return 0;
  } catch (const Refusal& refusal) {
    // This promise holds because each command throws its Refusal before its first write. A new
    // command must finish its checks before calling Put or a record function. Other exceptions are
    // not caught here and reach the caller.
    err << "keth-cfg: " << refusal.message << "; nothing was changed\n";
    return 2;
  }
}

}  // namespace keth::cfg
