// Which games a check brought a message for, and what their desktop notices say: a move
// with its action that plays it, a result, and a message that fails the check.
#include "desktop/move_notices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/notification_bus.h"
#include "rules/board_model.h"

namespace keth::mail {
namespace {

// Builds a game state against BRAVO, who also sent its latest message. An entry of 0 stands for no
// message waiting.
GameState Waiting(const std::string& key, int entry, Phase phase = Phase::OurMove) {
  GameState state;
  state.key = key;
  state.waiting = entry;
  state.phase = phase;
  state.opponent = "BRAVO";
  state.latestSender = "BRAVO";
  return state;
}

TEST(NewlyWaiting, TakesOnlyMessagesThatWereNotWaitingBefore) {
  const std::vector<GameState> before = {Waiting("A", 0), Waiting("B", 4), Waiting("C", 2)};
  // A goes from 0 to 3 and C from 2 to 6, so both count as new; B stays at 4, D was not there
  // before, and E has nothing waiting.
  const std::vector<GameState> after = {Waiting("A", 3), Waiting("B", 4), Waiting("C", 6),
                                        Waiting("D", 1), Waiting("E", 0)};
  std::vector<std::string> keys;
  for (const GameState* state : NewlyWaiting(before, after)) keys.push_back(state->key);
  EXPECT_EQ(keys, (std::vector<std::string>{"A", "C", "D"}));
}

TEST(MoveNotice, SaysWhoMovedAndOffersToPlay) {
  const Notice notice = MoveNotice(Waiting("07-03-26_14.05.33.12", 2),
                                   "move 4 of ALPHA v BRAVO (White's: E7xC5)", "");
  EXPECT_EQ(notice.summary, "BRAVO moved: your turn against BRAVO");
  // The description gets a capital first letter, and the game's key ends the command to type. The
  // empty last argument leaves out the sentence about a failed check.
  EXPECT_EQ(notice.body,
            "Move 4 of ALPHA v BRAVO (White's: E7xC5). In a terminal: keth-mail play "
            "07-03-26_14.05.33.12");
  // Must stop the test on failure, since the next line indexes the second action.
  ASSERT_EQ(notice.actions.size(), 2u);
  EXPECT_EQ(notice.actions[1].first, kPlayAction);
}

TEST(MoveNotice, TellsTheEndOfAGameAndAMessageThatFailsTheCheck) {
  GameState over = Waiting("K", 9, Phase::OurLook);
  over.facts.status = "R";
  // A game won by taking the last piece also has status R, so the grids decide the wording.
  InitBoard(over.facts.grids);  // pieces on both sides: a resignation
  const Notice result = MoveNotice(over, "the resignation of BRAVO in ALPHA v BRAVO", "");
  EXPECT_EQ(result.summary, "The game against BRAVO is over: BRAVO has resigned");
  EXPECT_EQ(result.actions[1].second, "Show the result");
  // A non-empty last argument is the fault found; it goes between the description and the command.
  const Notice failed = MoveNotice(Waiting("K", 3), "move 2 of ALPHA v BRAVO (White's)",
                                   "a man of BRAVO's appeared on E5");
  EXPECT_EQ(failed.body,
            "Move 2 of ALPHA v BRAVO (White's). The message fails the check: a man of BRAVO's "
            "appeared on E5. In a terminal: keth-mail play K");
}

TEST(BodyText, EscapesWhatAServerReadsAsMarkup) {
  // The ampersands of the new entities must not be escaped again, or &lt; would become &amp;lt;.
  EXPECT_EQ(BodyText("<b>R&D</b>"), "&lt;b&gt;R&amp;D&lt;/b&gt;");
  EXPECT_EQ(BodyText("C3xE5"), "C3xE5");
}

}  // namespace
}  // namespace keth::mail
