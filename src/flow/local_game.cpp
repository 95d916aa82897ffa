// Two players at one keyboard: the name fields, the turns, the end of a game and the
// offer of another one. Every step returns the next, so long sessions keep a flat stack.
#include "flow/local_game.h"

#include <string>

#include "board/board_drawing.h"
#include "board/move_entry.h"
#include "flow/play_cue.h"
#include "flow/startup.h"
#include "game/game.h"
#include "machine/line_editor.h"
#include "machine/machine.h"
#include "machine/prompt_box.h"
#include "machine/texts.h"
#include "players/player_panel.h"
#include "rules/board_model.h"

namespace keth {

namespace {

constexpr int kPromptColour = 14;
constexpr int kNameRow = 23;
constexpr int kNameLabelColumn = 3;
constexpr int kNameFieldColumn = 20;
constexpr int kNameWidth = 25;

void ResetMoveSquares(MoveState& move) {
  move.FromCol = 1;
  move.FromRow = 8;
  move.ToCol = 1;
  move.ToRow = 8;
  move.CursorCol = move.FromCol;
  move.CursorRow = move.FromRow;
}

void PassTurn(Game& game) {
  ClearActivePlayer(game);
  game.flow.CurrentPlayer = game.flow.CurrentPlayer == 2 ? 1 : 2;
  MarkActivePlayer(game);
  DrawBoard(game);
}

}  // namespace

std::string EditName(Game& game, int n) {
  Machine& m = game.m;
  m.SetTextColour(15);
  m.MoveTextCursor(kNameRow, kNameLabelColumn);
  m.PrintText("Player " + std::to_string(n) + "'s Name");
  EditField(game, kNameRow, kNameFieldColumn, kNameWidth, game.flow.PlayerNames[n], 0);
  return game.edit.EditBuffer;
}

std::string PaddedName(std::string name) {
  name.resize(kNameWidth, ' ');
  return name;
}

bool IsBlankName(const std::string& name) {
  return name == std::string(kNameWidth, ' ');
}

// Edits the name of player n until it holds at least one character that is not blank.
void EnterName(Game& game, int n) {
  do {
    game.flow.PlayerNames[n] = EditName(game, n);
  } while (IsBlankName(game.flow.PlayerNames[n]));
}

// "Another game": "Y" prepares a new game, any other key clears the screen and ends.
Step AskAnotherGame(Game& game) {
  const std::string key = AskKey(game, "Another game (y/N) ", kPromptColour);
  if (key == "Y") {
    game.move.ResignMark = "";
    return {PrepareGame};
  }
  game.m.ClearScreen();
  game.m.EndProgram();
}

Step EnterPlayerNames(Game& game) {
  DrawPromptFrame(game);
  EnterName(game, 1);
  EnterName(game, 2);
  return {BeginLocalGame};
}

Step BeginLocalGame(Game& game) {
  ShowNewGame(game);
  return {LocalTurn};
}

void ShowNewGame(Game& game) {
  game.m.CopyPage(1, 0);
  DrawPortraits(game);
  DrawBoard(game);
  // Another game starts on the screen saved at "Another game (y/N) ", where the marker of
  // the player who moved last is still lit; both markers are cleared so that only the
  // player to move is marked.
  game.flow.CurrentPlayer = 2;
  ClearActivePlayer(game);
  game.flow.CurrentPlayer = 1;
  ClearActivePlayer(game);
  MarkActivePlayer(game);
}

Step LocalTurn(Game& game) {
  game.move.CursorCol = 1;
  game.move.CursorRow = 8;
  const std::string& name = game.flow.PlayerNames[game.flow.CurrentPlayer];
  AskKey(game, TrimRight(name) + " , select which piece you want to move.", kPromptColour,
         TurnQuestionHint());
  const int redrawAfterMove = 0;
  EnterMove(game, redrawAfterMove);
  return FinishTurn(game, {LocalTurn});
}

Step FinishTurn(Game& game, Step nextTurn) {
  const PieceCounts counts = CountOnBoard(game);
  if (counts.twos == 0 || counts.ones == 0) return {LocalGameOver};
  if (game.move.ResignMark == "R") return {AskAnotherGame};
  PassTurn(game);
  ResetMoveSquares(game.move);
  return nextTurn;
}

PieceCounts CountOnBoard(const Game& game) {
  PieceCounts counts;
  for (int row = 1; row <= 8; ++row) {
    const std::string& cells = game.board.PieceGrid[row];
    for (std::size_t column = 0; column < 8 && column < cells.size(); ++column) {
      if (cells[column] == '2') ++counts.twos;
      if (cells[column] == '1') ++counts.ones;
    }
  }
  return counts;
}

Step LocalGameOver(Game& game) {
  const PieceCounts counts = CountOnBoard(game);
  const std::string winner = counts.ones == 0 ? "Player one wins." : "Player two wins.";
  PlayCue(game);
  TurnBoard(game.board);
  DrawBoard(game);
  AskKey(game, "Game over, " + winner, kPromptColour, MessageHint());
  game.move.ResignMark = "R";
  return AskAnotherGame(game);
}

}  // namespace keth
