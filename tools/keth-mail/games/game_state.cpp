// Working out a game's state from its entries: the latest message counts, a queued reply
// counts as sent, and a "shown" entry closes a received result or message to look at.
#include "games/game_state.h"

#include <set>

#include "message/message_body.h"

namespace keth::mail {

namespace {

struct Latest {
  const std::string* message = nullptr;
  Direction direction = Direction::Sent;
  int number = 0;
  std::string time;
  std::string transport;
};

Phase ReceivedPhase(const std::string& status, bool shown) {
  if (status == "P") return Phase::OurMove;
  if (!shown) return Phase::OurLook;
  return status == "R" ? Phase::Over : Phase::Looked;
}

}  // namespace

ParsedMessage MessageOf(const ArchiveEntry& entry) {
  return ParseMessage(entry.message);
}

GameState StateOf(const ArchivedGame& game, const std::vector<OutboxEntry>& outbox,
                  const std::string& localUser) {
  GameState state;
  state.key = game.key;
  state.localUser = localUser;
  Latest latest;
  std::set<std::string> shown;
  for (const ArchiveEntry& entry : game.entries) {
    state.lastActivity = entry.time;
    if (entry.direction == Direction::Shown) {
      shown.insert(entry.shows);
      continue;
    }
    latest = {&entry.message, entry.direction, entry.number, entry.time, entry.transport};
  }
  for (const OutboxEntry& entry : outbox) {
    if (entry.game != game.key) continue;
    latest = {&entry.message, Direction::Sent, 0, entry.queued, entry.transport};
    state.lastActivity = entry.queued;
    state.queued = true;
  }
  if (latest.message == nullptr) return state;
  const ParsedMessage message = ParseMessage(*latest.message);
  state.latestText = message.envelope.gameText;
  state.latestSender = message.envelope.from.player;
  state.facts = ReadMessageFacts(state.latestText);
  state.opponent = OpponentOf(state.facts, localUser);
  state.transport = latest.transport;
  if (latest.direction == Direction::Sent) {
    state.phase = StatusText(state.facts) == "R" ? Phase::Over : Phase::TheirMove;
    return state;
  }
  state.phase =
      ReceivedPhase(StatusText(state.facts), shown.count(std::to_string(latest.number)) > 0);
  if (state.phase == Phase::OurMove || state.phase == Phase::OurLook) {
    state.waiting = latest.number;
    state.waitingTime = latest.time;
  }
  return state;
}

std::string TurnText(const GameState& state) {
  const std::string opponent = state.opponent.empty() ? "the opponent" : state.opponent;
  switch (state.phase) {
    case Phase::OurMove:
      return "your move";
    case Phase::OurLook:
      return StatusText(state.facts) == "R" ? "over, the result is yet to be shown"
                                            : "a message to look at";
    case Phase::TheirMove:
      return opponent + " to move" + (state.queued ? " (your reply waits in the outbox)" : "");
    case Phase::Looked:
      return "looked at";
    case Phase::Over:
      break;
  }
  return "over: " + ResultOf(state.facts, state.latestSender) +
         (state.queued ? " (your reply waits in the outbox)" : "");
}

std::vector<GameState> GameStates(const std::vector<ArchivedGame>& games,
                                  const std::vector<OutboxEntry>& outbox,
                                  const std::string& localUser) {
  std::vector<GameState> states;
  std::set<std::string> keys;
  for (const ArchivedGame& game : games) {
    states.push_back(StateOf(game, outbox, localUser));
    keys.insert(game.key);
  }
  for (const OutboxEntry& entry : outbox) {
    if (keys.insert(entry.game).second)  // its first message waits in the outbox
      states.push_back(StateOf(ArchivedGame{entry.game, {}}, outbox, localUser));
  }
  return states;
}

const GameState* ChooseGame(const std::vector<GameState>& states, const std::string& name,
                            std::string& error) {
  using Fits = bool (*)(const GameState&, const std::string&);
  const Fits tests[] = {
      [](const GameState& s, const std::string& n) { return s.key == n; },
      [](const GameState& s, const std::string& n) { return s.facts.gameId == n; },
      // The form the X-Keth-Game header of every mail prints: the date, a blank, the id.
      [](const GameState& s, const std::string& n) {
        return !s.facts.gameId.empty() && s.facts.gameDate + " " + s.facts.gameId == n;
      },
      [](const GameState& s, const std::string& n) { return s.key.rfind(n, 0) == 0; },
      [](const GameState& s, const std::string& n) { return !n.empty() && s.opponent == n; }};
  for (Fits fits : tests) {
    std::vector<const GameState*> found;
    for (const GameState& state : states) {
      if (fits(state, name)) found.push_back(&state);
    }
    if (found.size() == 1) return found.front();
    if (found.size() > 1) {
      error = "\"" + name + "\" fits " + std::to_string(found.size()) +
              " games; name one by its key (see keth-mail list)";
      return nullptr;
    }
  }
  error = "there is no game \"" + name + "\" in the archive (see keth-mail list)";
  return nullptr;
}

const GameState* OldestWaiting(const std::vector<GameState>& states) {
  const GameState* oldest = nullptr;
  for (const GameState& state : states) {
    if (state.waiting == 0) continue;
    if (oldest == nullptr || state.waitingTime < oldest->waitingTime) oldest = &state;
  }
  return oldest;
}

std::optional<std::string> LastSentText(const ArchivedGame& game,
                                        const std::vector<OutboxEntry>& outbox) {
  std::optional<std::string> text;
  for (const ArchiveEntry& entry : game.entries) {
    if (entry.direction == Direction::Sent) text = ParseMessage(entry.message).envelope.gameText;
  }
  for (const OutboxEntry& entry : outbox) {
    if (entry.game == game.key) text = ParseMessage(entry.message).envelope.gameText;
  }
  return text;
}

}  // namespace keth::mail
