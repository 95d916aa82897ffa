// Tests of the configuration file: values and lists read from record bytes, the record
// count of odd lengths, capacities, and the bytes the player-record writers leave.
#include "players/config_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "machine/platform_error.h"
#include "support/file_faults.h"
#include "support/padded_text.h"
#include "support/test_host.h"

namespace keth {
namespace {

using test::Padded;

// Puts configuration files made of 80-byte records on a test game's drive, calls the readers and
// writers under test, and compares the values, lists or complete file bytes that result. The small
// builders lay out one record per kind and serve for both input and expected bytes. Readers fill
// game.config or return lists whose entries start at 1 and carry the number of the record they
// came from. The rename and delete writers take such a record number, while adding works out the
// next one from the file length.
const char* const kFile = "KETH/KETH-CFG.DAT";

// One 80-byte record: the kind letter and fields, padded with blanks.
std::string Rec(const std::string& body) {
  return Padded(body, 80);
}
std::string Join(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& r : records) bytes += r;
  return bytes;
}
// The kind letter is byte 0, the status byte 1 and the name bytes 2 to 26, so `after` starts at
// byte 27. Status 'N' marks a player that is listed, 'Y' a deleted one.
std::string Player(char status, const std::string& name, const std::string& after = "") {
  return Rec(std::string("R") + status + Padded(name, 25) + after);
}
// The name has the same place as in a player record, and the portrait base follows in bytes 27 to
// 34.
std::string Face(char status, const std::string& name, const std::string& base) {
  return Rec(std::string("C") + status + Padded(name, 25) + Padded(base, 8));
}
// After kind and status come the name (bytes 2 to 9), format (10 to 19), `c` (20 to 22), packer
// (23 to 30), unpacker (31 to 38) and description (39 to 58). PartialBbsRecordReadsZeroBytes
// depends on these positions.
std::string Bbs(char kind, char status, const std::string& name, const std::string& format,
                const std::string& c, const std::string& packer, const std::string& unpacker,
                const std::string& description) {
  return Rec(std::string(1, kind) + status + Padded(name, 8) + Padded(format, 10) + Padded(c, 3) +
             Padded(packer, 8) + Padded(unpacker, 8) + Padded(description, 20));
}

// `game` refers into `t`, so `t` must stay declared before it: members are initialised in the
// order of their declaration.
struct ConfigFileRecords : ::testing::Test {
  void Write(const std::string& bytes) { t.WriteFile(kFile, bytes); }
  std::string Bytes() const { return t.ReadFile(kFile); }
  test::TestGame t;
  Game& game = t.game;
};

TEST(ConfigRecordCount, RoundsToNearestWithHalfUp) {
  struct Row {
    unsigned long length;
    long records;
  };
  // A rest of 40 bytes or more counts as a record: 119 is 80 + 39 and gives 1, 120 is 80 + 40 and
  // gives 2. The last row is the largest 32-bit length; adding 40 to it in 32 bits would wrap
  // round to 39 and give 0 records.
  for (const Row& r : std::vector<Row>{{0, 0},
                                       {1, 0},
                                       {39, 0},
                                       {40, 1},
                                       {79, 1},
                                       {80, 1},
                                       {119, 1},
                                       {120, 2},
                                       {160, 2},
                                       {8000, 100},
                                       {4294967295UL, 53687091}}) {
    EXPECT_EQ(ConfigRecordCount(r.length), r.records) << r.length;
  }
}

// Single values from whole files: which record of a kind counts.
struct ValueCase {
  const char* name;
  std::string bytes;
  std::string sound;
  std::string localUser;
  std::string portraitDirectory;
};
void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << c.name;
}

// Sound and user come back as 25 characters with their blanks, and the first record of the kind
// wins. The portrait directory loses its trailing blanks, and the last record wins. "KEPT\\" is
// the value set before reading, so it is expected wherever the file has no P record.
std::vector<ValueCase> ValueCases() {
  const std::string blank(25, ' ');
  return {
      {"EmptyFile", "", blank, blank, "KEPT\\"},
      {"OnlyOtherKinds", Join({Player('N', "ALICE"), Rec("Xjunk")}), blank, blank, "KEPT\\"},
      {"FirstSoundAndUserWin",
       Join({Rec("OSOUND ON"), Rec("AFIRST USER"), Rec("OOFF"), Rec("ASECOND")}),
       Padded("SOUND ON", 25), Padded("FIRST USER", 25), "KEPT\\"},
      {"LastPortraitDirectoryWins", Join({Rec("PC:\\FIRST\\"), Rec("AME"), Rec("PC:\\FACES\\   ")}),
       blank, Padded("ME", 25), "C:\\FACES\\"},
      {"BlankPortraitDirectoryRecordEmptiesIt", Join({Rec("PC:\\X\\"), Rec("P")}), blank, blank,
       ""},
      {"SmallKindLettersDoNotCount", Join({Rec("oON"), Rec("abob"), Rec("pX\\")}), blank, blank,
       "KEPT\\"},
      {"ValueIsBytesOneToTwentyFive", Rec("A" + std::string(30, 'N')), blank, std::string(25, 'N'),
       "KEPT\\"},
      // 120 bytes: the trailing half record counts; its name bytes are all present.
      {"HalfRecordCounts", Rec("OON") + Rec("ACAROL").substr(0, 40), Padded("ON", 25),
       Padded("CAROL", 25), "KEPT\\"},
      // 119 bytes: less than half a record over, so it is not read.
      {"LessThanHalfRecordIgnored", Rec("OON") + Rec("ACAROL").substr(0, 39), Padded("ON", 25),
       blank, "KEPT\\"},
  };
}

class ConfigValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ConfigValues, ReadersTakeTheRightRecord) {
  const ValueCase& c = GetParam();
  test::TestGame t;
  t.WriteFile(kFile, c.bytes);
  // The settings start with values that no file contains. Sound and user must be overwritten even
  // when their record is missing, whereas the directory must then survive.
  t.game.config.PortraitDirectory = "KEPT\\";
  t.game.config.SoundSetting = "stale";
  t.game.config.LocalUserName = "stale";
  ReadSoundSetting(t.game);
  ReadLocalUserName(t.game);
  ReadPathSettings(t.game);
  EXPECT_EQ(t.game.config.SoundSetting, c.sound);
  EXPECT_EQ(t.game.config.LocalUserName, c.localUser);
  EXPECT_EQ(t.game.config.PortraitDirectory, c.portraitDirectory);
  EXPECT_EQ(t.ReadFile(kFile), c.bytes) << "readers never change the file";
}

INSTANTIATE_TEST_SUITE_P(Files, ConfigValues, ::testing::ValuesIn(ValueCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigFileRecords, TextSettingsTakeTheLastOfEachKind) {
  // The first letter is the kind, so "QQ1" is a Q record holding "Q1". The last record of each
  // kind wins, whatever other kinds stand between, and trailing blanks are cut.
  Write(Join({Rec("LFIRST L"), Rec("MONLY M   "), Rec("LSECOND L"), Rec("QQ1"), Rec("QQ2  ")}));
  game.config.TextSettingQ = "old";
  ReadPathSettings(game);
  EXPECT_EQ(game.config.TextSettingL, "SECOND L");
  EXPECT_EQ(game.config.TextSettingM, "ONLY M");
  EXPECT_EQ(game.config.TextSettingQ, "Q2");
}

TEST_F(ConfigFileRecords, MissingFileIsCreatedEmpty) {
  // Only the directory is made here. The reader creates the missing file but not its directory, as
  // the next test shows.
  std::filesystem::create_directories(t.drive / "KETH");
  ReadLocalUserName(game);
  EXPECT_EQ(game.config.LocalUserName, std::string(25, ' '));
  ASSERT_TRUE(std::filesystem::exists(t.drive / kFile));
  EXPECT_EQ(std::filesystem::file_size(t.drive / kFile), 0u);
  EXPECT_EQ(LoadPlayerList(game).count, 0);
}

TEST_F(ConfigFileRecords, MissingDirectoryStopsWithPathNotFound) {
  try {
    // Nothing has made the KETH directory, so the read must throw. If it returns normally, FAIL
    // ends the test on the next line.
    ReadSoundSetting(game);
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.text(), "Path not found");
  }
}

TEST_F(ConfigFileRecords, EveryReadSeesTheCurrentFile) {
  Write(Rec("AFIRST"));
  ReadLocalUserName(game);
  EXPECT_EQ(game.config.LocalUserName, Padded("FIRST", 25));
  Write(Rec("ASECOND"));  // another program rewrites the file between two reads
  ReadLocalUserName(game);
  EXPECT_EQ(game.config.LocalUserName, Padded("SECOND", 25));
}

TEST_F(ConfigFileRecords, PlayerListTakesValidRecordsWithTheirNumbers) {
  // Only kind 'R' with status 'N' is listed, and both letters are compared exactly: 'n' and 'r' do
  // not count. Skipped records still use up a number, so BOB is the second entry but record 8.
  Write(Join({Player('N', "ALICE"), Player('Y', "DELETED"), Rec("ASOMEONE"), Player('X', "ODD"),
              Player('n', "SMALL"), Player(' ', "BLANK"), Rec("rNLOWERKIND"), Player('N', "BOB")}));
  const PlayerListT list = LoadPlayerList(game);
  ASSERT_EQ(list.capacity(), 100);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.entries[1].name, Padded("ALICE", 25));
  EXPECT_EQ(list.entries[1].record, 1);
  EXPECT_EQ(list.entries[2].name, Padded("BOB", 25));
  EXPECT_EQ(list.entries[2].record, 8);
  // Unused entries up to the capacity hold a blank name and record 0, which is no valid record
  // number because records count from 1.
  for (int i = 3; i <= 100; ++i) {
    EXPECT_EQ(list.entries[i].name, std::string(25, ' '));
    EXPECT_EQ(list.entries[i].record, 0);
  }
}

TEST_F(ConfigFileRecords, ListsStopAtTheirCapacities) {
  // Each kind gets one record more than its list can hold, so the last of each must be dropped
  // without an error.
  std::vector<std::string> records;
  for (int i = 1; i <= 101; ++i) records.push_back(Player('N', "P" + std::to_string(i)));
  for (int i = 1; i <= 111; ++i) records.push_back(Face('N', "F" + std::to_string(i), "B"));
  for (int i = 1; i <= 101; ++i)
    records.push_back(Bbs('E', 'N', "B" + std::to_string(i), "QWK", "", "", "", ""));
  Write(Join(records));
  const PlayerListT players = LoadPlayerList(game);
  EXPECT_EQ(players.count, 100);
  EXPECT_EQ(players.entries[100].name, Padded("P100", 25));
  EXPECT_EQ(players.entries[100].record, 100);
  const FaceListT faces = LoadFaceList(game);
  EXPECT_EQ(faces.capacity(), 110);
  EXPECT_EQ(faces.count, 110);
  EXPECT_EQ(faces.entries[110].name, Padded("F110", 25));
  // Face numbers count from the start of the file: the 101 player records come first, so face 110
  // is record 211.
  EXPECT_EQ(faces.entries[110].record, 101 + 110);
  const BbsListT bbs = LoadBbsList(game);
  EXPECT_EQ(bbs.capacity(), 100);
  EXPECT_EQ(bbs.count, 100);
  EXPECT_EQ(bbs.entries[100].line.substr(0, 8), Padded("B100", 8));
}

TEST_F(ConfigFileRecords, FaceListKeepsNameBaseAndNumber) {
  // A face with a blank name or a blank base is still an entry; only the status removes one. The
  // deleted second record is skipped, so entry 2 comes from record 3.
  Write(Join({Face('N', "ALICE", "ALI"), Face('Y', "GONE", "GONE"), Face('N', "", "EMPTY"),
              Face('N', "BOB", "")}));
  const FaceListT faces = LoadFaceList(game);
  ASSERT_EQ(faces.count, 3);
  EXPECT_EQ(faces.entries[1].name, Padded("ALICE", 25));
  EXPECT_EQ(faces.entries[1].portrait, Padded("ALI", 8));
  EXPECT_EQ(faces.entries[2].name, std::string(25, ' '));
  EXPECT_EQ(faces.entries[2].portrait, Padded("EMPTY", 8));
  EXPECT_EQ(faces.entries[2].record, 3);
  EXPECT_EQ(faces.entries[3].portrait, std::string(8, ' '));
  EXPECT_EQ(faces.entries[4].record, 0);
}

TEST_F(ConfigFileRecords, BbsDisplayLineHasFixedColumns) {
  Write(Join({Bbs('E', 'N', "MYBBS", "QWK", "ABC", "PKZIP", "PKUNZIP", "the BEST board IN town"),
              Bbs('T', 'N', "WAVE", "BLUEWAVE", "X", "ARJ", "UNARJ", "3rd place"),
              Bbs('E', 'Y', "OFF", "QWK", "", "", "", "deleted"),
              Bbs('F', 'N', "OTHER", "QWK", "", "", "", "wrong kind")}));
  const BbsListT list = LoadBbsList(game);
  ASSERT_EQ(list.count, 2);
  // The widths 8, 10, 3, 8, 8 and 20 with five single blanks between them make 62 characters. The
  // description is cut to 20 and gets small letters after its first character, so "the BEST board
  // IN town" becomes "The best board in to".
  EXPECT_EQ(list.entries[1].line, "MYBBS    QWK        ABC PKZIP    PKUNZIP  The best board in to");
  EXPECT_EQ(list.entries[1].line.size(), 62u);
  EXPECT_EQ(list.entries[1].kind, 'E');
  EXPECT_EQ(list.entries[1].record, 1);
  EXPECT_EQ(list.entries[2].line, "WAVE     BLUEWAVE   X   ARJ      UNARJ    3rd place           ");
  EXPECT_EQ(list.entries[2].kind, 'T');
  EXPECT_EQ(list.entries[2].record, 2);
  EXPECT_EQ(list.entries[3].line, std::string(62, ' '));
  EXPECT_EQ(list.entries[3].kind, ' ');
}

TEST_F(ConfigFileRecords, PartialBbsRecordReadsZeroBytes) {
  // The last record stops after byte 44: the rest of its description reads as zeros.
  Write(Bbs('E', 'N', "CUT", "QWK", "ABC", "P", "U", "descript").substr(0, 45));
  const BbsListT list = LoadBbsList(game);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.entries[1].line.substr(42, 6), "Descri");
  EXPECT_EQ(list.entries[1].line.substr(48), std::string(14, '\0'));
}

TEST_F(ConfigFileRecords, AddAppendsACompleteRecord) {
  std::filesystem::create_directories(t.drive / "KETH");
  // The file does not exist yet, so this call also creates it.
  AddPlayerRecord(game, Padded("ALICE", 25));
  EXPECT_EQ(Bytes(), Player('N', "ALICE"));
  Write(Join({Rec("AME"), Player('Y', "OLD", "junk")}));
  AddPlayerRecord(game, Padded("NEW ONE", 25));
  // The new record goes behind the last one although record 2 is deleted, and the bytes already in
  // the file stay as they were.
  EXPECT_EQ(Bytes(), Join({Rec("AME"), Player('Y', "OLD", "junk"), Player('N', "NEW ONE")}));
}

TEST_F(ConfigFileRecords, AddAfterPartialRecordFollowsTheRecordCount) {
  // 100 bytes count as one record: the new record is number 2 and covers bytes 80..159.
  const std::string partial = Rec("AME") + std::string(20, 'Z');
  Write(partial);
  AddPlayerRecord(game, Padded("BOB", 25));
  EXPECT_EQ(Bytes(), Rec("AME") + Player('N', "BOB"));
}

TEST_F(ConfigFileRecords, AddFitsANameOfAnotherLength) {
  std::filesystem::create_directories(t.drive / "KETH");
  // A short name is filled with blanks and one of 30 letters is cut to 25, so each record keeps
  // its 80 bytes and the next one starts in the right place.
  AddPlayerRecord(game, "SHORT");
  AddPlayerRecord(game, std::string(30, 'L'));
  EXPECT_EQ(Bytes(), Player('N', "SHORT") + Player('N', std::string(25, 'L')));
}

// 40 or more bytes of a record count as one, so a part of a new player record left by a
// full disk would read as a real player.
TEST_F(ConfigFileRecords, AddOnAFullDiskLeavesNoPartOfThePlayer) {
  const std::string before = Join({Rec("AME"), Player('N', "ALICE")});
  // The file already takes 160 bytes, so these sizes leave 0, 40 and 79 bytes for the new record:
  // nothing, just enough to be counted as a record, and one byte short of complete.
  for (const std::size_t room : {160u, 200u, 239u}) {
    Write(before);
    test::FullDisk disk(room);
    t.machine.UseFileCalls(disk);
    try {
      AddPlayerRecord(game, Padded("BOB", 25));
      // ADD_FAILURE does not leave the test, so the remaining sizes are still tried.
      ADD_FAILURE() << room << ": no error";
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.text(), "Disk full") << room;
    }
    EXPECT_EQ(Bytes(), before) << room;
    // `disk` lives only for this pass of the loop, so the machine returns to the host's file calls
    // before it goes. The list is then read through those calls.
    t.machine.UseFileCalls(HostFileCalls());
    const PlayerListT list = LoadPlayerList(game);
    EXPECT_EQ(list.count, 1) << room;
  }
}

TEST_F(ConfigFileRecords, RenameClearsEverythingAfterTheName) {
  Write(Join({Player('N', "ALICE"), Player('Y', "BOB", "EXTRA DATA HERE"), Rec("OON")}));
  // Record 2 was marked deleted and had text after its name. Renaming writes the whole record
  // afresh, so the status becomes 'N' again and the old text turns to blanks, while both
  // neighbours stay untouched.
  RenamePlayerRecord(game, 2, Padded("ROBERT", 25));
  EXPECT_EQ(Bytes(), Join({Player('N', "ALICE"), Player('N', "ROBERT"), Rec("OON")}));
}

TEST_F(ConfigFileRecords, DeleteKeepsTheNameAndClearsTheRest) {
  Write(Join({Player('N', "ALICE", "TRAILING"), Player('N', "BOB")}));
  // The call passes only a number, so the name written back has to come from the record itself.
  // Records do not move up: BOB keeps number 2 although he is now the first entry.
  DeletePlayerRecord(game, 1);
  EXPECT_EQ(Bytes(), Join({Player('Y', "ALICE"), Player('N', "BOB")}));
  const PlayerListT list = LoadPlayerList(game);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.entries[1].record, 2);
}

TEST_F(ConfigFileRecords, DeleteThenAddLeavesTheDeletedRecord) {
  Write(Join({Player('N', "ALICE"), Player('N', "BOB")}));
  // The space of a deleted record is not used again. CAROL becomes record 3, and ALICE's record
  // stays with status 'Y'.
  DeletePlayerRecord(game, 1);
  AddPlayerRecord(game, Padded("CAROL", 25));
  EXPECT_EQ(Bytes(), Join({Player('Y', "ALICE"), Player('N', "BOB"), Player('N', "CAROL")}));
  const PlayerListT list = LoadPlayerList(game);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.entries[2].name, Padded("CAROL", 25));
  EXPECT_EQ(list.entries[2].record, 3);
}

TEST_F(ConfigFileRecords, DeleteOfARecordBeyondTheEndWritesZeroName) {
  Write(Player('N', "ALICE"));
  // Record 2 does not exist, so there is no name to read and 25 zero bytes are written in its
  // place. With "RY" in front and 53 blanks behind, the file still grows by a full 80 bytes.
  DeletePlayerRecord(game, 2);
  EXPECT_EQ(Bytes(), Player('N', "ALICE") + "RY" + std::string(25, '\0') + std::string(53, ' '));
}

TEST_F(ConfigFileRecords, RecordNumberZeroStopsWithBadRecordNumber) {
  Write(Player('N', "ALICE"));
  try {
    RenamePlayerRecord(game, 0, Padded("X", 25));
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.text(), "Bad record number");
  }
  // The number is refused before anything is written, so the file is unchanged.
  EXPECT_EQ(Bytes(), Player('N', "ALICE"));
}

}  // namespace
}  // namespace keth
