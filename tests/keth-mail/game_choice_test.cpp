// Naming a game on the command line: by its key, its identifier, the mail header's form of
// it, the start of its key or the opponent's name; refused when it fits several or none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/game_state.h"

namespace keth::mail {
namespace {

GameState Game(const std::string& key, const std::string& id, const std::string& opponent) {
  GameState state;
  state.key = key;
  state.facts.gameDate = key.substr(0, 8);
  state.facts.gameId = id;
  state.opponent = opponent;
  return state;
}

const std::vector<GameState> kGames = {Game("07-03-26_14.05.33.12", "14.05.33.12", "BRAVO"),
                                       Game("07-03-26_15.00.00.7", "15.00.00.7", "CHARLIE"),
                                       Game("08-03-26_09.30.00.5", "09.30.00.5", "CHARLIE")};

struct Choice {
  const char* name;
  std::string given;
  std::string key;    // the game chosen; "" when none is
  std::string error;  // the message when none is
};

class GameChoice : public ::testing::TestWithParam<Choice> {};

TEST_P(GameChoice, FindsExactlyOneGameOrSaysWhyNot) {
  std::string error;
  const GameState* state = ChooseGame(kGames, GetParam().given, error);
  EXPECT_EQ(state == nullptr ? "" : state->key, GetParam().key);
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Names, GameChoice,
    ::testing::Values(Choice{"Key", "07-03-26_15.00.00.7", "07-03-26_15.00.00.7", ""},
                      Choice{"Identifier", "09.30.00.5", "08-03-26_09.30.00.5", ""},
                      Choice{"AsTheMailHeaderPrintsIt", "07-03-26 15.00.00.7",
                             "07-03-26_15.00.00.7", ""},
                      Choice{"TheHeadersFormWithAnotherDate", "09-03-26 15.00.00.7", "",
                             "there is no game \"09-03-26 15.00.00.7\" in the archive (see "
                             "keth-mail list)"},
                      Choice{"StartOfTheKey", "08-", "08-03-26_09.30.00.5", ""},
                      Choice{"Opponent", "BRAVO", "07-03-26_14.05.33.12", ""},
                      Choice{"AnOpponentOfTwoGames", "CHARLIE", "",
                             "\"CHARLIE\" fits 2 games; name one by its key (see keth-mail list)"},
                      Choice{"AStartOfTwoKeys", "07-03", "",
                             "\"07-03\" fits 2 games; name one by its key (see keth-mail list)"},
                      Choice{"Nothing", "DELTA", "",
                             "there is no game \"DELTA\" in the archive (see keth-mail list)"},
                      Choice{"AnOpponentInOtherCase", "bravo", "",
                             "there is no game \"bravo\" in the archive (see keth-mail list)"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace keth::mail
