// keth-cfg: every command's records byte for byte, the refusals that leave the file
// unchanged, the table of records, and the built tool's drive choice and exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bundled_art.h"
#include "cfg_commands.h"
#include "cfg_station.h"
#include "e2e/e2e_support.h"
#include "game/game.h"
#include "machine/platform_error.h"
#include "players/config_file.h"
#include "players/config_records.h"
#include "station/default_drive.h"
#include "support/file_faults.h"
#include "support/padded_text.h"
#include "support/test_host.h"

namespace keth {
namespace {

namespace fs = std::filesystem;

using test::Padded;

std::string Record(const std::string& start) {
  return Padded(start, 80);
}

struct Station : test::TestGame {
  Station() : test::TestGame("") { fs::create_directories(drive / "KETH"); }
  std::string Config() const { return ReadFile("KETH/KETH-CFG.DAT"); }
  void SetConfig(const std::vector<std::string>& records) const {
    std::string bytes;
    for (const std::string& r : records) bytes += r;
    WriteFile("KETH/KETH-CFG.DAT", bytes);
  }
  int Run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return cfg::RunCfgCommand(game, args, out, err);
  }
  std::ostringstream out, err;
};

// ---- commands that write ----

struct WriteCase {
  const char* name;
  std::vector<std::string> before;  // records
  std::vector<std::string> args;
  std::vector<std::string> after;
};

class Writes : public ::testing::TestWithParam<WriteCase> {};

TEST_P(Writes, LeaveExactlyTheseRecords) {
  Station s;
  s.SetConfig(GetParam().before);
  EXPECT_EQ(s.Run(GetParam().args), 0) << s.err.str();
  std::string expected;
  for (const std::string& r : GetParam().after) expected += r;
  EXPECT_EQ(s.Config(), expected);
  EXPECT_EQ(s.err.str(), "");
}

const std::string kAlpha = Record("AALPHA");
const std::string kSoundOff = Record("OOFF");
const std::string kBravo = Record("RNBRAVO");
const std::string kCharlie = Record("RNCHARLIE");

INSTANTIATE_TEST_SUITE_P(
    Commands, Writes,
    ::testing::Values(
        WriteCase{"UserIntoAnEmptyFile", {}, {"user", "ALPHA"}, {kAlpha}},
        WriteCase{"UserReplacesTheFirstA",
                  {kSoundOff, kAlpha, Record("AOTHER")},
                  {"user", "ZED"},
                  {kSoundOff, Record("AZED"), Record("AOTHER")}},
        WriteCase{"UserOfTwentyFiveLetters",
                  {},
                  {"user", std::string(25, 'N')},
                  {Record("A" + std::string(25, 'N'))}},
        WriteCase{"SoundInCapitals", {kAlpha}, {"sound", "on"}, {kAlpha, Record("OON")}},
        WriteCase{"SoundOff", {}, {"sound", "Off"}, {kSoundOff}},
        WriteCase{"SoundReplacesTheFirstO",
                  {kSoundOff, Record("OON")},
                  {"sound", "ON"},
                  {Record("OON"), Record("OON")}},
        WriteCase{"PortraitDirectoryReplacesTheLastP",
                  {Record("PA:\\"), kAlpha, Record("PB:\\")},
                  {"portrait-dir", "C:\\FACES\\"},
                  {Record("PA:\\"), kAlpha, Record("PC:\\FACES\\")}},
        WriteCase{"PortraitDirectoryAppended",
                  {kAlpha},
                  {"portrait-dir", "FACES/"},
                  {kAlpha, Record("PFACES/")}},
        WriteCase{"AddPlayer", {kAlpha}, {"add-player", "BRAVO"}, {kAlpha, kBravo}},
        WriteCase{"AddPlayerAfterADeletedOne",
                  {Record("RYBRAVO")},
                  {"add-player", "BRAVO"},
                  {Record("RYBRAVO"), kBravo}},
        WriteCase{"RenamePlayer",
                  {kBravo, kCharlie},
                  {"rename-player", "CHARLIE", "DELTA"},
                  {kBravo, Record("RNDELTA")}},
        WriteCase{"RenameClearsTrailingData",
                  {Record("RNBRAVO                    EXTRA")},
                  {"rename-player", "BRAVO", "BRAVO"},
                  {kBravo}},
        WriteCase{"DeletePlayer",
                  {kBravo, kCharlie},
                  {"delete-player", "BRAVO"},
                  {Record("RYBRAVO"), kCharlie}},
        WriteCase{"PortraitAppended",
                  {kBravo},
                  {"portrait", "BRAVO", "face1"},
                  {kBravo, Record("CN" + Padded("BRAVO", 25) + "FACE1")}},
        WriteCase{"PortraitReplacesTheFirstInUse",
                  {Record("CY" + Padded("BRAVO", 25) + "OLD"),
                   Record("CN" + Padded("BRAVO", 25) + "OLD")},
                  {"portrait", "BRAVO", "NEW"},
                  {Record("CY" + Padded("BRAVO", 25) + "OLD"),
                   Record("CN" + Padded("BRAVO", 25) + "NEW")}},
        WriteCase{"PortraitCleared",
                  {Record("CN" + Padded("BRAVO", 25) + "OLD")},
                  {"portrait", "BRAVO", ""},
                  {Record("CN" + Padded("BRAVO", 25))}},
        WriteCase{"AddQwkBbs",
                  {kAlpha},
                  {"add-bbs", "homebbs", "--format", "qwk", "--c", "123", "--packer", "PKZIP",
                   "--unpacker", "PKUNZIP", "--description", "LOCAL BOARD"},
                  {kAlpha, Record("EN" + Padded("HOMEBBS", 8) + Padded("QWK", 10) + "123" +
                                  Padded("PKZIP", 8) + Padded("PKUNZIP", 8) + "LOCAL BOARD")}},
        WriteCase{"AddBlueWaveBbsOfKindT",
                  {},
                  {"add-bbs", "WAVES", "--kind", "t", "--format", "BLUEWAVE"},
                  {Record("TN" + Padded("WAVES", 8) + "BLUEWAVE")}},
        WriteCase{"RemoveBbs",
                  {Record("EN" + Padded("WAVES", 8) + "QWK"), kAlpha},
                  {"remove-bbs", "waves"},
                  {Record("EY" + Padded("WAVES", 8) + "QWK"), kAlpha}}),
    [](const auto& info) { return info.param.name; });

TEST(Writes, GoThroughTheGamesOwnReaders) {
  Station s;
  ASSERT_EQ(s.Run({"user", "ALPHA"}), 0);
  ASSERT_EQ(s.Run({"sound", "ON"}), 0);
  ASSERT_EQ(s.Run({"portrait-dir", "FACES\\"}), 0);
  ASSERT_EQ(s.Run({"add-player", "BRAVO"}), 0);
  ASSERT_EQ(s.Run({"add-bbs", "HOME", "--format", "QWK", "--c", "C1", "--description", "MY BBS"}),
            0);
  ReadLocalUserName(s.game);
  ReadSoundSetting(s.game);
  ReadPathSettings(s.game);
  EXPECT_EQ(s.game.config.LocalUserName, Padded("ALPHA", 25));
  EXPECT_EQ(s.game.config.SoundSetting, Padded("ON", 25));
  EXPECT_EQ(s.game.config.PortraitDirectory, "FACES\\");
  const PlayerListT players = LoadPlayerList(s.game);
  ASSERT_EQ(players.count, 1);
  EXPECT_EQ(players.entries[1].name, Padded("BRAVO", 25));
  const BbsListT bbses = LoadBbsList(s.game);
  ASSERT_EQ(bbses.count, 1);
  EXPECT_EQ(bbses.entries[1].line,
            "HOME     QWK        C1                    My bbs              ");
  EXPECT_EQ(bbses.entries[1].kind, 'E');
}

// ---- refusals ----

struct RefusalCase {
  const char* name;
  std::vector<std::string> args;
  std::string message;  // part of the error text
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, LeaveTheFileUnchanged) {
  Station s;
  const std::vector<std::string> records = {kAlpha, kBravo, kCharlie,
                                            Record("EN" + Padded("HOME", 8) + "QWK")};
  s.SetConfig(records);
  const std::string before = s.Config();
  EXPECT_EQ(s.Run(GetParam().args), 2);
  EXPECT_NE(s.err.str().find(GetParam().message), std::string::npos) << s.err.str();
  EXPECT_NE(s.err.str().find("nothing was changed"), std::string::npos) << s.err.str();
  EXPECT_EQ(s.Config(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Refusals,
    ::testing::Values(
        RefusalCase{
            "NameTooLong", {"add-player", std::string(26, 'N')}, "longer than its field of 25"},
        RefusalCase{"ColonInName", {"add-player", "A:B"}, "\":\""},
        RefusalCase{"ColonInUser", {"user", "ME:YOU"}, "\":\""},
        RefusalCase{"ColonInNewName", {"rename-player", "BRAVO", "BR:AVO"}, "\":\""},
        RefusalCase{"EmptyName", {"add-player", "   "}, "is empty"},
        RefusalCase{"LeadingBlank", {"user", " ALPHA"}, "starts with a blank"},
        RefusalCase{"ControlCharacter", {"add-player", "A\tB"}, "not printable"},
        RefusalCase{"DuplicatePlayer", {"add-player", "BRAVO"}, "already listed"},
        RefusalCase{"RenameUnknown", {"rename-player", "NOBODY", "X"}, "no player"},
        RefusalCase{"RenameOntoAnother", {"rename-player", "CHARLIE", "BRAVO"}, "already listed"},
        RefusalCase{"DeleteUnknown", {"delete-player", "NOBODY"}, "no player"},
        RefusalCase{
            "UnknownFormat", {"add-bbs", "NEW", "--format", "FIDO"}, "format \"FIDO\" is unknown"},
        RefusalCase{"NoFormat", {"add-bbs", "NEW"}, "is unknown"},
        RefusalCase{"BbsNameTooLong", {"add-bbs", "NINECHARS", "--format", "QWK"}, "field of 8"},
        RefusalCase{"BbsNameWithDot", {"add-bbs", "A.B", "--format", "QWK"}, "may not hold"},
        RefusalCase{
            "CColumnTooLong", {"add-bbs", "NEW", "--format", "QWK", "--c", "1234"}, "field of 3"},
        RefusalCase{"DescriptionTooLong",
                    {"add-bbs", "NEW", "--format", "QWK", "--description", std::string(21, 'D')},
                    "field of 20"},
        RefusalCase{
            "UnknownKind", {"add-bbs", "NEW", "--format", "QWK", "--kind", "X"}, "kind \"X\""},
        RefusalCase{"UnknownOption",
                    {"add-bbs", "NEW", "--format", "QWK", "--colour", "3"},
                    "unknown option"},
        RefusalCase{"OptionWithoutValue", {"add-bbs", "NEW", "--format"}, "needs a value"},
        RefusalCase{"DuplicateBbs", {"add-bbs", "home", "--format", "QWK"}, "already listed"},
        RefusalCase{"RemoveUnknownBbs", {"remove-bbs", "NONE"}, "no BBS"},
        RefusalCase{"PortraitBaseTooLong", {"portrait", "BRAVO", "NINELETTR"}, "field of 8"},
        RefusalCase{"PortraitBaseWithPath", {"portrait", "BRAVO", "A\\B"}, "may not hold"},
        RefusalCase{"SoundNeitherOnNorOff", {"sound", "MAYBE"}, "give ON or OFF"},
        RefusalCase{"SoundHoldingOn", {"sound", "ONCE"}, "sound option \"ONCE\" is unknown"},
        RefusalCase{"DirectoryTooLong", {"portrait-dir", std::string(80, 'D')}, "field of 79"},
        RefusalCase{"MissingArgument", {"user"}, "usage: keth-cfg user NAME"},
        RefusalCase{"ExtraArgument", {"delete-player", "A", "B"}, "usage"},
        RefusalCase{"UnknownCommand", {"frobnicate"}, "unknown command"}),
    [](const auto& info) { return info.param.name; });

// ---- the table ----

TEST(Show, ListsEveryRecordReadably) {
  Station s;
  s.SetConfig({Record("OON"), kAlpha, Record("ASECOND"), Record("RYGONE"), kBravo,
               Record("CN" + Padded("BRAVO", 25) + "FACE"),
               Record("TN" + Padded("WAVES", 8) + Padded("BLUEWAVE", 10) + "X1 " +
                      Padded("ZIP", 8) + Padded("UNZIP", 8) + "FAR AWAY"),
               Record("PFACES\\"), Record("PLATER\\"), Record("LTEXT"), Record("Zodd")});
  EXPECT_EQ(s.Run({"show"}), 0);
  EXPECT_EQ(
      s.out.str(),
      "Configuration file \\KETH\\KETH-CFG.DAT: 11 records\n"
      "  No.  Kind  Contents\n"
      "     1  O     sound option \"ON\"\n"
      "     2  A     local user \"ALPHA\"\n"
      "     3  A     local user \"SECOND\" (passed over: the first \"A\" record counts)\n"
      "     4  R     player \"GONE\", deleted\n"
      "     5  R     player \"BRAVO\", valid\n"
      "     6  C     portrait of \"BRAVO\": \"FACE\", in use\n"
      "     7  T     BBS \"WAVES\" format \"BLUEWAVE\" C \"X1 \" packer \"ZIP\" unpacker "
      "\"UNZIP\" description \"FAR AWAY\", in use\n"
      "     8  P     portrait directory \"FACES\\\" (passed over: the last \"P\" record counts)\n"
      "     9  P     portrait directory \"LATER\\\"\n"
      "    10  L     text setting \"TEXT\"\n"
      "    11  Z     not read by the game\n");
}

TEST(Show, AnEmptyFileHasNoRecords) {
  Station s;
  EXPECT_EQ(s.Run({"show"}), 0);
  EXPECT_EQ(s.out.str(),
            "Configuration file \\KETH\\KETH-CFG.DAT: 0 records\n  No.  Kind  Contents\n");
}

// A sparse file takes no room on the disk however many records it counts: its gaps read
// as records of zero bytes. The table shows each run of them as one line, and commands
// read such a file a window at a time.
TEST(Show, ShowsARunOfZeroRecordsAsOneLine) {
  Station s;
  s.SetConfig({Record("ASTART"), std::string(80, '\0')});
  const fs::path file = s.drive / "KETH" / "KETH-CFG.DAT";
  fs::resize_file(file, 80 * 300000);
  std::ofstream(file, std::ios::binary | std::ios::app) << Record("AEND") + kBravo;
  EXPECT_EQ(s.Run({"show"}), 0);
  EXPECT_EQ(s.out.str(),
            "Configuration file \\KETH\\KETH-CFG.DAT: 300002 records\n"
            "  No.  Kind  Contents\n"
            "     1  A     local user \"START\"\n"
            "     2  to record 300000: 299999 records of zero bytes, not read by the game\n"
            "  300001  A     local user \"END\" (passed over: the first \"A\" record counts)\n"
            "  300002  R     player \"BRAVO\", valid\n");
  EXPECT_EQ(s.Run({"add-player", "CHARLIE"}), 0) << s.err.str();
  EXPECT_EQ(s.Run({"add-player", "BRAVO"}), 2);  // found past the gap
  EXPECT_EQ(fs::file_size(file), 80u * 300003);
  std::string last(80, ' ');
  std::ifstream in(file, std::ios::binary);
  in.seekg(80 * 300002);
  in.read(last.data(), 80);
  EXPECT_EQ(last, Record("RN" + Padded("CHARLIE", 25)));
}

TEST(Show, ALoneZeroRecordIsAnOrdinaryLine) {
  Station s;
  s.SetConfig({kAlpha, std::string(80, '\0'), kBravo});
  EXPECT_EQ(s.Run({"show"}), 0);
  EXPECT_NE(s.out.str().find("     2  #0    not read by the game\n"), std::string::npos)
      << s.out.str();
}

// ---- the built tool ----

struct ToolRun {
  int status = -1;
  std::string out, err;
};

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

ToolRun RunTool(const e2e::Sandbox& box, const std::vector<std::string>& args,
                const std::string& environment) {
  std::string command = "cd " + ShellQuoted(box.root().string()) + " && env -u KETH_DRIVE " +
                        environment + " " + ShellQuoted(KETH_CFG_TOOL);
  for (const std::string& arg : args) command += " " + ShellQuoted(arg);
  command += " >out.txt 2>err.txt";
  ToolRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = e2e::Sandbox::ReadBytes(box.Path("out.txt"));
  run.err = e2e::Sandbox::ReadBytes(box.Path("err.txt"));
  return run;
}

TEST(KethCfgTool, HelpNamesEveryCommand) {
  e2e::Sandbox box;
  const ToolRun run = RunTool(box, {"--help"}, "");
  EXPECT_EQ(run.status, 0);
  for (const char* command :
       {"show", "user", "sound", "portrait-dir", "add-player", "rename-player", "delete-player",
        "portrait", "add-bbs", "remove-bbs"}) {
    EXPECT_NE(run.out.find(std::string("  ") + command + " "), std::string::npos) << command;
  }
}

// A station of its own (a folder holding anything) is used as it is: only the
// configuration file is written.
TEST(KethCfgTool, WritesIntoTheDriveOfKethDrive) {
  e2e::Sandbox box;
  box.WriteArtwork("ART/", "ART/");
  const ToolRun run =
      RunTool(box, {"user", "ALPHA"}, "KETH_DRIVE=" + ShellQuoted(box.drive().string()));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(box.ReadDriveFile("KETH/KETH-CFG.DAT"), kAlpha);
  EXPECT_FALSE(box.DriveFileExists("BOARD.001"));
  EXPECT_FALSE(box.DriveFileExists("KETH/FACES"));
}

struct NewStationCase {
  const char* name;
  bool exists;    // the folder exists, empty, before
  bool byOption;  // given with --drive, else with KETH_DRIVE
};

class NewStation : public ::testing::TestWithParam<NewStationCase> {};

// A folder that does not exist yet, or is empty, becomes a station the game can run on:
// every bundled file as the game's default drive gets it, the command's record after
// the sample configuration.
TEST_P(NewStation, IsMadeAndFilledAsTheDefaultDrive) {
  e2e::Sandbox box;
  const fs::path folder = box.root() / "new" / "station";
  if (GetParam().exists) fs::create_directories(folder);
  const std::vector<std::string> command = {"user", "ALPHA"};
  std::vector<std::string> args = command;
  std::string environment = "KETH_DRIVE=" + ShellQuoted(folder.string());
  if (GetParam().byOption) {
    args.insert(args.begin(), {"--drive", folder.string()});
    environment = "";
  }
  const ToolRun run = RunTool(box, args, environment);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("new station"), std::string::npos) << run.err;
  const fs::path reference = box.root() / "reference";
  std::string error;
  ASSERT_TRUE(FillDefaultDrive(reference, BundledFiles(), &error)) << error;
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(reference)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const fs::path inside = fs::relative(entry.path(), reference);
    std::string expected = e2e::Sandbox::ReadBytes(entry.path());
    if (inside == "KETH/KETH-CFG.DAT") expected += kAlpha;
    EXPECT_EQ(e2e::Sandbox::ReadBytes(folder / inside), expected) << inside;
  }
  EXPECT_GE(files, 12u);  // strips, glyphs, configuration, portraits
}

INSTANTIATE_TEST_SUITE_P(Folders, NewStation,
                         ::testing::Values(NewStationCase{"MissingByOption", false, true},
                                           NewStationCase{"MissingByKethDrive", false, false},
                                           NewStationCase{"EmptyByOption", true, true}),
                         [](const auto& info) { return info.param.name; });

// A station made with keth-cfg alone plays a new game by mail through the real program.
TEST(NewStation, PlaysANewGameByMail) {
  e2e::Sandbox box;
  fs::remove(box.drive());
  const std::string drive = box.drive().string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--drive", drive, "user", "ALPHA"},
        {"--drive", drive, "sound", "OFF"},
        {"--drive", drive, "add-player", "BRAVO"},
        {"--drive", drive, "portrait", "BRAVO", "HUGO"},
        {"--drive", drive, "add-bbs", "HOMEBBS", "--format", "QWK"}}) {
    const ToolRun run = RunTool(box, args, "");
    ASSERT_EQ(run.status, 0) << run.err;
  }
  std::string inbound(1676, ' ');
  inbound.replace(40, 8, "NEW GAME");
  inbound.replace(65, 6, "LEAGUE");
  inbound.replace(146, 6, "GAME 1");
  box.WriteDriveFile("KETH/KETH-IN.DAT", inbound);
  e2e::RunOptions options;
  options.args = {"C:\\"};
  options.keys = "<Enter><Enter><shot move.png><Space>C3D4<Space>N";
  const e2e::RunResult run = box.Run(options);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string reply = box.ReadDriveFile("KETH/KETH-OUT.DAT");
  ASSERT_EQ(reply.size(), 1526u);
  EXPECT_EQ(reply.substr(1500, 5), "BRAVO");
  EXPECT_EQ(reply[1525], 'P');
  const auto shot = e2e::ReadShot(box.Path("move.png"));
  ASSERT_TRUE(shot);
  EXPECT_EQ(e2e::ScreenText(*shot, 22, 3, 28), "ALPHA Please make your move.");
}

TEST(KethCfgTool, TheDriveOptionComesFirstAndUsesAnExistingKethFolderInAnyCase) {
  e2e::Sandbox box;
  fs::create_directories(box.drive() / "keth");
  const ToolRun run = RunTool(box, {"--drive", box.drive().string(), "add-player", "BRAVO"},
                              "KETH_DRIVE=/nonexistent");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(box.ReadDriveFile("keth/KETH-CFG.DAT"), kBravo);
  EXPECT_FALSE(fs::exists(box.drive() / "KETH"));
}

TEST(KethCfgTool, RefusesADriveThatIsAFile) {
  e2e::Sandbox box;
  box.WriteDriveFile("plain", "not a folder");
  const ToolRun run =
      RunTool(box, {"show"}, "KETH_DRIVE=" + ShellQuoted((box.drive() / "plain").string()));
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("is not a folder (KETH_DRIVE)"), std::string::npos) << run.err;
  EXPECT_EQ(box.ReadDriveFile("plain"), "not a folder");
}

TEST(KethCfgTool, ReportsAStationThatCannotBeMade) {
  e2e::Sandbox box;
  box.WriteDriveFile("plain", "not a folder");
  const ToolRun run =
      RunTool(box, {"--drive", (box.drive() / "plain" / "station").string(), "show"}, "");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("cannot make the station"), std::string::npos) << run.err;
}

TEST(KethCfgTool, ReportsARefusalWithStatusTwo) {
  e2e::Sandbox box;
  fs::create_directories(box.drive() / "KETH");  // a station already
  const ToolRun run = RunTool(box, {"--drive", box.drive().string(), "add-player", "NO:WAY"}, "");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "keth-cfg: the player's name \"NO:WAY\" holds a \":\", which would break the game "
            "messages; nothing was changed\n");
}

TEST(KethCfgTool, ReportsAFileFailureWithStatusOne) {
  e2e::Sandbox box;
  fs::create_directories(box.drive() / "KETH" / "KETH-CFG.DAT");  // a folder in the file's place
  const ToolRun run = RunTool(box, {"--drive", box.drive().string(), "show"}, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("keth-cfg: "), std::string::npos);
}

// ---- full and read-only drives ----

TEST(KethCfgReadOnly, ShowsTheRecordsAndRefusesAChangeWhenItIsAttempted) {
  Station s;
  s.SetConfig({kAlpha, kBravo});
  test::ReadOnlyDrive drive;
  s.machine.UseFileCalls(drive);
  EXPECT_EQ(s.Run({"show"}), 0) << s.err.str();
  EXPECT_NE(s.out.str().find("player \"BRAVO\", valid"), std::string::npos) << s.out.str();
  try {
    s.Run({"add-player", "CHARLIE"});
    ADD_FAILURE() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.text(), "Permission denied");
    EXPECT_EQ(e.hostPath(), (s.drive / "KETH" / "KETH-CFG.DAT").string());
  }
  EXPECT_EQ(s.Config(), kAlpha + kBravo);
}

std::string Quote(const fs::path& path) {
  return ShellQuoted(path.string());
}

// A real tmpfs of 40 KiB: players are added until the disk is full; the one that did not
// fit leaves no part of itself behind (before, 48 of its bytes stayed and read as a
// player).
TEST(KethCfgTool, OnAFullDiskEveryAddLandsWholeOrNotAtAll) {
  test::SmallTmpfs tmpfs(40);
  if (!tmpfs.mounted()) GTEST_SKIP() << tmpfs.why();
  e2e::Sandbox box;
  // Other files take all but three pages of 4 KiB, so a record soon straddles the end.
  e2e::Sandbox::WriteBytes(tmpfs.folder() / "OTHER.DAT", std::string(28 * 1024, 'x'));
  const std::string drive = "KETH_DRIVE=" + Quote(tmpfs.folder());
  ToolRun run;
  int added = 0;
  for (; added < 2000; ++added) {
    run = RunTool(box, {"add-player", "PLAYER " + std::to_string(added)}, drive);
    if (run.status != 0) break;
  }
  ASSERT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("Disk full: \\KETH\\KETH-CFG.DAT (host path "), std::string::npos)
      << run.err;
  const auto size = fs::file_size(tmpfs.folder() / "KETH" / "KETH-CFG.DAT");
  EXPECT_EQ(size, 80u * added);
  const ToolRun show = RunTool(box, {"show"}, drive);
  EXPECT_EQ(show.status, 0) << show.err;
  EXPECT_NE(show.out.find(": " + std::to_string(added) + " records\n"), std::string::npos)
      << show.out.substr(0, 80);
  EXPECT_EQ(show.out.find("PLAYER " + std::to_string(added) + "\""), std::string::npos);
}

TEST(KethCfgTool, ShowsAReadOnlyDriveAndRefusesToChangeIt) {
  test::SmallTmpfs tmpfs(64);
  if (!tmpfs.mounted()) GTEST_SKIP() << tmpfs.why();
  e2e::Sandbox box;
  fs::create_directories(tmpfs.folder() / "KETH");  // a station already, not a new one
  const std::string drive = "KETH_DRIVE=" + Quote(tmpfs.folder());
  ASSERT_EQ(RunTool(box, {"add-player", "BRAVO"}, drive).status, 0);
  if (!tmpfs.MakeReadOnly()) GTEST_SKIP() << "remount read-only refused";
  const ToolRun show = RunTool(box, {"show"}, drive);
  EXPECT_EQ(show.status, 0) << show.err;
  EXPECT_NE(show.out.find("player \"BRAVO\", valid"), std::string::npos) << show.out;
  const ToolRun add = RunTool(box, {"add-player", "CHARLIE"}, drive);
  EXPECT_EQ(add.status, 1);
  EXPECT_NE(add.err.find("Permission denied: \\KETH\\KETH-CFG.DAT (host path " +
                         (tmpfs.folder() / "KETH" / "KETH-CFG.DAT").string() + ")"),
            std::string::npos)
      << add.err;
  EXPECT_EQ(box.ReadBytes(tmpfs.folder() / "KETH" / "KETH-CFG.DAT"), kBravo);
}

TEST(KethCfgTool, UsesTheDefaultDriveWithoutKethDrive) {
  e2e::Sandbox box;
  const std::string home = "XDG_DATA_HOME=" + ShellQuoted(box.Path("data").string());
  const ToolRun run = RunTool(box, {"add-player", "BRAVO"}, home);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string config = e2e::Sandbox::ReadBytes(box.Path("data/keth/drive/KETH/KETH-CFG.DAT"));
  ASSERT_GE(config.size(), 80u);
  EXPECT_EQ(config.substr(config.size() - 80), kBravo);
}

}  // namespace
}  // namespace keth
