// The companion mail program of the end-to-end mail tests: stations set up with keth-cfg,
// the inbound records it writes, the outbound records it reads, and a run's keys.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "machine/texts.h"
#include "support/padded_text.h"
#include "support/whole_game.h"

namespace keth::e2e {

inline constexpr int kInLength = 1676;
inline constexpr int kOutLength = 1526;

// The inbound record as a companion writes it; its reserved bytes carry the companion's
// own marks so that a test sees they are left alone.
inline std::string InboundRecord(const std::string& kind, const std::string& sender,
                                 const std::string& text) {
  std::string record(kInLength, ' ');
  record.replace(0, 12, test::Padded("OLDPACK.QWK", 12));
  record.replace(12, 28, test::Padded("COMPANION RESERVED 1", 28));
  record.replace(40, 25, test::Padded(kind, 25));
  record.replace(65, 25, test::Padded(sender, 25));
  record.replace(90, 56, test::Padded("COMPANION RESERVED 2", 56));
  record.replace(146, 1500, test::Padded(text, 1500));
  record.replace(1646, 27, test::Padded("COMPANION RESERVED 3", 27));
  record.replace(1673, 3, "ZZZ");
  return record;
}

// The outbound record as the companion reads it.
struct Reply {
  bool written = false;
  std::string text;       // the message text, trailing blanks removed
  std::string addressee;  // trailing blanks removed
  char status = 0;
  std::vector<std::string> lines;  // the text cut at ":" (index 0 is line 1)
};

inline Reply ParseReply(const std::string& record) {
  Reply reply;
  if (record.size() < kOutLength) return reply;
  reply.written = true;
  reply.text = TrimRight(record.substr(0, 1500));
  reply.addressee = TrimRight(record.substr(1500, 25));
  reply.status = record[1525];
  reply.lines.emplace_back();
  for (char c : reply.text) {
    if (c == ':') {
      reply.lines.emplace_back();
    } else {
      reply.lines.back() += c;
    }
  }
  return reply;
}

inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// One station: its own drive with the test artwork under "ART\", a configuration written
// with keth-cfg, and the program started with "C:\ART\" as its command line.
class MailStation {
 public:
  explicit MailStation(std::string user) : user_(std::move(user)) { box_.WriteArtwork("ART/", ""); }

  const std::string& user() const { return user_; }
  Sandbox& box() { return box_; }

  // keth-cfg on this station's drive; returns its exit status.
  int Cfg(const std::vector<std::string>& args) const {
    std::string command =
        ShellQuoted(KETH_CFG_TOOL) + " --drive " + ShellQuoted(box_.drive().string());
    for (const std::string& arg : args) command += " " + ShellQuoted(arg);
    command += " >" + ShellQuoted(box_.Path("cfg-out.txt").string()) + " 2>&1";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  std::string CfgOutput() const { return Sandbox::ReadBytes(box_.Path("cfg-out.txt")); }

  // The usual station: this user, sound off, the given players and two BBSes.
  void SetUp(const std::vector<std::string>& players) const {
    EXPECT_EQ(Cfg({"user", user_}), 0) << CfgOutput();
    EXPECT_EQ(Cfg({"sound", "OFF"}), 0) << CfgOutput();
    for (const std::string& player : players)
      EXPECT_EQ(Cfg({"add-player", player}), 0) << CfgOutput();
    EXPECT_EQ(Cfg({"add-bbs", "HOMEBBS", "--format", "QWK", "--c", "123", "--packer", "PKZIP",
                   "--unpacker", "PKUNZIP", "--description", "HOME BOARD"}),
              0)
        << CfgOutput();
    EXPECT_EQ(Cfg({"add-bbs", "FARBBS", "--format", "BLUEWAVE", "--c", "X9", "--description",
                   "FAR AWAY", "--kind", "T"}),
              0)
        << CfgOutput();
  }

  // The companion hands the station a record and starts the program; the old outbound
  // file is taken away first, as the companion does after posting it.
  RunResult Play(const std::string& inbound, const std::string& keys) {
    box_.WriteDriveFile("KETH/KETH-IN.DAT", inbound);
    std::error_code ec;
    std::filesystem::remove(box_.drive() / "KETH" / "KETH-OUT.DAT", ec);
    RunOptions options;
    options.args = {"C:\\ART\\"};
    options.keys = keys;
    return box_.Run(options);
  }

  std::string Inbound() const { return box_.ReadDriveFile("KETH/KETH-IN.DAT"); }
  std::string OutboundRecord() const { return box_.ReadDriveFile("KETH/KETH-OUT.DAT"); }
  Reply Outbound() const { return ParseReply(OutboundRecord()); }

  IndexedImage Shot(const std::string& name) const {
    const auto shot = ReadShot(box_.Path(name));
    EXPECT_TRUE(shot.has_value()) << name;
    return shot.value_or(BlankImage(kShotWidth, kShotHeight, 255));
  }

 private:
  std::string user_;
  Sandbox box_;
};

// A whole game in which player one takes all of player two's pieces.
using test::WholeGameMoves;

// The keys of one move: the hops of a move such as "B4D6+D6F8", with a key for the
// prompt that asks for each further capture.
inline std::string MoveKeys(const std::string& move) {
  std::string keys;
  std::size_t start = 0;
  for (;;) {
    const std::size_t plus = move.find('+', start);
    keys += move.substr(start, plus - start);
    if (plus == std::string::npos) return keys;
    keys += "<Space>";  // "You are able to take another of the opponents pieces."
    start = plus + 1;
  }
}

// The keys of a whole run on a game in progress: Enter at the message, a key at the
// move prompt, the move, a key at the notice after it, and the answer about a note.
inline std::string TurnKeys(const std::string& move, const std::string& noteKeys = "N") {
  return "<Enter><Space>" + MoveKeys(move) + "<Space>" + noteKeys;
}

// The keys of a note typed into the six lines: line 1 for everybody, line 4 for the
// opponent, then approved.
inline std::string NoteKeys(const std::string& toAll, const std::string& toOpponent) {
  return "Y" + toAll + "<Enter><Enter><Enter>" + toOpponent + "<Enter><Enter><Enter>Y";
}

// The two text rows of the prompt box joined by a blank, trailing blanks removed.
inline std::string PromptOf(const IndexedImage& screen) {
  const std::string first = TrimRight(ScreenText(screen, 22, 3, 49));
  const std::string second = TrimRight(ScreenText(screen, 23, 3, 49));
  return second.empty() ? first : first + " " + second;
}

}  // namespace keth::e2e
