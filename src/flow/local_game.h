// Two players at one keyboard: names, turns, the end of a game and another game.
#pragma once

#include <string>

#include "flow/step.h"

namespace keth {

struct Game;

Step EnterPlayerNames(Game& game);
Step BeginLocalGame(Game& game);
Step LocalTurn(Game& game);
Step LocalGameOver(Game& game);
// "Another game (y/N) ".
Step AskAnotherGame(Game& game);

// The name field of player n under its label, edited once; the text as edited.
std::string EditName(Game& game, int n);
// A name as the name field holds it: padded with blanks to the field's width.
std::string PaddedName(std::string name);
// True for a name field left all blank.
bool IsBlankName(const std::string& name);
// EditName until the name holds a character that is not blank.
void EnterName(Game& game, int n);

// The board and both players of a new game, player one to move.
void ShowNewGame(Game& game);
// After a move: the end of the game, or the other player's turn, `nextTurn`.
Step FinishTurn(Game& game, Step nextTurn);

struct PieceCounts {
  int twos = 0;  // player one's pieces
  int ones = 0;  // player two's pieces
};
PieceCounts CountOnBoard(const Game& game);

}  // namespace keth
