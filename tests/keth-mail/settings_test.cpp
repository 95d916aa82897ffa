// The station's settings file: what keth-mail writes it reads back unchanged, keys of
// kinds it does not know are kept, and a file it cannot read is named by its line.
#include "store/settings.h"

#include <gtest/gtest.h>

#include <string>

namespace keth::mail {
namespace {

// Checks the settings parser and writer against each other and against hand-made text. Example()
// builds the settings that the round trip writes, parses and writes again, with values chosen to
// strain the format: backslashes, a blank in a player's name and an equals sign in another. The
// parameterized suite feeds in broken files and compares the whole error text, so a change of
// wording in the parser must be made here too.
StationSettings Example() {
  StationSettings settings;
  settings.artwork = "C:\\ART\\";
  settings.transports.push_back(
      {"SHARED", "folder", {{"path", "/srv/draughts"}, {"address", "alpha"}}});
  settings.transports.push_back(
      {"NET", "mail", {{"smtp", "smtps://mail.example.org"}, {"password-file", "~/.keth-pw"}}});
  settings.players.push_back({"BRAVO SMITH", {{"SHARED", "bravo"}, {"NET", "bravo@example.org"}}});
  settings.players.push_back({"X=Y", {{"SHARED", "xy"}}});
  return settings;
}

TEST(Settings, ReadBackAsWritten) {
  const StationSettings read = ParseSettings(SettingsText(Example()));
  EXPECT_EQ(read.artwork, "C:\\ART\\");
  ASSERT_EQ(read.transports.size(), 2u);
  EXPECT_EQ(read.transports[0].name, "SHARED");
  EXPECT_EQ(read.transports[0].kind, "folder");
  EXPECT_EQ(read.transports[0].values, Example().transports[0].values);
  EXPECT_EQ(read.transports[1].values, Example().transports[1].values);
  EXPECT_EQ(read.AddressOf("BRAVO SMITH", "NET"), "bravo@example.org");
  EXPECT_EQ(read.AddressOf("X=Y", "SHARED"), "xy");
  EXPECT_EQ(read.AddressOf("BRAVO SMITH", "OTHER"), "");
  // Comparing the text again also covers what the checks above leave out, such as the name and
  // kind of the second transport.
  EXPECT_EQ(SettingsText(read), SettingsText(Example()));
}

// The input mixes tab and blank indents, "=" with and without blanks, a CRLF ending and trailing
// blanks; the expected "/x" and "bravo" show that none of these end up in a value.
TEST(Settings, TakeCommentsBlankLinesAndTabs) {
  const StationSettings read = ParseSettings(
      "# made by hand\n\ntransport SHARED\n\tkind = folder\n\t# the folder\n\tpath=/x\r\n"
      "player BRAVO\n  SHARED = bravo  \n");
  ASSERT_EQ(read.transports.size(), 1u);
  EXPECT_EQ(read.transports[0].values.at("path"), "/x");
  EXPECT_EQ(read.AddressOf("BRAVO", "SHARED"), "bravo");
}

struct BadFile {
  const char* name;
  std::string text;
  std::string error;
};

class SettingsFault : public ::testing::TestWithParam<BadFile> {};

TEST_P(SettingsFault, IsNamedByItsLine) {
  try {
    ParseSettings(GetParam().text);
    // Reached only when the parser accepts the bad text; without it such a case would pass
    // unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const SettingsError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFault,
    ::testing::Values(
        BadFile{"ValueBeforeASection", "  kind = folder\n",
                "line 1: a value before the first section"},
        BadFile{
            "UnknownSection", "transports X\n",
            "line 1: \"transports X\" starts no section (station, transport NAME or player NAME)"},
        BadFile{"NoEquals", "transport X\n  kind folder\n",
                "line 2: \"kind folder\" is no \"key = value\" line"},
        BadFile{"APassword", "transport X\n  kind = mail\n  password = secret\n",
                "line 3: \"password\" is no key a transport may have (a password never goes here)"},
        BadFile{"TwiceTheSameTransport", "transport X\n  kind = folder\ntransport X\n",
                "line 3: the transport X comes twice"},
        BadFile{"UnknownStationSetting", "station\n  colour = red\n",
                "line 2: the station has no setting \"colour\""},
        BadFile{"NoKind", "transport X\n  path = /x\n", "the transport X has no kind"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace keth::mail
