// The station's games as the commands that pick one see them: the archive's games with
// this station's replies that still wait in the outbox, and the game a name stands for.
#pragma once

#include <string>
#include <vector>

#include "games/game_state.h"
#include "store/mail_context.h"

namespace keth::mail {

struct StationGames {
  std::vector<OutboxEntry> outbox;
  std::vector<GameState> states;  // in the archive's order, with the outbox's replies
};

// Reads the outbox and every archived game of the station, for its local user.
StationGames LoadStationGames(MailContext& context);

// The game `name` stands for among `states` (see ChooseGame); throws Refusal with the
// reason when it stands for none or for more than one.
const GameState& NamedGame(const std::vector<GameState>& states, const std::string& name);

}  // namespace keth::mail
