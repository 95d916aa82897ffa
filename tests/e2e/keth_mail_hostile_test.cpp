// keth-mail end to end against hostile files in the shared folder: links, pipes, folders
// and oversized files with a message's name are left alone unread, forged and damaged
// messages never make a game and are kept with their reason; no check aborts on one odd
// entry, nothing from outside the folder is copied in, and everything the station keeps
// is its owner's alone. Afterwards the genuine message is taken as ever.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/keth_mail_support.h"
#include "exchange/message_grammar.h"
#include "message/envelope.h"
#include "support/message_lines.h"
#include "transport/folder_transport.h"

namespace keth::e2e {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

const std::string kSecret = "SECRET-OF-THE-HOUSE-1234";

// What one case puts into the shared folder, given the genuine first move of ALPHA.
struct Plant {
  const fs::path& shared;
  const fs::path& outside;  // a folder beside the shared one, of the same user
  const std::string& name;  // the genuine message's file name
  const std::string& text;  // its text
};

enum class Outcome { kLeftAlone, kRefused, kReceived };

struct Hostile {
  const char* name;
  void (*plant)(const Plant& p);
  Outcome outcome;
  std::string said;  // what the check says of it
};

// The genuine message with its game text changed (the envelope written anew, so that
// the block's checksum fits the changed text).
std::string WithGameText(const std::string& message, std::string (*change)(const std::string&)) {
  mail::ParsedMessage parsed = mail::ParseMessage(message);
  parsed.envelope.gameText = change(parsed.envelope.gameText);
  return mail::ComposeMessage(parsed.envelope);
}

std::string WithTextLine(const std::string& text, int number, const std::string& line) {
  std::vector<std::string> lines = test::LinesOf(text);
  lines[static_cast<std::size_t>(number - 1)] = line;
  return JoinMessageLines(lines);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

void Write(const fs::path& path, const std::string& text) {
  Sandbox::WriteBytes(path, text);
}

const Hostile kHostile[] = {
    {"ALinkThatLoops", [](const Plant& p) { fs::create_symlink(p.name, p.shared / p.name); },
     Outcome::kLeftAlone, "is a symbolic link, not a file"},
    {"ALinkToAFileOutside",
     [](const Plant& p) {
       Write(p.outside / "secret.txt", "X-Keth-Game: x\n\n" + kSecret + "\n");
       fs::create_symlink(p.outside / "secret.txt", p.shared / p.name);
     },
     Outcome::kLeftAlone, "is a symbolic link, not a file"},
    {"ALinkToAGenuineMessageElsewhere",
     [](const Plant& p) {
       Write(p.outside / "elsewhere.eml", p.text);
       fs::create_symlink(p.outside / "elsewhere.eml", p.shared / p.name);
     },
     Outcome::kLeftAlone, "is a symbolic link, not a file"},
    {"AFolderWithAMessageName", [](const Plant& p) { fs::create_directory(p.shared / p.name); },
     Outcome::kLeftAlone, "is not a plain file"},
    {"ANamedPipeWithAMessageName",
     [](const Plant& p) { ASSERT_EQ(::mkfifo((p.shared / p.name).c_str(), 0600), 0); },
     Outcome::kLeftAlone, "is not a plain file"},
    {"LargerThanAnyMessage",
     [](const Plant& p) { Write(p.shared / p.name, p.text + std::string(300000, 'x')); },
     Outcome::kLeftAlone, "is larger than any game message"},
    {"AGameHeaderOverJunk",
     [](const Plant& p) {
       Write(p.shared / p.name,
             WithGameText(p.text, [](const std::string&) { return std::string("junk"); }));
     },
     Outcome::kRefused, "it would start a new game, but "},
    {"AJunkBlockUnderTheChecksum",
     [](const Plant& p) {
       const std::size_t block = p.text.find("-----BEGIN");
       Write(p.shared / p.name, p.text.substr(0, block) +
                                    "-----BEGIN KETH GAME MESSAGE-----\nLength: 4\nCRC-32: "
                                    "00000000\n|junk|\n-----END KETH GAME MESSAGE-----\n");
     },
     Outcome::kRefused, "it would start a new game, but the game text does not match its checksum"},
    {"AFlippedByteUnderTheChecksum",
     [](const Plant& p) {
       std::string flipped = p.text;
       const std::size_t at = flipped.find("|", flipped.find("CRC-32: ")) + 30;
       flipped[at] = flipped[at] == 'W' ? 'X' : 'W';
       Write(p.shared / p.name, flipped);
     },
     Outcome::kRefused, "it would start a new game, but the game text does not match its checksum"},
    {"AFirstMoveNotFromTheStartingPosition",
     [](const Plant& p) {
       Write(p.shared / p.name,
             WithGameText(p.text, [](const std::string& t) { return WithTextLine(t, 5, "7"); }));
     },
     Outcome::kRefused, "it would start a new game, but the move counter is 7"},
    {"AHeaderNamingAnotherGame",
     [](const Plant& p) {
       Write(p.shared / p.name, Replaced(p.text, "X-Keth-Game: 07-03-26 14.05.33.",
                                         "X-Keth-Game: 07-03-26 23.59.59.7"));
     },
     Outcome::kRefused, "its header names the game 07-03-26 23.59.59.7"},
    {"AMoveHeaderThatDisagrees",
     [](const Plant& p) {
       Write(p.shared / p.name, Replaced(p.text, "X-Keth-Move: 1\n", "X-Keth-Move: 9\n"));
     },
     Outcome::kRefused, "its header says move 9, its game text move 1"},
    {"ATextDateStartingWithADot",
     [](const Plant& p) {
       Write(p.shared / p.name,
             WithGameText(p.text, [](const std::string& t) { return WithTextLine(t, 3, ".."); }));
     },
     Outcome::kReceived, "Received move 1 of ALPHA v BRAVO (Black's: G3-F4) from ALPHA (game _._14.05.33.183407~"},
};

class KethMailHostile : public ::testing::TestWithParam<Hostile> {
 protected:
  KethMailHostile() : alpha_("ALPHA", shared_, {"BRAVO"}), bravo_("BRAVO", shared_, {"ALPHA"}) {
    fs::create_directories(outside_.Path("outside"));
  }

  // Every file and folder under KETH/MAIL is its owner's alone, and none holds the secret.
  void ExpectPrivateAndClean() {
    for (const auto& entry : fs::recursive_directory_iterator(bravo_.MailFolder())) {
      struct stat info {};
      ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 077, 0u) << entry.path();
      if (S_ISREG(info.st_mode)) {
        EXPECT_FALSE(Contains(Sandbox::ReadBytes(entry.path()), kSecret)) << entry.path();
      }
    }
  }

  SharedFolder shared_;
  Sandbox outside_;
  MailPlayer alpha_;
  MailPlayer bravo_;
};

TEST_P(KethMailHostile, IsLeftAloneOrRefusedAndTheGenuineMessageStillComes) {
  ASSERT_EQ(alpha_.Mail({"new"}, "<Enter><Enter><Space>G3F4<Space>N").status, 0);
  const std::vector<std::string> files = shared_.Files();
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files[0];
  const std::string genuine = Sandbox::ReadBytes(shared_.path() / name);
  fs::remove(shared_.path() / name);
  // Under a name of its own, so that the genuine file can lie beside it afterwards.
  const std::string planted = mail::MessageFileName("bravo", "alpha", "20260307-140000", "planted");
  GetParam().plant(Plant{shared_.path(), outside_.Path("outside"), planted, genuine});
  if (HasFatalFailure()) return;

  RunResult run = bravo_.Mail({"check"});
  EXPECT_EQ(run.status, 0) << Printed(run);
  const std::string said = run.out + run.err;
  EXPECT_TRUE(Contains(said, GetParam().said)) << Printed(run);
  switch (GetParam().outcome) {
    case Outcome::kLeftAlone:
      EXPECT_TRUE(Contains(run.out, "Left alone: ")) << run.out;
      EXPECT_EQ(shared_.Files(), std::vector<std::string>{planted});
      EXPECT_TRUE(bravo_.MailFiles("rejected").empty());
      EXPECT_TRUE(bravo_.MailFiles("archive").empty());
      EXPECT_TRUE(Contains(run.out, "No games yet")) << run.out;
      break;
    case Outcome::kRefused:
      EXPECT_TRUE(Contains(run.err, "keth-mail: refused " + planted + " from SHARED: ")) << run.err;
      EXPECT_TRUE(shared_.Files().empty());
      EXPECT_EQ(bravo_.MailFiles("rejected").size(), 1u);
      EXPECT_TRUE(bravo_.MailFiles("archive").empty());
      EXPECT_TRUE(Contains(run.out, "No games yet")) << run.out;
      break;
    case Outcome::kReceived: {
      const std::vector<std::string> games = bravo_.MailFiles("archive");
      ASSERT_EQ(games.size(), 1u);
      EXPECT_NE(games[0][0], '.');
      EXPECT_TRUE(Contains(bravo_.Mail({"list"}).out, games[0] + "  ALPHA"));
      return;
    }
  }
  ExpectPrivateAndClean();

  Sandbox::WriteBytes(shared_.path() / name, genuine);
  run = bravo_.Mail({"check"});
  EXPECT_EQ(run.status, 0) << Printed(run);
  EXPECT_TRUE(Contains(run.out, "Received move 1 of ALPHA v BRAVO (Black's: ")) << run.out;
  EXPECT_TRUE(Contains(run.out, "ALPHA     1 Black's  your move")) << run.out;
  ExpectPrivateAndClean();
}

INSTANTIATE_TEST_SUITE_P(Files, KethMailHostile, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace keth::e2e
