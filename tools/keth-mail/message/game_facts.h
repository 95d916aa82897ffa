// What keth-mail reads of a game message text beyond the game's own facts of it: the
// opponent, the notes for a reader, the pieces left, and the game's key in the archive.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "exchange/message_grammar.h"
#include "message/received_message.h"

namespace keth::mail {

// The status line of the message; "" when it has none.
std::string StatusText(const MessageFacts& facts);

// The other seat's player name; "" when `name` holds neither seat.
std::string OpponentOf(const MessageFacts& facts, const std::string& name);

// The note lines the game shows `reader`: those to "ALL" and to the reader.
std::vector<NoteScreenLine> NotesFor(const std::string& text, const std::string& reader);

// One note of a message: who wrote it, to whom ("ALL" or a player), and its lines of text
// as the game shows them (60 characters each, trailing blanks removed, empty ones left out).
struct MessageNote {
  std::string from, to;
  std::vector<std::string> lines;
};

// Every note the message carries, in the order it carries them; notes without text are
// left out.
std::vector<MessageNote> NotesOf(const std::string& text);

// The number of pieces of each seat on the board: [1] player one's ("2"), [2] player
// two's ("1").
std::array<int, 3> PieceCounts(const MessageFacts& facts);

// The game's key in the archive: its date and identifier, with every character that is
// not a letter, digit, "." or "-" written as "_" (the text comes from outside and names a
// folder) and a "." or "-" at its start too (a hidden folder, an option), and a checksum
// added when that changed anything or the key grew too long.
std::string GameKeyOf(const MessageFacts& facts);

}  // namespace keth::mail
