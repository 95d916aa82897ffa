// Moves in the words players use: a message's counter counts plies, players count a move
// of each side as one ("move 97, Black's"), and a message tells the whole move it made.
#pragma once

#include <string>

#include "message/envelope_fields.h"
#include "message/game_facts.h"

namespace keth::mail {

// What the message did: the move's own kind when it is known, else what the status and
// the pieces left say (an "R" with pieces on both sides was resigned).
MoveTold::Kind KindOf(const MessageFacts& facts, const MoveTold& move);

// The ply a message makes: its counter for a move ("P"); the counter it repeats plus one
// for an end of the game ("R"), which is the answer's own ply. 0 when the counter is no
// number.
int PlyOf(const MessageFacts& facts);

// "move 97" of the ply 193 or 194: player one (Black) makes the odd plies.
std::string MoveNumberWords(int ply);
// "Black's" for an odd ply (player one's), "White's" for an even one.
std::string SideWords(int ply);

// "move 4 (Black's: E3xG5xE7)": the move as players count it, its side and its squares
// (as far as they are known).
std::string CountedMove(const MessageFacts& facts, const MoveTold& move);

// What a message did, in the words of the tool's lines: "move 4 of ALPHA v BRAVO
// (Black's: E3xG5xE7)", "the resignation of BRAVO in ALPHA v BRAVO", "the winning move 11
// of ALPHA v BRAVO (Black's: F8xD6xB4)". `sender` is the player who sent it.
std::string MoveDescription(const MessageFacts& facts, const MoveTold& move,
                            const std::string& sender);

}  // namespace keth::mail
