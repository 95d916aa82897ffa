// Messages and PDN files damaged at random places (characters cut out, separators and
// section keys put in, bytes changed): every check answers, with a reason whenever it
// refuses; under the sanitizers this also shows that no reading leaves its bounds.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "check/move_check.h"
#include "games/pdn.h"
#include "keth-mail/played_game.h"

namespace keth::mail {
namespace {

// Feeds the move check, the no-move notice and the PDN writer and reader with texts given one to
// five random edits. It asserts that each result agrees with its reason, not that damage is
// refused: an edit falling at the very end may change nothing.
std::string Damaged(std::string text, std::mt19937& random) {
  static const std::string kInserted = ":=12 MESSPLAY=GAME=KINGS=LASTMOVE=9";
  const int edits = 1 + static_cast<int>(random() % 5);
  for (int e = 0; e < edits; ++e) {
    // The added 1 lets an edit fall just past the last character, and keeps the modulus above zero
    // when earlier cuts have emptied the text.
    const std::size_t at = random() % (text.size() + 1);
    switch (random() % 4) {
      case 0:
        if (at < text.size()) text.erase(at, 1 + random() % 20);
        break;
      case 1:
        text.insert(at, std::string(1 + random() % 5, kInserted[random() % kInserted.size()]));
        break;
      case 2:
        if (at < text.size()) text[at] = static_cast<char>(random());
        break;
      default:
        text.insert(at, std::to_string(random()));
        break;
    }
  }
  return text;
}

void ExpectReasonWhenRefused(const MoveCheckResult& result) {
  EXPECT_EQ(result.ok, result.problems.empty());
  for (const std::string& problem : result.problems) EXPECT_FALSE(problem.empty());
  // A move is present exactly when the check accepts, so a refusal never carries one.
  EXPECT_EQ(result.ok, result.move.has_value());
}

TEST(DamagedInput, EveryCheckAnswersWithAReason) {
  const std::vector<test::RunReply>& game = test::WholeGame();
  // The fixed seed repeats the same damage on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  for (int n = 0; n < 400; ++n) {
    const std::size_t i = random() % game.size();
    const std::string damaged = Damaged(game[i].text, random);
    const std::optional<std::string> before =
        i == 0 ? std::nullopt : std::optional<std::string>(game[i - 1].text);
    // The damaged text is tried in both roles: first as the arriving message, then as the earlier
    // one that a genuine message follows.
    ExpectReasonWhenRefused(CheckReceivedMove(before, damaged, test::OpponentOf(i)));
    ExpectReasonWhenRefused(CheckReceivedMove(damaged, game[i].text, test::MoverOf(i)));
    const std::string notice = NoLegalMoveNotice(damaged);
    EXPECT_TRUE(notice.empty() || notice.rfind("no legal move: ", 0) == 0) << notice;
    std::vector<PdnMessage> messages;
    // Only the newest message is damaged: for i = 2 the list is game[0], game[1], damaged.
    for (std::size_t k = 0; k <= i; ++k)
      messages.push_back({k == i ? damaged : game[k].text, false, ""});
    const PdnExport exported = ExportGamePdn(messages);
    EXPECT_EQ(exported.ok, exported.error.empty());
    std::string error;
    // The exported PDN is damaged afresh; the message behind it is itself damaged only when i is
    // 0.
    const std::optional<PdnGame> read =
        ReadPdn(Damaged(ExportGamePdn({messages.front()}).pdn, random), error);
    EXPECT_EQ(read.has_value(), error.empty()) << error;
  }
}

}  // namespace
}  // namespace keth::mail
