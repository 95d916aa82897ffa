// Composing the subject and the readable body of a travelling message from the game text.
#include "message/message_body.h"

#include "machine/texts.h"
#include "message/game_block.h"
#include "message/move_words.h"
#include "message/text_board.h"
#include "rules/board_model.h"

namespace keth::mail {

namespace {

std::string Name(const MessageFacts& facts, int seat) {
  const std::string& name = facts.players[seat];
  return name.empty() ? std::string(seat == 1 ? "player one" : "player two") : Printable(name);
}

// Cuts a paragraph into lines of at most 72 characters at blanks.
std::vector<std::string> Wrapped(const std::string& paragraph) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < paragraph.size()) {
    std::size_t end = paragraph.find(' ', at);
    if (end == std::string::npos) end = paragraph.size();
    // A word longer than 72 characters keeps its first 72 and loses the rest, because the next
    // search starts after the whole word. This is what bounds the length of each line.
    std::string word = paragraph.substr(at, end - at).substr(0, 72);
    // The 1 is the blank between the words: a line of 68 takes a word of 3 (72 in all), while a
    // word of 4 would make 73 and starts a new line.
    if (!line.empty() && line.size() + 1 + word.size() > 72) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void AddParagraph(std::vector<std::string>& lines, const std::string& paragraph) {
  for (const std::string& line : Wrapped(paragraph)) lines.push_back(line);
  // The empty line parts this paragraph from what follows, so callers add none of their own after
  // it.
  lines.push_back("");
}

// The lines with every line longer than a mail line (a board legend or a title naming a
// peer's overlong player) wrapped; shorter lines stay as they are, leading blanks kept.
std::vector<std::string> FittedLines(const std::vector<std::string>& lines) {
  std::vector<std::string> fitted;
  for (const std::string& line : lines) {
    // Wrapping drops leading blanks, which would shift the board's rows against each other, so a
    // line that already fits must not go through it. Lines of 73 to 76 characters therefore stay
    // whole, although wrapped pieces end at 72.
    if (line.size() <= kBlockLineWidth) {
      fitted.push_back(line);
    } else {
      for (const std::string& piece : Wrapped(line)) fitted.push_back(piece);
    }
  }
  return fitted;
}

int SideOf(const MessageFacts& facts, const std::string& player) {
  const int seat = SeatOf(facts, player);
  // A name that holds neither seat is taken as player one, so the result can always be used as a
  // side of the board, unlike the 0 of SeatOf.
  return seat == 0 ? 1 : seat;
}

// The first paragraph: who made which move (every hop of it, when known) and what now.
std::string SituationText(const MessageFacts& facts, const Envelope& envelope) {
  const std::string sender = Printable(envelope.from.player);
  const std::string receiver = Printable(envelope.to.player);
  const std::string game = Name(facts, 1) + " v " + Name(facts, 2);
  const int ply = PlyOf(facts);
  const std::string squares = envelope.move.squares.empty() ? "" : ": " + envelope.move.squares;
  const std::string side = ply > 0 ? SideWords(ply) + " " : "";
  // KindOf fills in an unknown kind from the status, so the Unknown case is reached just when the
  // envelope names no kind and the status is neither "P" nor "R".
  switch (KindOf(facts, envelope.move)) {
    case MoveTold::Kind::Move:
      return sender + " has played " + side + MoveNumberWords(ply) + " of the game " + game +
             squares + ". It is " + receiver + "'s turn.";
    case MoveTold::Kind::Resignation:
      // Squares told along with a resignation are hops made before giving up, so they are worded
      // as part of a capture sequence and not as a finished move.
      return "The game " + game + " is over: " + sender + " has resigned" +
             (envelope.move.squares.empty()
                  ? std::string(".")
                  : " after " + envelope.move.squares + ", part of a capture sequence.");
    case MoveTold::Kind::LastPiece:
      return "The game " + game + " is over: " + ResultOf(facts, envelope.from.player) + " with " +
             side + MoveNumberWords(ply) + squares + ", which took " + receiver + "'s last piece.";
    case MoveTold::Kind::Unknown:
      break;
  }
  return sender + " sends the game " + game + ", move " + Printable(facts.moveCounter) + ", for " +
         receiver + " to look at.";
}

}  // namespace

std::string Printable(const std::string& text) {
  std::string shown;
  for (char c : text) shown += c >= 32 && c <= 126 ? c : '?';
  return shown;
}

std::string ResultOf(const MessageFacts& facts, const std::string& sender) {
  const std::array<int, 3> counts = PieceCounts(facts);
  const std::string name = Printable(sender);
  // The status is not looked at here: a board with pieces on both sides reads as a resignation
  // even in a running game. Callers must first know from KindOf that the game has ended.
  if (counts[1] > 0 && counts[2] > 0) return name + " has resigned";
  if (counts[1] == 0 && counts[2] == 0) return "no pieces are left";
  return Name(facts, counts[1] > 0 ? 1 : 2) + " has won";
}

std::string SubjectOf(const MessageFacts& facts, const Envelope& envelope) {
  const std::string subject = "Draughts: " + Name(facts, 1) + " v " + Name(facts, 2) + ", ";
  switch (KindOf(facts, envelope.move)) {
    case MoveTold::Kind::Move:
      return subject + CountedMove(facts, envelope.move) + ", " + Printable(envelope.to.player) +
             " to move";
    case MoveTold::Kind::Resignation:
      return subject + ResultOf(facts, envelope.from.player);
    case MoveTold::Kind::LastPiece:
      return subject + CountedMove(facts, envelope.move) + ", " +
             ResultOf(facts, envelope.from.player);
    case MoveTold::Kind::Unknown:
      break;
  }
  return subject + "move " + Printable(facts.moveCounter) + ", to look at";
}

std::string HopText(const std::string& digits, int seat) {
  if (digits.size() != 4) return "";
  for (char c : digits) {
    // This check keeps the subtraction of '0' below within 1 to 8, the range of the board's rows
    // and columns.
    if (c < '1' || c > '8') return "";
  }
  // The digits come as row, column, row, column: "3645" is the hop from row 3, column 6 to row 4,
  // column 5. The letter is made from the column and the number from the row, so the order turns
  // round in the name.
  auto square = [&](char row, char column) {
    return std::string{SquareLetter(column - '0', seat), SquareNumber(row - '0', seat)};
  };
  return square(digits[0], digits[1]) + " to " + square(digits[2], digits[3]);
}

std::vector<std::string> ReadableBody(const MessageFacts& facts, const Envelope& envelope) {
  std::vector<std::string> lines;
  AddParagraph(lines, SituationText(facts, envelope));
  const int viewer = SideOf(facts, envelope.to.player);
  // After an end of the game ("R") the grids are written from the sender's side, otherwise from
  // the receiver's. TextBoard gets both this side and the viewer's; mixing them up would show the
  // position from the wrong side.
  const int heldFor = StatusText(facts) == "R" ? SideOf(facts, envelope.from.player) : viewer;
  lines.push_back("The board as " + Printable(envelope.to.player) + " sees it:");
  lines.push_back("");
  for (const std::string& line :
       TextBoard(facts.grids.PieceGrid, facts.grids.KingGrid, heldFor, viewer, facts.players))
    lines.push_back(Printable(line));
  lines.push_back("");
  // The whole move is told above; a station that could not work it out tells the hop the
  // message records.
  const std::string hop = HopText(facts.lastMove, SideOf(facts, envelope.from.player));
  if (envelope.move.squares.empty() && !hop.empty())
    AddParagraph(lines, Printable(envelope.from.player) + "'s last hop: " + hop + ".");
  // The facts keep no notes, so these are read again from the envelope's game text. The caller
  // must pass facts read from that same text, or board and notes would belong to different
  // messages.
  const std::vector<NoteScreenLine> notes = NotesFor(envelope.gameText, envelope.to.player);
  if (!notes.empty()) {
    lines.push_back("Notes from " + Printable(envelope.from.player) + ":");
    for (const NoteScreenLine& note : notes) {
      const std::string text = TrimRight(note.text);
      if (!text.empty()) lines.push_back("  " + Printable(text));
    }
    lines.push_back("");
  }
  AddParagraph(lines,
               "This is a game of draughts played by mail with keth-mail. To answer it, run "
               "\"keth-mail check\" and then \"keth-mail play\" on your station. The block "
               "below is the game itself: keth-mail refuses it if a single character in it has "
               "changed, so leave it as it is.");
  // The fitting runs last, over the whole body, because player names of any length can stand in
  // the board's lines and in the headings above.
  return FittedLines(lines);
}

}  // namespace keth::mail
