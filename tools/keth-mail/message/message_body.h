// The parts of a travelling message that a person reads: the subject, and the body above
// the game block (whose move it is, the board from the receiver's side, the notes).
#pragma once

#include <string>
#include <vector>

#include "message/envelope_fields.h"
#include "message/game_facts.h"

namespace keth::mail {

// "Draughts: ALPHA v BRAVO, move 12, BRAVO to move".
std::string SubjectOf(const MessageFacts& facts, const Envelope& envelope);

// "ALPHA has resigned", "ALPHA has won", "" for a game that goes on: the end a message
// with status "R" announces, from the pieces left on its board.
std::string ResultOf(const MessageFacts& facts, const std::string& sender);

// The lines of the body before the game block, each at most 76 characters and 7-bit.
std::vector<std::string> ReadableBody(const MessageFacts& facts, const Envelope& envelope);

// The text with every byte outside printable ASCII shown as "?": names and notes from
// another station go into headers and bodies that must stay 7-bit.
std::string Printable(const std::string& text);

// The square names of the hop in LASTMOVE digits ("G3 to F4") for the seat that made it;
// "" when the digits do not name two squares.
std::string HopText(const std::string& digits, int seat);

}  // namespace keth::mail
