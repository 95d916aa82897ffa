// Where each game stands, worked out from its archive entries and the outbox: whose turn
// it is, the latest position, the message waiting to be played or shown.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "message/envelope.h"
#include "message/game_facts.h"
#include "store/game_archive.h"
#include "store/outbox.h"

namespace keth::mail {

enum class Phase {
  OurMove,    // a received "P" waits for this station's move
  OurLook,    // a received "R" or "M" waits to be shown
  TheirMove,  // this station's move went out (or waits in the outbox)
  Over,       // the game has ended and its end has been shown
  Looked,     // a received "M" has been shown; nothing to answer
};

struct GameState {
  std::string key;
  std::string localUser;
  std::string opponent;
  MessageFacts facts;        // of the latest message
  std::string latestText;    // its game text
  std::string latestSender;  // the player who sent it
  Phase phase = Phase::TheirMove;
  bool queued = false;         // this station's latest reply waits in the outbox
  int waiting = 0;             // the received entry to play or show; 0 when none
  bool waitingPasses = false;  // it passes the arrival check
  std::string waitingTime;     // when it arrived
  std::string identifier;      // the game's identifier (line 4) as this station sent it, else
                               // as the message that waits gives it
  std::string transport;       // the transport of the latest message
  std::string lastActivity;
};

// A message of the archive or outbox read back; an entry whose message cannot be read
// (edited by hand) gives a message that is not ok.
ParsedMessage MessageOf(const ArchiveEntry& entry);

// The state of an archived game, with this station's replies still in the outbox. Of the
// messages received since this station last sent, the latest that passes the arrival check
// waits to be played; only when none passes does the latest of them wait: a message that
// fails the check never hides one that passes.
GameState StateOf(const ArchivedGame& game, const std::vector<OutboxEntry>& outbox,
                  const std::string& localUser);

// "your move", "BRAVO to move", "over: ALPHA has won", ...
std::string TurnText(const GameState& state);

// The states of every archived game, in the archive's order.
std::vector<GameState> GameStates(const std::vector<ArchivedGame>& games,
                                  const std::vector<OutboxEntry>& outbox,
                                  const std::string& localUser);

// The game that `name` stands for: its key, its identifier (line 4), its date and
// identifier as the X-Keth-Game header prints them, the start of its key,
// or its opponent's name, when exactly one game fits. nullptr and a message when not.
const GameState* ChooseGame(const std::vector<GameState>& states, const std::string& name,
                            std::string& error);

// The game whose message has waited longest for this station; nullptr when none waits.
const GameState* OldestWaiting(const std::vector<GameState>& states);

// The received entries that another message of the same move set aside (a damaged or
// forged copy next to the genuine one): not part of the game's line of moves.
std::set<int> SetAsideEntries(const ArchivedGame& game, const std::vector<OutboxEntry>& outbox,
                              const std::string& localUser);

// The last game text this station sent in the game (archived or queued); nothing when it
// sent none (the game was started by the other station).
std::optional<std::string> LastSentText(const ArchivedGame& game,
                                        const std::vector<OutboxEntry>& outbox);

}  // namespace keth::mail
