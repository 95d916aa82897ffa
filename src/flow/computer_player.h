// The computer at the keyboard in a game against it. On its own turn it thinks about the
// position and types the move it chose into the game's own move entry, key by key and
// slowly enough to follow, as a person would. On the person's turn it answers the hint
// and take-back keys and leaves every other key to the game.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/game_bridge.h"
#include "game/board_state.h"
#include "machine/key_stand_in.h"
#include "rules/move_generator.h"

namespace keth {

struct Game;

// The person's helpers in move entry, keys that move entry itself leaves unused.
inline constexpr char kHintKey = '?';      // the computer shows the move it would play
inline constexpr char kTakeBackKey = 'U';  // the last move of each side is taken back

// Thrown out of move entry by the take-back key when there is a move to take back; the
// game flow catches it and calls TakeBack.
struct TakeBackWanted {};

// The levels a person can choose, 1 (a beginner) to 6 (the engine at its best).
inline constexpr int kLowestComputerLevel = 1;
inline constexpr int kHighestComputerLevel = 6;

class ComputerPlayer final : public KeyStandIn {
 public:
  ComputerPlayer(Game& game, int level);
  ~ComputerPlayer() override;
  ComputerPlayer(const ComputerPlayer&) = delete;
  ComputerPlayer& operator=(const ComputerPlayer&) = delete;

  int level() const { return level_; }
  // "COMPUTER LEVEL SIX": shown on two lines of the player panel.
  std::string Name() const;

  // A new game: the positions of the one before are forgotten.
  void NewGame();
  // The computer's turn, in the position on the board: it thinks, then types the move.
  void BeginOwnTurn();
  // The person's turn: the hint and take-back keys work in move entry.
  void BeginPersonTurn();
  // The move of this turn is made; its position counts for repetitions.
  void EndTurn();
  // The turn ends without a move (taken back, or the program ends): it stands aside.
  void LeaveTurn();
  // The board back at the start of the person's turn before this one, with the moves
  // since forgotten; false (and nothing changed) when there is none.
  bool TakeBack();

  StandInAnswer Answer(const WaitHint& hint, std::deque<std::string>& typed) override;

 private:
  enum class Role { Aside, Computer, Person };
  enum class Phase {
    Watching,        // the person's turn, no hint at work
    Thinking,        // a search runs (for the computer's move, or for a hint)
    Typing,          // the move (or the hint) is being typed
    GivingUp,        // the computer resigns: Esc, then Y at the question
    PersonResigns,   // the person pressed Esc on the computer's turn: Esc is carried in
    PersonAnswers,   // the resignation question waits for the person
  };
  // What to do at one read: type a key, let it pass with nothing typed, or stop.
  struct Act {
    enum class Kind { Type, Wait, Done } kind = Kind::Wait;
    std::string key;
  };
  struct Thought {
    std::atomic<bool> ready{false};
    std::vector<Hop> hops;
  };
  struct TablesSlot {
    std::mutex mutex;
    std::shared_ptr<const engine::EndgameTables> tables;
  };
  struct Snapshot {
    BoardState board;
    std::size_t history = 0;
  };

  StandInAnswer OwnTurnAnswer(const WaitHint& hint, std::deque<std::string>& typed);
  StandInAnswer PersonTurnAnswer(const WaitHint& hint, std::deque<std::string>& typed);
  StandInAnswer ResignationAnswer(const WaitHint& hint);
  StandInAnswer TypeMove(const WaitHint& hint, bool submit);
  // A key of the helpers at the front of what the person typed, in move entry.
  StandInAnswer PersonKey(std::deque<std::string>& typed);
  void KeysTaken();

  Act NextKey(const WaitHint& hint, bool submit);
  Act Steer(const BoardHint& board, const Hop& hop) const;
  StandInAnswer Paced(const Act& act, WaitHint::Wait wait);
  // The index of the hop of hops_ that the board waits for; nothing when the board is not
  // on the way of hops_.
  std::optional<std::size_t> CurrentHop() const;
  // hops_ replaced by a legal move on whose way the board is, when it is not on theirs.
  void FollowTheBoard();

  void StartThinking(bool hint);
  bool ThoughtReady() const;
  void TakeThought();
  void StopThinking();
  void StartTables();
  engine::SearchLimits Limits(bool hint) const;
  void Reset(Role role);

  Game& game_;
  int level_;
  engine::ComputerOpponent opponent_;
  std::vector<engine::GamePosition> history_;  // the positions before the turn's, oldest first
  std::vector<Snapshot> personTurns_;          // the starts of the person's turns

  Role role_ = Role::Aside;
  Phase phase_ = Phase::Watching;
  bool hinting_ = false;      // the thought and the typing are for a hint
  BoardState start_;          // the board at the start of the turn
  int player_ = 0;            // the player of the turn
  std::vector<Hop> hops_;     // the move being typed
  int paused_ = 0;            // empty reads since the last key typed
  int typedKeys_ = 0;         // keys typed this turn, to stop a move the game refuses
  int submitted_ = 0;         // hops submitted with Enter this turn

  std::shared_ptr<Thought> thought_;
  std::jthread worker_;
  std::shared_ptr<TablesSlot> tables_;
  bool tablesSet_ = false;
  std::jthread tablesWorker_;
};

}  // namespace keth
