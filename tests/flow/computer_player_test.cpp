// The computer at the keyboard, in process: it types the move it chose into the game's own
// move entry (whole capture sequences included), keys typed meanwhile do not disturb it,
// Esc on its turn offers the person resignation, and on the person's turn the hint key
// shows a move and the take-back key goes back a turn of each side.
#include "flow/computer_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "board/move_entry.h"
#include "engine/game_bridge.h"
#include "flow/computer_game.h"
#include "flow/step.h"
#include "game/game.h"
#include "machine/machine.h"
#include "machine/platform_error.h"
#include "rules/board_model.h"
#include "rules/move_generator.h"
#include "support/screen_text.h"
#include "support/test_host.h"

namespace keth {
namespace {

using test::kNoKings;
using test::MakePosition;

const std::string kEnter = "\r";
const std::string kEsc = "\x1b";
const std::string kResign = "Do you want to resign (Y)?  <Enter> to continue.";
const std::string kAnother = "You are able to take another of the opponents pieces.";
const std::string kConfirmAlice =
    "Alice , select which piece you want to move, or press <Enter> to submit move.";

// The person at the keyboard: the keys of `keys` go in only while the program waits for
// the person (one each idle step, as the scripted host types), those of `whileBusy` one
// each step while the computer is at work. A computer that never stops working is a fault.
class PersonHost : public test::PromptWatcher {
 public:
  struct Stuck {};
  void Idle(Machine& machine) override {
    if (!machine.StandInBusy()) {
      PromptWatcher::Idle(machine);
      return;
    }
    ++busySteps;
    if (busySteps > kMostBusySteps) throw Stuck{};
    if (!whileBusy.empty()) {
      machine.PushKey(whileBusy.front());
      whileBusy.pop_front();
    }
    Pause(machine);
  }
  std::deque<std::string> whileBusy;
  long busySteps = 0;

 private:
  static constexpr long kMostBusySteps = 100000;
};

// Player one's man on (6, 1) can take (5, 2) and then (3, 4): the only legal move.
BoardState DoubleJump() {
  return MakePosition({"........", "........", "...1....", "........", ".1......", "2.......",
                       "........", "......2."},
                      kNoKings);
}

struct Rig {
  explicit Rig(BoardState board = {}, int player = 1) : machine(host, drive, ""), game(machine) {
    machine.SetGraphicsMode();
    if (board.PieceGrid[1].empty()) InitBoard(board);
    game.board = board;
    game.flow.CurrentPlayer = player;
    game.flow.PlayerNames[1] = "Alice                    ";
    game.flow.PlayerNames[2] = "Bob                      ";
  }
  ~Rig() {
    std::error_code ec;
    std::filesystem::remove_all(drive, ec);
  }
  std::vector<std::string> Prompts() const { return host.Texts(); }

  PersonHost host;
  std::filesystem::path drive = test::MakeTempFolder();
  Machine machine;
  Game game;
};

// The grids once `hops` are made from `board` and the board is turned for the next player.
BoardState AfterMove(const BoardState& board, const std::vector<Hop>& hops) {
  BoardState after = PositionAfterHops(board, hops, hops.size());
  TurnBoard(after);
  return after;
}

bool SameGrids(const BoardState& a, const BoardState& b) {
  return a.PieceGrid == b.PieceGrid && a.KingGrid == b.KingGrid;
}

// What the computer would choose in the position, asked directly and without the game.
std::vector<Hop> EnginesChoice(const BoardState& board, int player, int level) {
  engine::ComputerOpponent opponent(level);
  engine::SearchLimits limits;
  limits.nodes = 40000;
  return opponent.ChooseMove(board, player, {}, limits);
}

struct LevelCase {
  const char* name;
  int level;
  int player;
};

class ComputerTypes : public ::testing::TestWithParam<LevelCase> {};

// Whatever it chose, the cursor keys and Space, the question after TO and Enter it typed
// make exactly that move through the game's own move entry.
TEST_P(ComputerTypes, TheMoveItChose) {
  BoardState start;
  InitBoard(start);
  if (GetParam().player == 2) TurnBoard(start);  // player two sees the board from their side
  Rig t(start, GetParam().player);
  ComputerPlayer computer(t.game, GetParam().level);
  const std::vector<Hop> chosen = EnginesChoice(start, GetParam().player, GetParam().level);
  ASSERT_FALSE(chosen.empty());
  computer.BeginOwnTurn();
  EnterMove(t.game, 0);
  EXPECT_TRUE(SameGrids(t.game.board, AfterMove(start, chosen)));
  const std::string name = GetParam().player == 1 ? "Alice" : "Bob";
  EXPECT_EQ(t.Prompts(), std::vector<std::string>({name +
                                                   " , select which piece you want to move, or "
                                                   "press <Enter> to submit move."}));
  EXPECT_GT(t.host.busySteps, 100) << "the keys are typed slowly enough to follow";
}

INSTANTIATE_TEST_SUITE_P(Levels, ComputerTypes,
                         ::testing::Values(LevelCase{"LowestAsPlayerOne", 1, 1},
                                           LevelCase{"HighestAsPlayerOne", 6, 1},
                                           LevelCase{"MiddleAsPlayerTwo", 3, 2},
                                           LevelCase{"HighestAsPlayerTwo", 6, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ComputerAtTheKeyboard, TypesAWholeCaptureSequence) {
  Rig t(DoubleJump());
  ComputerPlayer computer(t.game, 6);
  const std::vector<LegalMove> legal = LegalMoves(DoubleJump(), 1);
  ASSERT_EQ(legal.size(), 1u);
  ASSERT_EQ(legal[0].hops.size(), 2u);
  computer.BeginOwnTurn();
  EnterMove(t.game, 0);
  EXPECT_TRUE(SameGrids(t.game.board, AfterMove(DoubleJump(), legal[0].hops)));
  EXPECT_EQ(t.Prompts(), std::vector<std::string>({kConfirmAlice, kAnother, kConfirmAlice}));
}

TEST(ComputerAtTheKeyboard, KeysThePersonTypesMeanwhileChangeNothing) {
  BoardState start;
  InitBoard(start);
  Rig quiet(start);
  ComputerPlayer first(quiet.game, 4);
  first.BeginOwnTurn();
  EnterMove(quiet.game, 0);

  Rig busy(start);
  busy.host.whileBusy = {"x", " ", kEnter, "C", "3", "D", "4", std::string("\0H", 2), "?", "U"};
  ComputerPlayer second(busy.game, 4);
  second.BeginOwnTurn();
  EnterMove(busy.game, 0);
  EXPECT_TRUE(busy.host.whileBusy.empty());
  EXPECT_TRUE(SameGrids(busy.game.board, quiet.game.board));
  EXPECT_EQ(busy.Prompts(), quiet.Prompts());
}

TEST(ComputerAtTheKeyboard, EscOnItsTurnOffersThePersonResignation) {
  BoardState start;
  InitBoard(start);
  Rig t(start);
  t.host.whileBusy = {kEsc};
  t.host.Type("Y");
  ComputerPlayer computer(t.game, 6);
  computer.BeginOwnTurn();
  EnterMove(t.game, 0);
  EXPECT_EQ(t.game.move.ResignMark, "R");
  EXPECT_TRUE(SameGrids(t.game.board, start)) << "the computer made no move";
  const std::vector<std::string> prompts = t.Prompts();
  ASSERT_FALSE(prompts.empty());
  EXPECT_EQ(prompts.back(), kResign);
}

TEST(ComputerAtTheKeyboard, DecliningResignationLetsItGoOn) {
  BoardState start;
  InitBoard(start);
  Rig t(start);
  t.host.whileBusy = {kEsc};
  t.host.Key(kEnter);
  ComputerPlayer computer(t.game, 2);
  computer.BeginOwnTurn();
  EnterMove(t.game, 0);
  EXPECT_EQ(t.game.move.ResignMark, "");
  EXPECT_TRUE(SameGrids(t.game.board, AfterMove(start, EnginesChoice(start, 1, 2))));
  const std::vector<std::string> prompts = t.Prompts();
  EXPECT_NE(std::find(prompts.begin(), prompts.end(), kResign), prompts.end());
}

TEST(PersonsHelpers, HintShowsAMoveThatEnterPlays) {
  BoardState start;
  InitBoard(start);
  Rig t(start);
  t.host.Type("?");
  t.host.Key(kEnter);
  ComputerPlayer computer(t.game, 1);
  computer.BeginPersonTurn();
  EnterMove(t.game, 0);
  // The hint is the engine's best, whatever the computer's own level.
  engine::ComputerOpponent best(6);
  engine::SearchLimits limits;
  limits.nodes = 40000;
  const std::vector<Hop> hint = best.Hint(start, 1, {}, limits);
  EXPECT_TRUE(SameGrids(t.game.board, AfterMove(start, hint)));
  EXPECT_EQ(t.Prompts(), std::vector<std::string>({kConfirmAlice}));
}

TEST(PersonsHelpers, HintGoesOnWithACaptureSequence) {
  Rig t(DoubleJump());
  t.host.Type("?");
  t.host.Key(kEnter);
  t.host.Type(" ?");
  t.host.Key(kEnter);
  ComputerPlayer computer(t.game, 3);
  computer.BeginPersonTurn();
  EnterMove(t.game, 0);
  EXPECT_TRUE(SameGrids(t.game.board, AfterMove(DoubleJump(), LegalMoves(DoubleJump(), 1)[0].hops)));
  EXPECT_EQ(t.Prompts(), std::vector<std::string>({kConfirmAlice, kAnother, kConfirmAlice}));
}

TEST(PersonsHelpers, TakeBackWithNothingToTakeBackBeeps) {
  BoardState start;
  InitBoard(start);
  Rig t(start);
  t.host.Type("u");
  t.host.Key(kEsc);
  t.host.Type("Y");
  ComputerPlayer computer(t.game, 3);
  computer.BeginPersonTurn();
  EnterMove(t.game, 0);  // no take-back: move entry goes on until the person resigns
  EXPECT_EQ(t.game.move.ResignMark, "R");
  EXPECT_TRUE(std::any_of(t.host.played.begin(), t.host.played.end(),
                          [](const Sound& s) { return s.kind == Sound::Kind::Beep; }));
  EXPECT_FALSE(computer.TakeBack());
}

TEST(PersonsHelpers, TakeBackReturnsToThePersonsTurnBefore) {
  BoardState start;
  InitBoard(start);
  Rig t(start);
  ComputerPlayer computer(t.game, 3);
  // The person moves, then the computer; at the person's next turn U takes both back.
  t.host.Type("C3D4");
  computer.BeginPersonTurn();
  EnterMove(t.game, 0);
  computer.EndTurn();
  t.game.flow.CurrentPlayer = 2;
  computer.BeginOwnTurn();
  EnterMove(t.game, 0);
  computer.EndTurn();
  t.game.flow.CurrentPlayer = 1;
  const BoardState later = t.game.board;
  ASSERT_FALSE(SameGrids(later, start));
  t.host.Type("U");
  computer.BeginPersonTurn();
  EXPECT_THROW(EnterMove(t.game, 0), TakeBackWanted);
  computer.LeaveTurn();
  ASSERT_TRUE(computer.TakeBack());
  EXPECT_TRUE(SameGrids(t.game.board, start));
  // Back at the first turn there is nothing further to take back.
  computer.BeginPersonTurn();
  computer.LeaveTurn();
  EXPECT_FALSE(computer.TakeBack());
}

// Player one's only man on (3, 2) stands behind two of player two's, with the square
// beyond the one it could jump occupied: it has no legal move.
BoardState Blocked() {
  return MakePosition({"...1....", "1.1.....", ".2......", "........", "........", "........",
                       "........", "........"},
                      kNoKings);
}

TEST(ComputerGameTurns, ASideThatCannotMoveLoses) {
  ASSERT_TRUE(LegalMoves(Blocked(), 1).empty());
  Rig t(Blocked());
  t.game.flow.ComputerLevel = 3;
  t.game.flow.ComputerSeat = 2;
  t.host.Type(" N");
  EXPECT_THROW(RunSteps(t.game, {ComputerGameTurn}), ProgramEnd);
  EXPECT_EQ(t.Prompts(),
            std::vector<std::string>({"Game over, Alice can not move.", "Another game (y/N)"}));
}

}  // namespace
}  // namespace keth
