// The computer at the keyboard: its thinking (on a thread beside the window, at once and
// within fixed limits under a virtual clock) and its typing, which steers the cursor
// box from square to square and answers the move entry's questions as a person would.
#include "flow/computer_player.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/table_store.h"
#include "game/game.h"
#include "machine/key_codes.h"
#include "machine/machine.h"
#include "machine/texts.h"

namespace keth {

namespace {

// The pause before each kind of key, in empty reads of about 3 ms each: the question
// that starts the turn stays a moment, each step of the cursor shows, and the question
// after TO and the one between the hops of a capture stay long enough to be read.
constexpr int kPauseBeforeGoingOn = 150;
constexpr int kPauseBeforeArrow = 35;
constexpr int kPauseBeforeSpace = 70;
constexpr int kPauseBeforeSubmit = 130;
constexpr int kPauseAtMessage = 230;
constexpr int kPauseBeforeAnswer = 100;

// More keys than any move takes: the game refuses what is typed, and the computer stops.
constexpr int kMostKeysOfAMove = 400;

// Under a virtual clock every search stops at this many positions, so that each run of
// the same keys plays the same moves.
constexpr std::uint64_t kFixedNodes = 40000;
// In real time: seconds for a move at each level, and for a hint.
constexpr std::array<double, 7> kMoveSeconds = {0, 0.5, 0.5, 0.5, 0.75, 1.0, 1.0};
constexpr double kHintSeconds = 1.0;

constexpr std::array<const char*, 7> kLevelWords = {"",     "ONE",  "TWO", "THREE",
                                                    "FOUR", "FIVE", "SIX"};

// Thrown out of a table build that is no longer wanted (the program ends).
struct TablesAbandoned {};

bool SameGrids(const BoardState& a, const BoardState& b) {
  return a.PieceGrid == b.PieceGrid && a.KingGrid == b.KingGrid;
}

std::string Arrow(char scanCode) {
  return std::string(1, '\0') + scanCode;
}

StandInAnswer BusyAnswer() {
  return {StandInAnswer::Kind::Busy, ""};
}
StandInAnswer KeyboardAnswer() {
  return {StandInAnswer::Kind::Keyboard, ""};
}

// A question in the prompt box (the flush of earlier keys before it reads with no note).
bool IsQuestion(const WaitHint& hint) {
  return !(hint.box == HintBox{});
}

int PauseBefore(const std::string& key, WaitHint::Wait wait) {
  switch (wait) {
    case WaitHint::Wait::TurnQuestion:
      return kPauseBeforeGoingOn;
    case WaitHint::Wait::Message:
      return kPauseAtMessage;
    case WaitHint::Wait::MoveConfirm:
      return kPauseBeforeSubmit;
    case WaitHint::Wait::MoveEntry:
      return key.size() == 2 ? kPauseBeforeArrow : kPauseBeforeSpace;
    default:
      return kPauseBeforeAnswer;
  }
}

}  // namespace

ComputerPlayer::ComputerPlayer(Game& game, int level)
    : game_(game),
      level_(std::clamp(level, kLowestComputerLevel, kHighestComputerLevel)),
      opponent_(level_) {
  game_.m.SetKeyStandIn(this);
  if (game_.m.host().KeepsRealTime()) StartTables();
}

ComputerPlayer::~ComputerPlayer() {
  game_.m.SetKeyStandIn(nullptr);
  StopThinking();
}

std::string ComputerPlayer::Name() const {
  return std::string("COMPUTER LEVEL ") + kLevelWords[level_];
}

void ComputerPlayer::NewGame() {
  LeaveTurn();
  history_.clear();
  personTurns_.clear();
}

void ComputerPlayer::Reset(Role role) {
  StopThinking();
  role_ = role;
  phase_ = role == Role::Computer ? Phase::Thinking : Phase::Watching;
  hinting_ = false;
  start_ = game_.board;
  player_ = game_.flow.CurrentPlayer;
  hops_.clear();
  paused_ = typedKeys_ = submitted_ = 0;
}

void ComputerPlayer::BeginOwnTurn() {
  Reset(Role::Computer);
}

void ComputerPlayer::BeginPersonTurn() {
  Reset(Role::Person);
  personTurns_.push_back({game_.board, history_.size()});
}

void ComputerPlayer::EndTurn() {
  if (role_ != Role::Aside) history_.push_back({start_, player_});
  LeaveTurn();
}

void ComputerPlayer::LeaveTurn() {
  StopThinking();
  role_ = Role::Aside;
  phase_ = Phase::Watching;
  hinting_ = false;
}

bool ComputerPlayer::TakeBack() {
  if (personTurns_.size() < 2) return false;
  personTurns_.pop_back();
  const Snapshot earlier = personTurns_.back();
  personTurns_.pop_back();  // the turn starts again and is noted again
  game_.board = earlier.board;
  history_.resize(earlier.history);
  return true;
}

StandInAnswer ComputerPlayer::Answer(const WaitHint& hint, std::deque<std::string>& typed) {
  switch (role_) {
    case Role::Computer:
      return OwnTurnAnswer(hint, typed);
    case Role::Person:
      return PersonTurnAnswer(hint, typed);
    default:
      return KeyboardAnswer();
  }
}

// The computer's turn. The person's keys are dropped, except Esc, which offers the person
// resignation as on their own turn: the computer carries it into move entry and the
// question waits for the person.
StandInAnswer ComputerPlayer::OwnTurnAnswer(const WaitHint& hint, std::deque<std::string>& typed) {
  if (phase_ == Phase::PersonAnswers) {
    // The question is answered once the program waits for anything else (Enter, as the
    // question says, first brings the move entry's message about FROM and TO).
    if (hint.wait == WaitHint::Wait::Other) return KeyboardAnswer();
    phase_ = hops_.empty() ? Phase::Thinking : Phase::Typing;  // the person went on
    typedKeys_ = 0;
  }
  bool escape = false;
  for (const std::string& key : typed) escape = escape || key == kEscKey;
  if (!typed.empty()) {
    typed.clear();
    KeysTaken();
  }
  if (escape && phase_ != Phase::GivingUp) {
    if (phase_ == Phase::Thinking) StopThinking();
    phase_ = Phase::PersonResigns;
    paused_ = 0;
  }
  if (phase_ == Phase::PersonResigns || phase_ == Phase::GivingUp) return ResignationAnswer(hint);
  if (phase_ == Phase::Thinking) {
    if (!thought_) StartThinking(false);
    if (!ThoughtReady()) return BusyAnswer();
    TakeThought();  // no move found: typing it is done at once, and the computer resigns
  }
  return TypeMove(hint, true);
}

// Esc into move entry; then the question waits for the person (PersonResigns), or the
// computer answers it with Y (GivingUp). On the way there the questions are answered as
// a person would go on from them.
StandInAnswer ComputerPlayer::ResignationAnswer(const WaitHint& hint) {
  Act act;
  switch (hint.wait) {
    case WaitHint::Wait::TurnQuestion:
      act = {Act::Kind::Type, " "};
      break;
    case WaitHint::Wait::Message:
      act = {Act::Kind::Type, std::string(1, hint.goKey)};
      break;
    case WaitHint::Wait::MoveConfirm:
      act = {Act::Kind::Type, "N"};
      break;
    case WaitHint::Wait::MoveEntry:
      act = {Act::Kind::Type, std::string(kEscKey)};
      break;
    default:
      if (phase_ == Phase::GivingUp && IsQuestion(hint)) act = {Act::Kind::Type, "Y"};
      break;
  }
  const StandInAnswer answer = Paced(act, hint.wait);
  if (answer.kind == StandInAnswer::Kind::Key && answer.key == kEscKey &&
      phase_ == Phase::PersonResigns) {
    phase_ = Phase::PersonAnswers;
  }
  return answer;
}

StandInAnswer ComputerPlayer::TypeMove(const WaitHint& hint, bool submit) {
  const Act act = NextKey(hint, submit);
  if (act.kind == Act::Kind::Done) {
    if (hinting_) {
      phase_ = Phase::Watching;
      hinting_ = false;
      return KeyboardAnswer();
    }
    phase_ = Phase::GivingUp;
    paused_ = 0;
    return ResignationAnswer(hint);
  }
  return Paced(act, hint.wait);
}

// The person's turn: the helper keys in move entry, and a hint at work. A key the person
// types while a hint is thought about or typed takes over from it.
StandInAnswer ComputerPlayer::PersonTurnAnswer(const WaitHint& hint,
                                               std::deque<std::string>& typed) {
  if (phase_ == Phase::Watching) {
    if (hint.wait != WaitHint::Wait::MoveEntry) return KeyboardAnswer();
    return PersonKey(typed);
  }
  if (!typed.empty()) {
    LeaveTurn();
    role_ = Role::Person;
    return KeyboardAnswer();
  }
  if (phase_ == Phase::Thinking) {
    if (!ThoughtReady()) return BusyAnswer();
    TakeThought();
  }
  return TypeMove(hint, false);
}

StandInAnswer ComputerPlayer::PersonKey(std::deque<std::string>& typed) {
  if (typed.empty()) return KeyboardAnswer();
  const std::string key = CapitalKey(typed.front());
  if (key == std::string(1, kHintKey)) {
    typed.pop_front();
    KeysTaken();
    hinting_ = true;
    phase_ = Phase::Thinking;
    paused_ = typedKeys_ = submitted_ = 0;
    StartThinking(true);
    return BusyAnswer();
  }
  if (key == std::string(1, kTakeBackKey)) {
    typed.pop_front();
    KeysTaken();
    if (personTurns_.size() >= 2) throw TakeBackWanted{};
    game_.m.Beep();  // nothing to take back yet
    return BusyAnswer();
  }
  return KeyboardAnswer();
}

// Keys of the person's that the computer took count as taken for the host, as keys the
// program reads do: a key script's next key then waits for the next read.
void ComputerPlayer::KeysTaken() {
  game_.m.host().KeyTaken(game_.m);
}

ComputerPlayer::Act ComputerPlayer::NextKey(const WaitHint& hint, bool submit) {
  if (typedKeys_ >= kMostKeysOfAMove) return {Act::Kind::Done, ""};
  switch (hint.wait) {
    case WaitHint::Wait::TurnQuestion:
      return {Act::Kind::Type, " "};
    case WaitHint::Wait::Message:
      // Between the hops of a capture; after a refused hop the move is given up.
      if (submitted_ > static_cast<int>(hops_.size())) return {Act::Kind::Done, ""};
      return {Act::Kind::Type, std::string(1, hint.goKey)};
    case WaitHint::Wait::MoveConfirm: {
      const std::optional<std::size_t> at = CurrentHop();
      if (!at) return {Act::Kind::Done, ""};
      const Hop& hop = hops_[*at];
      const BoardHint& b = hint.board;
      if (b.fromRow == hop.fromRow && b.fromCol == hop.fromCol && b.toRow == hop.toRow &&
          b.toCol == hop.toCol) {
        if (!submit) return {Act::Kind::Done, ""};
        return {Act::Kind::Type, std::string(kEnterKey)};
      }
      return {Act::Kind::Type, "N"};  // back to choosing FROM
    }
    case WaitHint::Wait::MoveEntry: {
      const std::optional<std::size_t> at = CurrentHop();
      if (!at) return {Act::Kind::Done, ""};
      return Steer(hint.board, hops_[*at]);
    }
    default:
      // The flush before a question reads with no note: nothing is typed into it. Any
      // other question is not one a move asks.
      if (IsQuestion(hint)) return {Act::Kind::Done, ""};
      return {Act::Kind::Wait, ""};
  }
}

// FROM first: the cursor goes there and Space fixes it; then TO the same way. A FROM
// that is not the hop's is undone by fixing TO and declining the question after it.
ComputerPlayer::Act ComputerPlayer::Steer(const BoardHint& b, const Hop& hop) const {
  const KeyTable& keys = game_.flow.keys;
  const bool choosingTo = b.phase == 2;
  if (choosingTo && (b.fromRow != hop.fromRow || b.fromCol != hop.fromCol)) {
    return {Act::Kind::Type, " "};
  }
  const int row = choosingTo ? hop.toRow : hop.fromRow;
  const int col = choosingTo ? hop.toCol : hop.fromCol;
  if (b.cursorRow < row) return {Act::Kind::Type, Arrow(keys.KeyDown)};
  if (b.cursorRow > row) return {Act::Kind::Type, Arrow(keys.KeyUp)};
  if (b.cursorCol < col) return {Act::Kind::Type, Arrow(keys.KeyRight)};
  if (b.cursorCol > col) return {Act::Kind::Type, Arrow(keys.KeyLeft)};
  return {Act::Kind::Type, " "};
}

StandInAnswer ComputerPlayer::Paced(const Act& act, WaitHint::Wait wait) {
  if (act.kind != Act::Kind::Type) return BusyAnswer();
  if (paused_ < PauseBefore(act.key, wait)) {
    ++paused_;
    return BusyAnswer();
  }
  paused_ = 0;
  ++typedKeys_;
  if (act.key == kEnterKey) ++submitted_;
  return {StandInAnswer::Kind::Key, act.key};
}

std::optional<std::size_t> ComputerPlayer::CurrentHop() const {
  for (std::size_t k = 0; k < hops_.size(); ++k) {
    if (SameGrids(PositionAfterHops(start_, hops_, k), game_.board)) return k;
  }
  return std::nullopt;
}

void ComputerPlayer::FollowTheBoard() {
  if (hops_.empty() || CurrentHop()) return;
  for (LegalMove& move : LegalMoves(start_, player_)) {
    hops_ = std::move(move.hops);
    if (CurrentHop()) return;
  }
  hops_.clear();
}

engine::SearchLimits ComputerPlayer::Limits(bool hint) const {
  engine::SearchLimits limits;
  if (!game_.m.host().KeepsRealTime()) {
    limits.nodes = kFixedNodes;
  } else {
    limits.moveTime = hint ? kHintSeconds : kMoveSeconds[level_];
  }
  return limits;
}

void ComputerPlayer::StartThinking(bool hint) {
  StopThinking();
  if (tables_ && !tablesSet_) {
    const std::lock_guard lock(tables_->mutex);
    if (tables_->tables) {
      opponent_.SetTables(tables_->tables);
      tablesSet_ = true;
    }
  }
  auto thought = std::make_shared<Thought>();
  thought_ = thought;
  auto think = [this, thought, hint, board = start_, player = player_, history = history_,
                limits = Limits(hint)](std::stop_token stop) {
    thought->hops = hint ? opponent_.Hint(board, player, history, limits, stop)
                         : opponent_.ChooseMove(board, player, history, limits, stop);
    thought->ready.store(true, std::memory_order_release);
  };
  if (game_.m.host().KeepsRealTime()) {
    worker_ = std::jthread(think);
  } else {
    think(std::stop_token{});
  }
}

// The search's move becomes the one to type, on the way the board is on.
void ComputerPlayer::TakeThought() {
  hops_ = thought_->hops;
  StopThinking();
  FollowTheBoard();
  phase_ = Phase::Typing;
}

bool ComputerPlayer::ThoughtReady() const {
  return thought_ && thought_->ready.load(std::memory_order_acquire);
}

void ComputerPlayer::StopThinking() {
  if (worker_.joinable()) {
    worker_.request_stop();
    worker_.join();
  }
  thought_.reset();
}

// The endgame tables, read from the user's data folder or built there the first time,
// beside the game; the searches use them once they are in.
void ComputerPlayer::StartTables() {
  tables_ = std::make_shared<TablesSlot>();
  tablesWorker_ = std::jthread([slot = tables_](std::stop_token stop) {
    try {
      const auto load = engine::LoadOrBuildTables(
          engine::DefaultTableFolder(), bitboard::Rules::Keth, engine::kDefaultTablePieces,
          [&stop](const std::string&) {
            if (stop.stop_requested()) throw TablesAbandoned{};
          });
      const std::lock_guard lock(slot->mutex);
      slot->tables = load.tables;
    } catch (const TablesAbandoned&) {
    } catch (const std::exception&) {
      // No tables: the search plays on without them.
    }
  });
}

}  // namespace keth
