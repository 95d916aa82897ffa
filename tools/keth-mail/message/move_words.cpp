// Turning a message's ply counter and the move it made into the words of the tool's lines
// and of the mails it writes.
#include "message/move_words.h"

#include "machine/texts.h"
#include "message/message_body.h"

namespace keth::mail {

MoveTold::Kind KindOf(const MessageFacts& facts, const MoveTold& move) {
  // A kind worked out by the station wins over the status; the status and the piece counts serve
  // only when it is unknown.
  if (move.kind != MoveTold::Kind::Unknown) return move.kind;
  if (StatusText(facts) == "P") return MoveTold::Kind::Move;
  if (StatusText(facts) != "R") return MoveTold::Kind::Unknown;
  const std::array<int, 3> pieces = PieceCounts(facts);
  return pieces[1] > 0 && pieces[2] > 0 ? MoveTold::Kind::Resignation : MoveTold::Kind::LastPiece;
}

int PlyOf(const MessageFacts& facts) {
  const std::string& counter = facts.moveCounter;
  // Nine digits at most keep std::stoi from throwing on overflow, and leave room for the plus one
  // below: 999999999 + 1 still fits a 32-bit int.
  if (counter.empty() || counter.size() > 9 ||
      counter.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  const int ply = std::stoi(counter);
  return StatusText(facts) == "R" ? ply + 1 : ply;
}

std::string MoveNumberWords(int ply) {
  // Two plies make one move, rounded up by the plus one: plies 7 and 8 give (7 + 1) / 2 = 4 and (8
  // + 1) / 2 = 4.
  return ply <= 0 ? std::string("move ?") : "move " + std::to_string((ply + 1) / 2);
}

std::string SideWords(int ply) {
  // Ply 0, the mark of an unreadable counter, would come out as "White's", so callers test for ply
  // > 0 first.
  return ply % 2 == 1 ? "Black's" : "White's";
}

std::string CountedMove(const MessageFacts& facts, const MoveTold& move) {
  const int ply = PlyOf(facts);
  std::string side = ply > 0 ? SideWords(ply) : std::string();
  if (!move.squares.empty()) side += (side.empty() ? "" : ": ") + move.squares;
  // An unreadable counter is shown as it stands and gets no side: counter "x7" with squares E3xG5
  // gives "move x7 (E3xG5)".
  const std::string counted =
      ply > 0 ? MoveNumberWords(ply) : "move " + Printable(facts.moveCounter);
  return counted + (side.empty() ? "" : " (" + side + ")");
}

std::string MoveDescription(const MessageFacts& facts, const MoveTold& move,
                            const std::string& sender) {
  const std::string game = Printable(PlayerLabel(facts, 1) + " v " + PlayerLabel(facts, 2));
  const MoveTold::Kind kind = KindOf(facts, move);
  if (kind == MoveTold::Kind::Resignation) {
    return "the resignation of " + Printable(sender) + " in " + game +
           (move.squares.empty() ? "" : " (after " + move.squares + ")");
  }
  const std::string counted = CountedMove(facts, move);
  // The counted move is split at its bracket so that the game's name goes in between: "move 4
  // (Black's: E3xG5)" becomes "move 4", " of ALPHA v BRAVO" and " (Black's: E3xG5)". Without a
  // bracket the whole text stays in front.
  const std::string paren =
      counted.find(" (") == std::string::npos ? "" : counted.substr(counted.find(" ("));
  return (kind == MoveTold::Kind::LastPiece ? "the winning " : "") +
         counted.substr(0, counted.find(" (")) + " of " + game + paren;
}

}  // namespace keth::mail
