// Reading the station's games once for a command, and choosing the one a name stands for.
#include "commands/station_games.h"

#include "players/config_checks.h"

namespace keth::mail {

StationGames LoadStationGames(MailContext& context) {
  StationGames games;
  games.outbox = context.outbox.Entries();
  games.states = GameStates(context.archive.LoadAll(), games.outbox, context.station.LocalUser());
  return games;
}

const GameState& NamedGame(const std::vector<GameState>& states, const std::string& name) {
  std::string error;
  const GameState* state = ChooseGame(states, name, error);
  if (state == nullptr) throw cfg::Refusal{error};
  return *state;
}

}  // namespace keth::mail
