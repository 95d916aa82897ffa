// What a travelling message says of itself besides its body: who sends it to whom, its
// date, its identifiers and the game message text it carries; envelope and body share it.
#pragma once

#include <string>

namespace keth::mail {

// Who sends or receives: the player's name as the game knows it, and the mailbox on the
// transport ("bravo@shared.invalid", "bravo@example.org").
struct Party {
  std::string player;
  std::string mailbox;
};

// The move a message makes, as the station that writes it worked it out from the message
// it answers. Only the readable body and the tool's own texts tell it; no header carries it.
struct MoveTold {
  enum class Kind { Unknown, Move, Resignation, LastPiece };
  Kind kind = Kind::Unknown;
  std::string squares;  // every square the piece stood on: "E3xG5xE7"; "" before any hop
};

struct Envelope {
  Party from, to;
  std::string date;       // as in the Date header
  std::string messageId;  // "<...>"
  std::string inReplyTo;  // "<...>", "" for the first message of a game
  std::string gameText;   // the game message text, exact
  MoveTold move;          // for the readable body only; not read back from a message
};

inline constexpr const char* kEnvelopeFormat = "1";

}  // namespace keth::mail
