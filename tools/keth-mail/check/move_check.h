// The check of a received game message against the one this station sent last: the same
// game and players, the next move counter, and a position that one legal move gives; and
// any message's position seen from player one's side, with the side to move.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "game/board_state.h"

namespace keth::mail {

// A message's position, turned to player one's side (player one's pieces "2" start at
// rows 6 to 8 and move toward row 1), with only what a message carries on its grids.
struct MessagePosition {
  std::string status;                  // "P", "R", "M" or whatever stands there; "" for none
  std::array<std::string, 3> players;  // indices 1 and 2, trailing blanks removed
  int sender = 0;                      // seat (1 or 2) of the player who wrote the message
  int toMove = 0;                      // for status "P" the seat to move next; else 0
  BoardState board;
};
MessagePosition ReadMessagePosition(const std::string& messageText);

// "no legal move: NAME can only resign" when the message (status "P") gives the move to a
// side that has pieces but no legal move; "" otherwise. The game then waits for a move
// that cannot be made, and the player can only resign (Esc).
std::string NoLegalMoveNotice(const std::string& messageText);

// What the received message did.
enum class MoveKind {
  Move,         // status "P": one whole move
  Resignation,  // status "R": the position as sent, or after part of a capture sequence
  LastPiece,    // status "R": a whole move that took the receiver's last piece
};

struct MadeMove {
  MoveKind kind = MoveKind::Move;
  int player = 0;                     // seat of the player who moved or resigned
  std::vector<std::string> squares;   // the squares the piece stood on, first to last ("C3")
  std::vector<std::string> captured;  // the squares of the pieces it took, in order
  std::string text;                   // "C3-D4", "C3xE5xG7"; "" for a resignation without a hop
  // Every hop as a message records its last one: four digits each (from row, from column,
  // to row, to column on the mover's grid).
  std::string hopDigits;
  // A king's capture ended on the far row although the king could have taken on from
  // there: this game ends every move that lands on the far row.
  bool kingStoppedOnFarRow = false;
};

struct MoveCheckResult {
  bool ok = false;
  std::vector<std::string> problems;  // what is wrong, the most important first
  std::optional<MadeMove> move;       // when ok
  // When ok and the game goes on: the side now to move has pieces but no legal move.
  bool noLegalMove = false;
  std::string noLegalMoveNotice;  // then "no legal move: NAME can only resign"
};

// Checks `receivedText`, the opponent's answer, against `lastSentText`, the message this
// station sent last in the game (std::nullopt when the game was started by the other
// station and this is its first message). `localUserName` is this station's user, one of
// the players. Square names are the game's (A1..H8 as player one sees the board).
MoveCheckResult CheckReceivedMove(const std::optional<std::string>& lastSentText,
                                  const std::string& receivedText,
                                  const std::string& localUserName);

}  // namespace keth::mail
