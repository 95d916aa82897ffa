// The notices keth-mail shows when moves arrive: which games have a message newly waiting
// after a check, and what the notice about each one says.
#pragma once

#include <string>
#include <vector>

#include "desktop/notification_bus.h"
#include "games/game_state.h"

namespace keth::mail {

// The games of `after` whose waiting message is new since `before`: it waits now and did
// not wait there (or another one did).
std::vector<const GameState*> NewlyWaiting(const std::vector<GameState>& before,
                                           const std::vector<GameState>& after);

// The notice for a game whose message waits: "BRAVO moved: your turn against BRAVO" with
// the whole move, or the end of the game; its action "play" starts keth-mail play.
// `description` is what the message did ("move 4 of ALPHA v BRAVO (Black's: E3xG5xE7)"),
// `problem` the first fault the check finds in it ("" when it passes).
Notice MoveNotice(const GameState& state, const std::string& description,
                  const std::string& problem);

inline constexpr const char* kPlayAction = "play";

}  // namespace keth::mail
