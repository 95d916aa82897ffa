// Working out which games a check brought a message for, and the words of their notices.
#include "desktop/move_notices.h"

#include <map>

#include "message/message_body.h"

namespace keth::mail {

std::vector<const GameState*> NewlyWaiting(const std::vector<GameState>& before,
                                           const std::vector<GameState>& after) {
  // Maps each game's key to the number of the message that waited before, where 0 stands for none.
  std::map<std::string, int> waited;
  for (const GameState& state : before) waited[state.key] = state.waiting;
  // The pointers lead into `after`, so that vector must outlive the result and stay unchanged.
  std::vector<const GameState*> fresh;
  for (const GameState& state : after) {
    const auto found = waited.find(state.key);
    // A game counts when a message waits now and the number differs: 4 before and 6 after is new,
    // 4 and 4 is not, and a game missing from `before` is new as soon as anything waits.
    if (state.waiting != 0 && (found == waited.end() || found->second != state.waiting))
      fresh.push_back(&state);
  }
  return fresh;
}

Notice MoveNotice(const GameState& state, const std::string& description,
                  const std::string& problem) {
  const std::string opponent =
      Printable(state.opponent.empty() ? std::string("your opponent") : state.opponent);
  Notice notice;
  std::string said = description;
  // An empty description has no first character to touch; the cast keeps bytes above 127 from
  // reaching toupper as negative values.
  if (!said.empty()) said[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(said[0])));
  if (state.phase == Phase::OurMove) {
    notice.summary = opponent + " moved: your turn against " + opponent;
    notice.body = said + ".";
    // "default" is the key the desktop sends for a click on the notice itself, the second pair is
    // a button.
    notice.actions = {{"default", "Play"}, {kPlayAction, "Play"}};
  } else {
    notice.summary =
        "The game against " + opponent + " is over: " + ResultOf(state.facts, state.latestSender);
    notice.body = said + ".";
    notice.actions = {{"default", "Show"}, {kPlayAction, "Show the result"}};
  }
  if (!problem.empty()) notice.body += " The message fails the check: " + Printable(problem) + ".";
  notice.body += " In a terminal: keth-mail play " + state.key;
  return notice;
}

}  // namespace keth::mail
