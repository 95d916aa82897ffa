// Working out a game's state from its entries: the latest message counts, a queued reply
// counts as sent, and a "shown" entry closes a received result or message to look at.
#include "games/game_state.h"

#include <cstdlib>
#include <set>

#include "check/arrival_check.h"
#include "message/message_body.h"

namespace keth::mail {

namespace {

Phase ReceivedPhase(const std::string& status, bool shown) {
  if (status == "P") return Phase::OurMove;
  if (!shown) return Phase::OurLook;
  return status == "R" ? Phase::Over : Phase::Looked;
}

}  // namespace

ParsedMessage MessageOf(const ArchiveEntry& entry) {
  return ParseMessage(entry.message);
}

namespace {

// The received entries [first, last) of `game` that answer the same message of this
// station (`answered`, nothing for a game's first message): the one the game goes on
// from. That is the entry a later sent entry says it answers, else the latest that passes
// the check, else the latest of them; -1 when there are none.
struct Choice {
  int index = -1;
  bool passes = false;
};
Choice ChooseAnswer(const ArchivedGame& game, std::size_t first, std::size_t last,
                    const std::optional<std::string>& answered, const std::string& localUser,
                    int answeredBy) {
  Choice choice;
  for (std::size_t i = first; i < last; ++i) {
    const ArchiveEntry& entry = game.entries[i];
    if (entry.direction != Direction::Received) continue;
    if (answeredBy != 0 && entry.number == answeredBy) return {static_cast<int>(i), true};
    const bool passes = CheckArrival(answered, ParseMessage(entry.message), localUser).passes();
    if (passes || !choice.passes) choice = {static_cast<int>(i), passes};
  }
  return choice;
}

// The entry number a sent message's note says it answers ("answers entry 4"); 0 for none.
int AnsweredEntry(const std::string& note) {
  const std::string mark = "answers entry ";
  const std::size_t at = note.find(mark);
  return at == std::string::npos ? 0 : std::atoi(note.c_str() + at + mark.size());
}

// Index of the last sent entry; -1 when there is none.
long LastSentIndex(const ArchivedGame& game) {
  long last = -1;
  for (std::size_t i = 0; i < game.entries.size(); ++i)
    if (game.entries[i].direction == Direction::Sent) last = static_cast<long>(i);
  return last;
}

void SetFromMessage(GameState& state, const std::string& text, const std::string& localUser) {
  const ParsedMessage message = ParseMessage(text);
  state.latestText = message.envelope.gameText;
  state.latestSender = message.envelope.from.player;
  state.facts = ReadMessageFacts(state.latestText);
  state.opponent = OpponentOf(state.facts, localUser);
}

}  // namespace

GameState StateOf(const ArchivedGame& game, const std::vector<OutboxEntry>& outbox,
                  const std::string& localUser) {
  GameState state;
  state.key = game.key;
  state.localUser = localUser;
  std::set<std::string> shown;
  for (const ArchiveEntry& entry : game.entries) {
    state.lastActivity = entry.time;
    if (entry.direction == Direction::Shown) shown.insert(entry.shows);
  }
  const OutboxEntry* queued = nullptr;
  for (const OutboxEntry& entry : outbox) {
    if (entry.game != game.key) continue;
    queued = &entry;
    state.lastActivity = entry.queued;
    state.queued = true;
  }
  const std::optional<std::string> sentText = LastSentText(game, outbox);
  if (sentText) state.identifier = ReadMessageFacts(*sentText).gameId;
  const long lastSent = LastSentIndex(game);
  const Choice answer = queued ? Choice{}
                               : ChooseAnswer(game, static_cast<std::size_t>(lastSent + 1),
                                              game.entries.size(), sentText, localUser, 0);
  if (answer.index < 0) {
    if (queued == nullptr && lastSent < 0) return state;
    const ArchiveEntry* sent = queued ? nullptr : &game.entries[static_cast<std::size_t>(lastSent)];
    SetFromMessage(state, queued ? queued->message : sent->message, localUser);
    state.transport = queued ? queued->transport : sent->transport;
    state.phase = StatusText(state.facts) == "R" ? Phase::Over : Phase::TheirMove;
    return state;
  }
  const ArchiveEntry& entry = game.entries[static_cast<std::size_t>(answer.index)];
  SetFromMessage(state, entry.message, localUser);
  if (state.identifier.empty()) state.identifier = state.facts.gameId;
  state.transport = entry.transport;
  state.phase =
      ReceivedPhase(StatusText(state.facts), shown.count(std::to_string(entry.number)) > 0);
  if (state.phase == Phase::OurMove || state.phase == Phase::OurLook) {
    state.waiting = entry.number;
    state.waitingPasses = answer.passes;
    state.waitingTime = entry.time;
  }
  return state;
}

std::set<int> SetAsideEntries(const ArchivedGame& game, const std::vector<OutboxEntry>& outbox,
                              const std::string& localUser) {
  std::set<int> aside;
  std::optional<std::string> answered;
  std::size_t first = 0;
  auto segment = [&](std::size_t last, int answeredBy) {
    const Choice choice = ChooseAnswer(game, first, last, answered, localUser, answeredBy);
    for (std::size_t i = first; i < last; ++i) {
      if (game.entries[i].direction == Direction::Received && static_cast<int>(i) != choice.index)
        aside.insert(game.entries[i].number);
    }
  };
  for (std::size_t i = 0; i < game.entries.size(); ++i) {
    const ArchiveEntry& entry = game.entries[i];
    if (entry.direction != Direction::Sent) continue;
    segment(i, AnsweredEntry(entry.note));
    answered = ParseMessage(entry.message).envelope.gameText;
    first = i + 1;
  }
  int answeredBy = 0;
  for (const OutboxEntry& entry : outbox)
    if (entry.game == game.key && answeredBy == 0) answeredBy = AnsweredEntry(entry.note);
  segment(game.entries.size(), answeredBy);
  return aside;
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
      [](const GameState& s, const std::string& n) {
        return (s.identifier.empty() ? s.facts.gameId : s.identifier) == n;
      },
      // The form the X-Keth-Game header of every mail prints: the date, a blank, the id.
      [](const GameState& s, const std::string& n) {
        const std::string& id = s.identifier.empty() ? s.facts.gameId : s.identifier;
        return !id.empty() && s.facts.gameDate + " " + id == n;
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
