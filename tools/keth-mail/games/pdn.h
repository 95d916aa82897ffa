// A game by mail written as Portable Draughts Notation (PDN 3.0, English draughts), its
// moves worked out from successive messages; and a small strict reader of such a file.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rules/board_model.h"

namespace keth::mail {

// One message of a game as the companion keeps it.
struct PdnMessage {
  std::string text;   // the game message text
  bool sent = false;  // sent from this station; false: received here
  std::string time;   // when it was sent or received, "YYYY-MM-DD HH:MM:SS"; "" unknown
};

struct PdnExport {
  bool ok = false;
  std::string pdn;    // the game, when ok
  std::string error;  // otherwise which message does not follow, and why
};

// Writes the game of `messages`, given in the order they were made: the first is player
// one's first move (or resignation), each other one answers the one before it. Player
// one, who moves first, is Black. Each move is the legal move that leads from one
// message's position to the next; a message that does not follow makes the export fail.
// Tags: Event (a request's own header line 1, else "Correspondence game"), Site, Date
// (the game's date), Round, White, Black, Result, GameType "21". Comments stand only
// after moves, where readers expect them, one after a move: after Black's first move
// where this game's rules differ from English draughts and the game's identifier, after
// each move when its message was sent or received; `comments` false leaves them all out.
PdnExport ExportGamePdn(const std::vector<PdnMessage>& messages, bool comments = true);

// The Event of the games keth-mail starts, whose header line 1 names the tool.
inline constexpr const char* kPdnEvent = "Correspondence game";

// The number of a square in English draughts notation (1 to 32, Black's men start on 1
// to 12) for a square name as the game shows it ("C3" is 11); 0 for a light square or
// a name that is not one.
int PdnSquareNumber(const std::string& squareName);
// A move in the game's square names ("C3xE5xG7", "C3-D4") in standard notation
// ("11x18x25", "11-15"); "" for a text that names no squares.
std::string StandardMoveText(const std::string& squares);

// The grid square of player one's side for a square number 1..32; row 0 for others.
GridSquare PlayerOneSquare(int number);

struct PdnMove {
  std::vector<int> squares;  // from, then every square landed on
  bool capture = false;      // written with "x"
};

struct PdnGame {
  std::vector<std::pair<std::string, std::string>> tags;  // in file order
  std::vector<PdnMove> moves;                             // Black's first, then alternately
  std::string result;                                     // "1-0", "0-1", "1/2-1/2" or "*"
  std::string Tag(const std::string& name) const;         // "" when missing
};

// Reads one game: tag pairs, then move numbers, moves ("11-15", "9x18x27"), comments in
// braces and the result, which must equal the Result tag. Anything else is refused with
// `error` saying what and where.
std::optional<PdnGame> ReadPdn(const std::string& text, std::string& error);

}  // namespace keth::mail
