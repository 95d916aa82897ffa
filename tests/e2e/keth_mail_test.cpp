// keth-mail end to end: two stations with their own drives share one folder and play by
// mail through the real tool, which runs the real game headless for every move.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "check/move_check.h"
#include "e2e/keth_mail_support.h"
#include "keth-mail/pdn_replay.h"
#include "message/envelope.h"
#include "message/received_message.h"

namespace keth::e2e {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class KethMail : public ::testing::Test {
 protected:
  KethMail() : alpha_("ALPHA", shared_, {"BRAVO"}), bravo_("BRAVO", shared_, {"ALPHA"}) {}

  // ALPHA asks for a game against BRAVO by the shared folder and makes the first move.
  std::string StartGame(const std::string& firstMove = "G3F4") {
    const RunResult run =
        alpha_.Mail({"new"}, "<Enter><Enter><Space>" + MoveKeys(firstMove) + "<Space>N");
    EXPECT_EQ(run.status, 0) << Printed(run);
    const std::vector<std::string> games = alpha_.MailFiles("archive");
    return games.empty() ? std::string() : games.front();
  }

  // `player` collects and plays `move`, with the keys for the note after it.
  void Answer(MailPlayer& player, const std::string& move, const std::string& noteKeys = "N",
              const std::string& before = "") {
    const RunResult check = player.Mail({"check"});
    ASSERT_EQ(check.status, 0) << Printed(check);
    const RunResult play = player.Mail({"play"}, before + TurnKeys(move, noteKeys));
    ASSERT_EQ(play.status, 0) << Printed(play);
    lastSent_ = play.out;
    ASSERT_TRUE(Contains(play.out, "Sent ")) << Printed(play);
  }

  SharedFolder shared_;
  MailPlayer alpha_;
  MailPlayer bravo_;
  std::string lastSent_;  // what the latest play printed
};

TEST_F(KethMail, PlaysAWholeGameToTheLastPiece) {
  const std::string game = StartGame(WholeGameMoves()[0]);
  ASSERT_EQ(shared_.Files().size(), 1u);
  const std::vector<std::string>& moves = WholeGameMoves();
  for (std::size_t m = 1; m < moves.size(); ++m) {
    MailPlayer& mover = m % 2 == 1 ? bravo_ : alpha_;
    std::string notes = "N", before;
    if (m == 2) notes = NoteKeys("GOOD GAME SO FAR", "WATCH YOUR BACK ROW");
    if (m == 3) notes = NoteKeys("", "THANKS, ALPHA");
    if (m == 3 || m == 4) before = "<shot bubble.png>";
    if (m + 1 == moves.size()) before = "<shot last.png>";
    Answer(mover, moves[m], notes, before);
    // Every line tells the whole move as players count moves, every hop of a capture.
    if (m == 1) {
      EXPECT_TRUE(Contains(lastSent_, "Sent move 1 of ALPHA v BRAVO (White's: D6-E5) to ALPHA"))
          << lastSent_;
    }
    if (m == 6) {
      EXPECT_TRUE(Contains(lastSent_, "Sent move 4 of ALPHA v BRAVO (Black's: B4xD6xF8) to BRAVO"))
          << lastSent_;
    }
    if (m == 3) {
      const IndexedImage bubble = bravo_.station().Shot("bubble.png");
      EXPECT_EQ(ScreenText(bubble, 17, 10, 16), "GOOD GAME SO FAR");
      EXPECT_EQ(ScreenText(bubble, 20, 10, 19), "WATCH YOUR BACK ROW");
    }
    if (m == 4) {
      EXPECT_EQ(ScreenText(alpha_.station().Shot("bubble.png"), 17, 10, 13), "THANKS, ALPHA");
    }
  }
  // The last move took BRAVO's last piece: the result goes to BRAVO, who is shown it.
  EXPECT_TRUE(
      Contains(lastSent_, "Sent the winning move 11 of ALPHA v BRAVO (Black's: F8xD6xB4) to BRAVO"))
      << lastSent_;
  const RunResult check = bravo_.Mail({"check"});
  ASSERT_EQ(check.status, 0) << Printed(check);
  EXPECT_TRUE(Contains(check.out,
                       "Received the winning move 11 of ALPHA v BRAVO (Black's: "
                       "F8xD6xB4) from ALPHA"))
      << check.out;
  EXPECT_TRUE(Contains(check.out, "over, the result is yet to be shown")) << check.out;
  const RunResult shown = bravo_.Mail({"play"}, "<Enter><shot over.png><Space>");
  ASSERT_EQ(shown.status, 0) << Printed(shown);
  const IndexedImage over = bravo_.station().Shot("over.png");
  EXPECT_EQ(PromptOf(over), "Game Over, player one wins with most pieces. Press any key.");
  // The result screen marks every square of the winning move, F8, D6 and B4, which BRAVO
  // (player two) sees at (8, 3), (6, 5) and (4, 7).
  for (const auto& [row, column] : {std::pair(8, 3), std::pair(6, 5), std::pair(4, 7)})
    EXPECT_EQ(over.at(30 * column + 65, 29 * row + 30), 15) << row << ", " << column;
  EXPECT_TRUE(Contains(shown.out, "over: ALPHA has won")) << shown.out;
  EXPECT_TRUE(shared_.Files().empty());

  // Both archives hold every message of the game, in order.
  EXPECT_EQ(alpha_.MailFiles("archive"), std::vector<std::string>{game});
  EXPECT_EQ(bravo_.MailFiles("archive"), std::vector<std::string>{game});
  const std::vector<std::string> alphaEntries = alpha_.MailFiles("archive/" + game);
  const std::vector<std::string> bravoEntries = bravo_.MailFiles("archive/" + game);
  ASSERT_EQ(alphaEntries.size(), 21u);
  ASSERT_EQ(bravoEntries.size(), 22u);
  EXPECT_EQ(alphaEntries.front(), "0001-sent.txt");
  EXPECT_EQ(alphaEntries.back(), "0021-sent.txt");
  EXPECT_EQ(bravoEntries[20], "0021-received.txt");
  EXPECT_EQ(bravoEntries.back(), "0022-shown.txt");
  EXPECT_TRUE(alpha_.MailFiles("outbox").empty());

  // Each entry stands under its heading, with a blank before the next column.
  const RunResult list = alpha_.Mail({"list"});
  std::istringstream lines(list.out);
  std::string heading, row;
  ASSERT_TRUE(std::getline(lines, heading) && std::getline(lines, row)) << list.out;
  const std::vector<std::pair<std::string, std::string>> columns = {
      {"GAME", game},
      {"OPPONENT", "BRAVO"},
      {"LAST MOVE", "11 Black's"},
      {"TURN", "over: ALPHA has won"}};
  for (const auto& [title, entry] : columns) {
    const std::size_t at = heading.find(title);
    ASSERT_NE(at, std::string::npos) << heading;
    EXPECT_EQ(row.substr(at, entry.size() + 1), entry + " ") << title << "\n" << list.out;
  }
  const std::size_t last = heading.find("LAST ACTIVITY");
  ASSERT_NE(last, std::string::npos) << heading;
  EXPECT_EQ(row.substr(last - 1, 3), " 20") << list.out;  // the date's year, after a blank
}

}  // namespace
}  // namespace keth::e2e
