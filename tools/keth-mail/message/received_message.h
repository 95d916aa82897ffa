// One game message text read with the game's own reader: header lines, date, identifier,
// counter, status, players, sender, last move and the grids, and the squares' names.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "game/board_state.h"
#include "rules/board_model.h"

namespace keth::mail {

struct MessageFacts {
  std::string header1, header2;        // lines 1 and 2
  std::string gameDate, gameId;        // lines 3 and 4
  std::string moveCounter;             // line 5
  std::optional<std::string> status;   // the line before the note section; none without it
  std::array<std::string, 3> players;  // indices 1 and 2, trailing blanks removed
  std::string senderName;  // the sender of the first note block, trailing blanks removed
  std::string lastMove;    // what follows "LASTMOVE=" (the game's record of the last hop)
  bool hasBoard = false;   // a "GAME=" section was found
  bool hasKings = false;   // a "KINGS=" section was found
  // The grids as the message holds them, from the side it was written from: only "1"
  // and "2" are kept, every other square is a blank, as the game restores them. A
  // missing section leaves the starting position's grid.
  BoardState grids;
};

// Reads a message text as the game restores one (the text is cut at every ":" after its
// trailing blanks are removed). Never fails: what is missing stays empty.
MessageFacts ReadMessageFacts(const std::string& text);

// The seat (1 or 2) of the player named `name` (trailing blanks ignored); when both seats
// carry the name the later one, as the game finds the local user; 0 for neither.
int SeatOf(const MessageFacts& facts, const std::string& name);

// The seat of the player who wrote the message. The first note block names the sender;
// when that name is neither or both of the players, the counter decides: a move ("P")
// numbered n comes from player one when n is odd, and an end of the game ("R"), which
// repeats the number of the message it answers, from player one when n is even.
int SenderSeat(const MessageFacts& facts);

// The side the grids of the message are written from: the sender's after the end of the
// game ("R"), otherwise the addressee's (the side to move).
int WrittenFromSeat(const MessageFacts& facts);

// Grids held from the side of `from` turned to the side of `to` (both 1 or 2).
BoardState FromSideOf(const BoardState& grids, int from, int to);

// The grids reduced to what a message carries: "1" and "2" in both grids, blanks elsewhere.
BoardState Carried(const BoardState& board);
bool SameCarriedPosition(const BoardState& a, const BoardState& b);

// Whether `player` (1 or 2) has a piece on the grids.
bool HasPieces(const BoardState& board, int player);

// The name the game shows for grid square (row, column) of `player`'s side, such as "C3";
// the names are fixed to the board as player one sees it.
std::string SquareName(int row, int column, int player);

// A player's name for texts: the name, or "player one" / "player two" when it is empty.
std::string PlayerLabel(const MessageFacts& facts, int seat);

}  // namespace keth::mail
