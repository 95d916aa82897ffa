// Fuzz target: a received game message text, cut into lines and read into a game as the
// restore does; then the reply the game would write for it, which must read back to the
// same game (players, board, kings, last move, status).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exchange/message_grammar.h"
#include "exchange/message_text.h"
#include "exchange/reply.h"
#include "fuzz_support.h"
#include "machine/texts.h"
#include "rules/board_model.h"

namespace keth::fuzz {
namespace {

// What a station takes from a message.
struct Reading {
  int lineCount = 0;
  std::array<std::string, 5> lead;  // lines 1..4 (index 0 unused)
  std::string counter;              // line 5
  std::optional<std::string> status;
  std::array<std::string, 3> names, flags;
  Grid pieces, kings;
  std::vector<std::pair<int, int>> marks;
};

// Only "1" and "2" are pieces and king marks; every other character is none.
Grid Normalised(Grid grid) {
  for (int row = 1; row <= 8; ++row) {
    grid[row].resize(8, ' ');
    for (char& c : grid[row]) c = c == '1' || c == '2' ? c : ' ';
  }
  return grid;
}

Reading Read(Game& game, const std::string& text) {
  SplitMessageText(game, text);
  FlowState& flow = game.flow;
  Check(flow.MessageLineCount >= 1 && flow.MessageLineCount <= kMessageLineLimit,
        "the line count stays within 1..1000");
  Reading r;
  r.lineCount = flow.MessageLineCount;
  for (int i = 1; i <= 4; ++i) r.lead[i] = flow.MessageLines[i];
  r.counter = flow.MessageLines[5];
  const MessageView view(flow.MessageLines, flow.MessageLineCount);
  const SectionMap map = MapSections(view);
  r.status = FindMessageStatus(view, map);
  ReadPlayerSection(view, map, r.names, r.flags);
  for (const NoteScreenLine& line : NoteDisplayLines(view, map, "BRAVO")) {
    Check(line.row >= kNoteFirstRow && line.row <= kLastTextRow, "notes stay on the screen");
    Check(line.text.size() <= static_cast<std::size_t>(kNoteLineWidth), "a note line fits");
  }
  r.marks = LastMoveSquares(view, map);
  BoardState board;
  InitBoard(board);
  ReadGridSection(flow.MessageLines, flow.MessageLineCount, map, "GAME=", board.PieceGrid);
  ReadGridSection(flow.MessageLines, flow.MessageLineCount, map, "KINGS=", board.KingGrid);
  r.pieces = Normalised(board.PieceGrid);
  r.kings = Normalised(board.KingGrid);
  return r;
}

int NamedPlayers(const Reading& r) {
  int count = 0;
  for (int i = 1; i <= 2; ++i) {
    if (!TrimRight(r.names[i]).empty()) count = i;
  }
  return count;
}

// Note lines as the line editor gives them: 60 printable characters, never ":".
std::array<std::string, 6> NoteLines(Input& in) {
  std::array<std::string, 6> lines;
  for (std::string& line : lines) {
    line = in.Text(kNoteLineWidth);
    for (char& c : line) c = c >= 32 && c < 127 && c != ':' ? c : ' ';
    line.resize(kNoteLineWidth, ' ');
  }
  return lines;
}

// The reply of the player in `seat` after a move, as ComposeReply builds it.
MessageParts ReplyParts(const Reading& r, int seat, Input& in) {
  MessageParts parts;
  parts.header1 = r.lead[1];
  parts.header2 = r.lead[2];
  parts.gameDate = r.lead[3].empty() && r.lead[4].empty() ? "07-03-26" : r.lead[3];
  parts.gameId = r.lead[3].empty() && r.lead[4].empty() ? "14.05.33.12" : r.lead[4];
  parts.moveCounter = NextMoveCounter(r.counter);
  parts.status.assign(1, 'P');  // (GCC 12 warns falsely on = "P" here)
  parts.namedPlayerCount = NamedPlayers(r);
  parts.sender = TrimRight(r.names[seat]);
  parts.firstRecipient = TrimRight(r.names[3 - seat]);
  parts.noteLines = NoteLines(in);
  parts.names = r.names;
  parts.flags = {"", "Y", "Y"};
  parts.pieces = r.pieces;
  parts.kings = r.kings;
  std::string digits = in.Bytes(4);
  for (char& c : digits) c = static_cast<char>('0' + static_cast<unsigned char>(c) % 10);
  parts.lastMove = digits;
  return parts;
}

// The squares a last move of four digits marks, as the reader reads them.
std::vector<std::pair<int, int>> MarksOf(const std::string& digits) {
  if (digits.empty()) return {};
  std::string four = digits;
  four.resize(4, '0');
  return {{9 - (four[0] - '0'), 9 - (four[1] - '0')}, {9 - (four[2] - '0'), 9 - (four[3] - '0')}};
}

void CheckReadsBack(const MessageParts& parts, const Reading& again) {
  Check(again.status == std::optional<std::string>("P"), "the reply's status reads as P");
  Check(again.counter == parts.moveCounter, "the move counter reads back");
  for (int k = 1; k <= 2; ++k) {
    Check(again.names[k] == TrimRight(parts.names[k]), "a player's name reads back");
    Check(again.flags[k] == "Y", "a player's flag reads back");
  }
  Check(again.pieces == parts.pieces, "the board reads back");
  Check(again.kings == parts.kings, "the kings read back");
  Check(again.marks == MarksOf(parts.lastMove), "the last move reads back");
}

}  // namespace
}  // namespace keth::fuzz

void keth::fuzz::FuzzOne(Input& in) {
  const int seat = 1 + static_cast<int>(in.Choice(2));
  const std::string extras = in.Bytes(in.Choice(64) * 4);  // note lines and last move
  const std::string text = in.Rest().substr(0, 4096);
  FuzzGame g;
  const Reading first = Read(g.game, text);
  Input more(reinterpret_cast<const std::uint8_t*>(extras.data()), extras.size());
  MessageParts parts = ReplyParts(first, seat, more);
  const std::string written = BuildMessageText(parts);
  Check(written.size() <= static_cast<std::size_t>(kMessageTextWidth), "a reply fits its field");
  Check(written.size() >= 5 && written.compare(written.size() - 5, 5, ":STOP") == 0,
        "a reply ends with its STOP line");
  // Two-player games read back whole; names longer than a name field are cut when the
  // reply would not fit otherwise, as the writer says.
  if (parts.namedPlayerCount != 2) return;
  MessageParts fitted = parts;
  fitted.header1.clear();
  fitted.header2.clear();
  if (JoinMessageLines(MessageLinesOf(fitted)).size() > static_cast<std::size_t>(kMessageTextWidth))
    return;
  const Reading again = Read(g.game, written);
  CheckReadsBack(parts, again);
}
