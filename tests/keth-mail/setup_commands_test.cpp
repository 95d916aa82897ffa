// Setting up a station with keth-mail: a transport becomes a BBS record of the game's
// configuration file, addresses fill the player list, and every refused value leaves both
// files exactly as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "commands/mail_tool.h"
#include "e2e/e2e_support.h"
#include "store/mail_context.h"
#include "support/padded_text.h"

namespace keth::mail {
namespace {

namespace fs = std::filesystem;
using test::Padded;

// Runs the mail tool in-process on a sandbox drive and compares the two files it maintains, the
// game's configuration and the tool's settings, along with its printed output. The fixture
// supplies the artwork and a shared folder; tests then call Run and read the files back through
// Config and Settings. Configuration records are 80 characters long, so offsets such as 80 and
// sizes such as 160 count whole records. The refusal suite takes a snapshot of both files, runs
// one bad command and expects identical contents afterwards.
struct MailStation : ::testing::Test {
  e2e::Sandbox box;
  std::ostringstream out, err;

  MailStation() {
    box.WriteArtwork("ART/");
    fs::create_directories(box.Path("shared"));
  }
  // Clears both streams first, so out and err hold the output of the last command only. The drive
  // option goes in front of the command's own words.
  int Run(std::vector<std::string> args) {
    out.str("");
    err.str("");
    args.insert(args.begin(), {"--drive", box.drive().string()});
    return RunMailTool(args, out, err);
  }
  std::string Config() const { return box.ReadDriveFile("KETH/KETH-CFG.DAT"); }
  std::string Settings() const { return box.ReadDriveFile("KETH/MAIL/settings.txt"); }
  // A failed ASSERT here leaves only this helper; the calling test goes on and fails at its later
  // checks.
  void AddShared() {
    ASSERT_EQ(Run({"transport", "add", "shared", "--path", box.Path("shared").string(), "--address",
                   "alpha"}),
              0)
        << err.str();
  }
};

TEST_F(MailStation, ATransportIsAlsoABbsOfTheGame) {
  AddShared();
  // The name was given as "shared" but is stored in capitals, padded to its 8 columns. With no
  // description given, "keth-mail folder" is filled in.
  EXPECT_EQ(Config(), Padded("ENSHARED  FOLDER       KETHMAILKETHMAILketh-mail folder", 80));
  // The whole file is compared, so the order matters too: address comes before path although the
  // command gave the path first.
  EXPECT_EQ(Settings(),
            "# keth-mail settings of this station: the transports its games travel by and the\n"
            "# address book. Change them with keth-mail (see keth-mail --help).\n\n"
            "transport SHARED\n  kind = folder\n  address = alpha\n  path = " +
                box.Path("shared").string() + "\n");
  ASSERT_EQ(Run({"transport", "change", "SHARED", "--description", "DROPBOX"}), 0) << err.str();
  EXPECT_EQ(Config(), Padded("ENSHARED  FOLDER       KETHMAILKETHMAILDROPBOX", 80));
  ASSERT_EQ(Run({"transport", "remove", "SHARED"}), 0) << err.str();
  // Removing the transport keeps its record in the game's file and turns the leading EN into EY;
  // only the settings lose their section.
  EXPECT_EQ(Config(), Padded("EYSHARED  FOLDER       KETHMAILKETHMAILDROPBOX", 80));
  EXPECT_EQ(Settings().find("transport SHARED"), std::string::npos);
}

TEST_F(MailStation, AnAddressPutsItsPlayerIntoTheGamesPlayerList) {
  AddShared();
  ASSERT_EQ(Run({"address", "add", "BRAVO", "SHARED", "bravo"}), 0) << err.str();
  // The transport's record takes the first 80 characters, so the player's record starts at 80.
  EXPECT_EQ(Config().substr(80), Padded("RNBRAVO", 80));
  ASSERT_EQ(Run({"address", "change", "BRAVO", "shared", "bravo-2"}), 0) << err.str();
  // One transport and one player make 2 x 80 = 160; a second BRAVO record would make it 240.
  EXPECT_EQ(Config().size(), 160u) << "the player is listed once";
  ASSERT_EQ(Run({"address", "show"}), 0);
  EXPECT_EQ(out.str(), "BRAVO on SHARED: bravo-2\n");
  ASSERT_EQ(Run({"address", "remove", "BRAVO"}), 0) << err.str();
  ASSERT_EQ(Run({"address", "show"}), 0);
  EXPECT_EQ(out.str(), "The address book is empty (see keth-mail address add).\n");
}

TEST_F(MailStation, TheArtworkPrefixMustLeadToTheBoardPicture) {
  // The prefix is typed in small letters and expected back in capitals, both in the message and in
  // the settings. It is accepted because the fixture wrote the artwork to ART/.
  EXPECT_EQ(Run({"artwork", "C:\\art\\"}), 0) << err.str();
  EXPECT_EQ(
      out.str(),
      "keth-mail starts the game with C:\\ART\\ (the folder of its board and bubble pictures).\n");
  EXPECT_NE(Settings().find("artwork = C:\\ART\\"), std::string::npos);
}

// message is only the middle of the expected error; the test adds the "keth-mail: " in front and
// the "; nothing was changed" behind.
struct Refused {
  const char* name;
  std::vector<std::string> args;
  std::string message;
};

class MailStationRefusal : public MailStation, public ::testing::WithParamInterface<Refused> {};

TEST_P(MailStationRefusal, LeavesEveryFileAsItWas) {
  AddShared();
  ASSERT_EQ(Run({"address", "add", "BRAVO", "SHARED", "bravo"}), 0) << err.str();
  // Adds a BBS that has no transport in the settings, which the NameOfAnotherBbs case needs to
  // collide with.
  box.WriteDriveFile("KETH/KETH-CFG.DAT", Config() + Padded("ENHOMEBBS QWK", 80));
  // The snapshot has to follow all of the preparation, or the comparison at the end would see the
  // setup's own changes.
  const std::string config = Config(), settings = Settings();
  std::vector<std::string> args = GetParam().args;
  // The parameters are built before any sandbox exists, so they carry a placeholder that is
  // replaced here by the real folder.
  for (std::string& arg : args) {
    if (arg == "SHARED-FOLDER") arg = box.Path("shared").string();
  }
  EXPECT_EQ(Run(args), kExitRefused);
  EXPECT_EQ(err.str(), "keth-mail: " + GetParam().message + "; nothing was changed\n");
  EXPECT_EQ(Config(), config);
  EXPECT_EQ(Settings(), settings);
}

// The cases rely on the state the test prepares: SHARED is set up, BRAVO has the address "bravo"
// on it, and HOMEBBS is listed. The length cases go past their fields, with 11 characters against
// 8 for the name and 23 against 20 for the description. A new case needs a unique name made of
// letters and digits, because it becomes part of the test's name.
INSTANTIATE_TEST_SUITE_P(
    Values, MailStationRefusal,
    ::testing::Values(
        Refused{"NameTooLong",
                {"transport", "add", "TOOLONGNAME", "--path", "SHARED-FOLDER", "--address", "a"},
                "the transport name \"TOOLONGNAME\" is longer than its field of 8 characters"},
        Refused{"NameWithADot",
                {"transport", "add", "A.B", "--path", "SHARED-FOLDER", "--address", "a"},
                "the transport name \"A.B\" may not hold a blank, \".\", \":\", \"\\\" or \"/\""},
        Refused{"NameOfAnotherBbs",
                {"transport", "add", "homebbs", "--path", "SHARED-FOLDER", "--address", "a"},
                "the BBS \"HOMEBBS\" is already listed"},
        Refused{"NameTwice",
                {"transport", "add", "SHARED", "--path", "SHARED-FOLDER", "--address", "a"},
                "the transport \"SHARED\" is already set up"},
        Refused{"NoFolder",
                {"transport", "add", "B", "--address", "a"},
                "a folder transport needs its shared folder: --path FOLDER"},
        Refused{"AFolderThatIsNot",
                {"transport", "add", "B", "--path", "/no/such", "--address", "a"},
                "the shared folder \"/no/such\" does not exist or is not a folder"},
        Refused{"ACapitalInTheAddress",
                {"transport", "add", "B", "--path", "SHARED-FOLDER", "--address", "Alpha"},
                "the address \"Alpha\" is no folder address: give 1 to 40 small letters, digits "
                "and \"-\""},
        Refused{
            "AnUnknownKind",
            {"transport", "add", "B", "--kind", "pigeon"},
            "the transport kind \"pigeon\" is unknown to this keth-mail (it knows folder, mail)"},
        Refused{"APassword",
                {"transport", "add", "B", "--kind", "folder", "--set", "password=x"},
                "keth-mail keeps no password in its settings: name a file that holds it "
                "(password-file) or a command that prints it (password-command)"},
        Refused{"AKeyTheFolderLacks",
                {"transport", "change", "SHARED", "--set", "smtp=smtp://x"},
                "a folder transport has no setting \"smtp\" (path, address)"},
        Refused{"ADescriptionTooLong",
                {"transport", "change", "SHARED", "--description", "A VERY LONG DESCRIPTION"},
                "the description \"A VERY LONG DESCRIPTION\" is longer than its field of 20 "
                "characters"},
        Refused{"RemovingNoTransport",
                {"transport", "remove", "OTHER"},
                "there is no transport \"OTHER\" (see keth-mail transport show)"},
        Refused{"AColonInAName",
                {"address", "add", "NO:WAY", "SHARED", "x"},
                "the player's name \"NO:WAY\" holds a \":\", which would break the game messages"},
        Refused{"AnAddressTwice",
                {"address", "add", "BRAVO", "SHARED", "b"},
                "BRAVO has the address \"bravo\" on SHARED already (keth-mail address change "
                "changes it)"},
        Refused{"ChangingNoAddress",
                {"address", "change", "CHARLIE", "SHARED", "c"},
                "CHARLIE has no address on SHARED to change"},
        Refused{"AnAddressOnNoTransport",
                {"address", "add", "CHARLIE", "NET", "c@x"},
                "there is no transport \"NET\" (see keth-mail transport show)"},
        Refused{"ArtworkWhereThereIsNone",
                {"artwork", "C:\\PICTURES\\"},
                "the game's board picture BOARD.001 is not at C:\\PICTURES\\ on this station: say "
                "where it is with keth-mail artwork PREFIX"},
        Refused{"AnUnknownCommand",
                {"move", "G3F4"},
                "unknown command \"move\" (see keth-mail --help)"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace keth::mail
