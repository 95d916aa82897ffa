// Reading one game message text through the game's own reader (the line cut, the section
// map, the player and grid sections), and the sides and square names of its position.
#include "message/received_message.h"

#include <vector>

#include "exchange/message_grammar.h"
#include "exchange/message_text.h"
#include "machine/texts.h"
#include "rules/rules.h"

namespace keth::mail {

namespace {

// What follows "LASTMOVE=" on the first line that holds the key outside notes and names;
// the game reads the characters from the tenth on.
std::string LastMoveOf(const MessageView& view, const SectionMap& map) {
  const long line = FindSectionLine(view, map, "LASTMOVE=");
  if (line == 0) return "";
  const std::string& text = view.Line(line);
  return text.size() > 9 ? text.substr(9) : std::string();
}

void ReadPlayers(const MessageView& view, const SectionMap& map, MessageFacts& facts) {
  std::array<std::string, 3> names;
  std::array<std::string, 3> flags;
  ReadPlayerSection(view, map, names, flags);
  for (int seat = 1; seat <= 2; ++seat) facts.players[seat] = TrimRight(names[seat]);
}

// The board and king sections, read into grids that start as the starting position, as
// the game's grids do before a restore.
void ReadGrids(std::vector<std::string>& lines, int count, const SectionMap& map,
               MessageFacts& facts) {
  InitBoard(facts.grids);
  Grid pieces = facts.grids.PieceGrid;
  Grid kings = facts.grids.KingGrid;
  facts.hasBoard = ReadGridSection(lines, count, map, "GAME=", pieces) != 0;
  facts.hasKings = ReadGridSection(lines, count, map, "KINGS=", kings) != 0;
  facts.grids.PieceGrid = pieces;
  facts.grids.KingGrid = kings;
  facts.grids = Carried(facts.grids);
}

char CarriedCharacter(char c) {
  return c == '1' || c == '2' ? c : ' ';
}

}  // namespace

MessageFacts ReadMessageFacts(const std::string& text) {
  std::vector<std::string> lines;
  const int count = SplitMessageLines(text, lines);
  const MessageView view(lines, count);
  const SectionMap map = MapSections(view);
  MessageFacts facts;
  facts.header1 = view.Line(1);
  facts.header2 = view.Line(2);
  facts.gameDate = view.Line(3);
  facts.gameId = view.Line(4);
  facts.moveCounter = view.Line(5);
  facts.status = FindMessageStatus(view, map);
  if (!map.noteKeys.empty()) facts.senderName = TrimRight(view.Line(map.noteKeys.front() + 1));
  ReadPlayers(view, map, facts);
  facts.lastMove = LastMoveOf(view, map);
  ReadGrids(lines, count, map, facts);
  return facts;
}

int SeatOf(const MessageFacts& facts, const std::string& name) {
  return SeatNamed(facts.players, name);
}

int SenderSeat(const MessageFacts& facts) {
  // The game's own finding of the sender, where the names tell the two seats apart.
  const int named = SeatNamed(facts.players, facts.senderName);
  if (named != 0 && facts.players[1] != facts.players[2]) return named;
  const bool odd = DigitNumber(facts.moveCounter) % 2 == 1;
  const bool ended = facts.status == std::optional<std::string>("R");
  return odd != ended ? 1 : 2;
}

int WrittenFromSeat(const MessageFacts& facts) {
  const int sender = SenderSeat(facts);
  if (facts.status == std::optional<std::string>("R")) return sender;
  return sender == 1 ? 2 : 1;
}

BoardState FromSideOf(const BoardState& grids, int from, int to) {
  BoardState turned = grids;
  if (from != to) TurnBoard(turned);
  return turned;
}

BoardState Carried(const BoardState& board) {
  BoardState carried = board;
  for (int row = 1; row <= 8; ++row) {
    carried.PieceGrid[row] = std::string(8, ' ');
    carried.KingGrid[row] = std::string(8, ' ');
    for (int column = 1; column <= 8; ++column) {
      Square(carried.PieceGrid, row, column) =
          CarriedCharacter(ReadSquare(board.PieceGrid, row, column));
      Square(carried.KingGrid, row, column) =
          CarriedCharacter(ReadSquare(board.KingGrid, row, column));
    }
  }
  return carried;
}

bool SameCarriedPosition(const BoardState& a, const BoardState& b) {
  const BoardState ca = Carried(a);
  const BoardState cb = Carried(b);
  return ca.PieceGrid == cb.PieceGrid && ca.KingGrid == cb.KingGrid;
}

bool HasPieces(const BoardState& board, int player) {
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 8; ++column) {
      if (ReadSquare(board.PieceGrid, row, column) == MoverMark(player)) return true;
    }
  }
  return false;
}

std::string SquareName(int row, int column, int player) {
  return std::string{SquareLetter(column, player), SquareNumber(row, player)};
}

std::string PlayerLabel(const MessageFacts& facts, int seat) {
  if (seat == 1 || seat == 2) {
    if (!facts.players[seat].empty()) return facts.players[seat];
    return seat == 1 ? "player one" : "player two";
  }
  return "nobody";
}

}  // namespace keth::mail
