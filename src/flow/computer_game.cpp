// A game against the computer. Its screens and keys are those of the game at one
// keyboard; the computer types its moves into the same move entry, and the person's
// move entry also takes the hint and take-back keys.
#include "flow/computer_game.h"

#include <memory>
#include <string>

#include "board/board_drawing.h"
#include "board/move_entry.h"
#include "flow/computer_player.h"
#include "flow/local_game.h"
#include "flow/play_cue.h"
#include "game/game.h"
#include "machine/machine.h"
#include "machine/prompt_box.h"
#include "machine/texts.h"
#include "rules/move_generator.h"

namespace keth {

namespace {

constexpr int kPromptColour = 14;
constexpr const char* kFirstMoveNote = "An empty name lets the computer move first.";

ComputerPlayer& TheComputer(Game& game) {
  if (!game.flow.computer) {
    game.flow.computer = std::make_shared<ComputerPlayer>(game, game.flow.ComputerLevel);
  }
  return *game.flow.computer;
}

// The computer stands aside however the turn ends: a move, a take-back, the program's end.
struct TurnOfTheComputer {
  ComputerPlayer& computer;
  ~TurnOfTheComputer() { computer.LeaveTurn(); }
};

Step BeginComputerGame(Game& game) {
  ShowNewGame(game);
  return {ComputerGameTurn};
}

// The game's end when the player to move has no legal move left.
Step SideCannotMove(Game& game) {
  const std::string name = TrimRight(game.flow.PlayerNames[game.flow.CurrentPlayer]);
  const std::string text = "Game over, " + name + " can not move.";
  PlayCue(game);
  AskKey(game, text, kPromptColour, MessageHint());
  // (Assigned as one character: GCC 12 warns falsely of an overlapping copy for "R".)
  game.move.ResignMark.assign(1, 'R');
  return AskAnotherGame(game);
}

void TakeBackInMoveEntry(Game& game, ComputerPlayer& computer) {
  if (computer.TakeBack()) {
    game.move = MoveState{};
    DrawBoard(game);
  }
}

}  // namespace

Step EnterNamesAgainstComputer(Game& game) {
  ComputerPlayer& computer = TheComputer(game);
  computer.NewGame();
  game.flow.ComputerSeat = 0;
  DrawPromptFrame(game);
  game.m.SetTextColour(7);
  game.m.MoveTextCursor(22, 3);
  game.m.PrintText(kFirstMoveNote);
  const std::string first = EditName(game, 1);
  if (IsBlankName(first)) {
    game.flow.ComputerSeat = 1;
    game.flow.PlayerNames[1] = PaddedName(computer.Name());
    EnterName(game, 2);
  } else {
    game.flow.ComputerSeat = 2;
    game.flow.PlayerNames[1] = first;
    game.flow.PlayerNames[2] = PaddedName(computer.Name());
  }
  return {BeginComputerGame};
}

Step ComputerGameTurn(Game& game) {
  ComputerPlayer& computer = TheComputer(game);
  if (LegalMoves(game.board, game.flow.CurrentPlayer).empty()) return {SideCannotMove};
  game.move.CursorCol = 1;
  game.move.CursorRow = 8;
  const bool computers = game.flow.CurrentPlayer == game.flow.ComputerSeat;
  TurnOfTheComputer turn{computer};
  if (computers) {
    computer.BeginOwnTurn();
  } else {
    computer.BeginPersonTurn();
  }
  const std::string& name = game.flow.PlayerNames[game.flow.CurrentPlayer];
  AskKey(game, TrimRight(name) + " , select which piece you want to move.", kPromptColour,
         TurnQuestionHint());
  try {
    const int redrawAfterMove = 0;
    EnterMove(game, redrawAfterMove);
  } catch (const TakeBackWanted&) {
    TakeBackInMoveEntry(game, computer);
    return {ComputerGameTurn};
  }
  computer.EndTurn();
  return FinishTurn(game, {ComputerGameTurn});
}

}  // namespace keth
