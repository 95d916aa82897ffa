// keth-mail killed outright (kill -9) at random points of check, play and send, round after
// round, while two stations play through a shared folder: afterwards every archive entry
// is whole, no move is archived or sent twice, the next run removes what the killed one
// left half written, and the game goes on to its next moves as if nothing had happened.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/keth_mail_support.h"
#include "message/envelope.h"
#include "store/game_archive.h"
#include "transport/folder_transport.h"

namespace keth::e2e {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The moves of the game, as each player reads the squares (the start of the whole game).
const std::vector<std::string> kMoves = {"G3F4", "D6E5", "F4D6", "E7C5", "C3B4", "F8E7"};

class KethMailKilled : public ::testing::Test {
 protected:
  KethMailKilled() : alpha_("ALPHA", shared_, {"BRAVO"}), bravo_("BRAVO", shared_, {"ALPHA"}) {}

  // Runs keth-mail on `player` and kills it `delay` after its start (when it is still
  // running then). True when it was killed.
  bool KilledRun(MailPlayer& player, const std::vector<std::string>& args, const std::string& keys,
                 std::chrono::microseconds delay) {
    RunOptions options;
    options.program = KETH_MAIL_TOOL;
    options.args = {"--drive", player.box().drive().string()};
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.keys = keys;
    options.timeoutSeconds = 60;
    const pid_t pid = player.box().Launch(options);
    std::this_thread::sleep_for(delay);
    const bool killed = ::kill(pid, SIGKILL) == 0;
    const RunResult run = player.box().Collect(pid, options);
    return killed && run.status == 128 + SIGKILL;
  }

  // Every entry of every game of `player` is whole, and no message was archived twice.
  void ExpectArchiveWhole(MailPlayer& player) {
    const mail::GameArchive archive(player.MailFolder() / "archive");
    std::vector<mail::ArchivedGame> games;
    ASSERT_NO_THROW(games = archive.LoadAll()) << player.user();
    for (const mail::ArchivedGame& game : games) {
      std::set<std::string> ids;
      for (const mail::ArchiveEntry& entry : game.entries) {
        if (entry.direction == mail::Direction::Shown) continue;
        const mail::ParsedMessage message = mail::ParseMessage(entry.message);
        EXPECT_TRUE(message.ok() && message.damage.empty())
            << player.user() << " entry " << entry.number << ": " << message.error;
        EXPECT_TRUE(ids.insert(message.envelope.messageId).second)
            << player.user() << " archived " << message.envelope.messageId << " twice";
      }
    }
  }

  // What a run of keth-mail may leave for a later one, and nothing half written else.
  void ExpectNoLeftovers(MailPlayer& player) {
    for (const auto& entry : fs::recursive_directory_iterator(player.box().drive() / "KETH")) {
      const std::string name = entry.path().filename().string();
      EXPECT_FALSE(name[0] == '.' && Contains(name, ".tmp-")) << entry.path();
    }
    for (const std::string& name : shared_.Files()) {
      EXPECT_TRUE(mail::ReadMessageFileName(name).has_value()) << name;
      EXPECT_TRUE(mail::ParseMessage(Sandbox::ReadBytes(shared_.path() / name)).ok()) << name;
    }
  }

  SharedFolder shared_;
  MailPlayer alpha_;
  MailPlayer bravo_;
};

// "Received move 2 of ALPHA v BRAVO (Black's: ", the start of the tool's line for the
// `ply`th move of the game received.
std::string ReceivedLine(std::size_t ply) {
  return "Received move " + std::to_string((ply + 1) / 2) + " of ALPHA v BRAVO" +
         (ply % 2 == 1 ? " (Black's: " : " (White's: ");
}

// The list's last-move column after `ply` moves: "3 White's".
std::string LastMoveColumn(std::size_t ply) {
  return std::to_string((ply + 1) / 2) + (ply % 2 == 1 ? " Black's" : " White's");
}

TEST_F(KethMailKilled, AtRandomPointsOfCheckPlayAndSendLosesAndDoublesNothing) {
  ASSERT_EQ(alpha_.Mail({"new"}, "<Enter><Enter><Space>" + MoveKeys(kMoves[0]) + "<Space>N").status,
            0);
  std::mt19937 random(21);
  int killed = 0;
  for (std::size_t move = 1; move < kMoves.size(); ++move) {
    SCOPED_TRACE("move " + std::to_string(move + 1));
    MailPlayer& mover = move % 2 == 1 ? bravo_ : alpha_;
    MailPlayer& other = move % 2 == 1 ? alpha_ : bravo_;
    // Twelve killed runs for each move: checks, plays and sends, each at a random point.
    // The delays reach past the usual length of each run (a play starts the game).
    struct Killed {
      std::vector<std::string> args;
      std::string keys;
      unsigned longestMicroseconds;
    };
    const std::vector<Killed> runs = {
        {{"check"}, "", 20000}, {{"play"}, TurnKeys(kMoves[move]), 150000}, {{"send"}, "", 20000}};
    for (int round = 0; round < 12; ++round) {
      const auto& [args, keys, longest] = runs[random() % runs.size()];
      const auto delay = std::chrono::microseconds(random() % longest);
      killed += KilledRun(mover, args, keys, delay);
      ExpectArchiveWhole(mover);
    }
    // Then as a user would go on: check, and play when the move still waits.
    RunResult run = mover.Mail({"check"});
    ASSERT_NE(run.status, 1) << Printed(run);
    ExpectNoLeftovers(mover);
    if (Contains(run.out, "your move")) {
      run = mover.Mail({"play"}, TurnKeys(kMoves[move]));
      ASSERT_EQ(run.status, 0) << Printed(run);
    }
    run = mover.Mail({"send"});
    ASSERT_EQ(run.status, 0) << Printed(run);
    run = other.Mail({"check"});
    ASSERT_EQ(run.status, 0) << Printed(run);
    EXPECT_TRUE(Contains(run.out, ReceivedLine(move + 1)))
        << Printed(run);
    EXPECT_TRUE(Contains(run.out, "your move")) << Printed(run);
    ExpectArchiveWhole(other);
  }
  EXPECT_GT(killed, 10) << "too few runs were killed while they ran";
  std::printf("%d of 60 runs were killed while they ran\n", killed);
  for (MailPlayer* player : {&alpha_, &bravo_}) {
    const RunResult run = player->Mail({"list"});
    EXPECT_TRUE(Contains(run.out, LastMoveColumn(kMoves.size()))) << run.out;
  }
}

}  // namespace
}  // namespace keth::e2e
