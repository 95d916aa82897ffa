// The game message grammar as plain functions over message lines: how the sections of a
// received message are found and read, and how a reply's lines are written and joined.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/board_state.h"

namespace keth {

inline constexpr int kMessageTextWidth = 1500;  // the message field of both records
inline constexpr int kNoteTextWidth = 180;      // three note lines of 60 characters
inline constexpr int kNoteLineWidth = 60;
inline constexpr int kPlayerSeats = 2;

// Texts are used with their blanks (code 32) removed at the start or at both ends; TrimRight
// (machine/texts.h) removes them at the end.
std::string WithoutLeadingBlanks(const std::string& text);
std::string WithoutOuterBlanks(const std::string& text);

// The number formed by all the digits of a line, in order, other characters skipped; 0
// without digits. Peers are outside input, so the number stops growing at kDigitNumberCap
// instead of overflowing; every count that large points far past the last line anyway.
inline constexpr long kDigitNumberCap = 1000000000L;
long DigitNumber(const std::string& line);

// The seat (1 or 2) of the player called `name` among `players` (indices 1 and 2),
// trailing blanks ignored on both sides; the later seat when both carry the name, 0 for
// neither. How the sender of a message and the local user are found among its players.
int SeatNamed(const std::array<std::string, 3>& players, const std::string& name);

// A line whose first four characters are "MESS" and which is longer than four characters.
bool IsNoteSectionKey(const std::string& line);

// Lines 1..count of a message as the reader sees them. A line past the count, or past
// line 1000, reads as empty text.
class MessageView {
 public:
  MessageView(const std::vector<std::string>& lines, int count);
  const std::string& Line(long number) const;
  long LastLine() const { return last_; }

 private:
  const std::vector<std::string>& lines_;
  long last_;
};

// Where the sections of a message are. Lines 1 to 4 (the two header texts of the new-game
// request, the game's date and identifier) travel unchanged from the station that started
// the game and may hold any text, so they are claimed from the start and never read as a
// section key. The other lines are looked at from first to last; a note section key claims
// the sender, addressee and text lines of its blocks, a player section key the name and
// flag lines of its players, each up to the two blocks and two players a game has (so a
// runaway count cannot hide the sections after them). A claimed line is never taken for a
// section key of any kind, so a note or a name holding "PLAY=", "GAME=", "KINGS=",
// "LASTMOVE=" or "MESS..." cannot pose as a section. A message whose notes and names hold
// no such text has no key among claimed lines and is read as if nothing were claimed; so
// is one whose first four lines hold no such text.
struct SectionMap {
  std::vector<long> noteKeys;    // lines of the note section keys, in order
  std::vector<long> playerKeys;  // lines containing "PLAY=", in order
  std::vector<bool> claimed;     // indices 0..LastLine()
  bool IsClaimed(long line) const;
};
SectionMap MapSections(const MessageView& view);

// The first unclaimed line from 1 on that contains `key`; 0 when there is none.
long FindSectionLine(const MessageView& view, const SectionMap& map, const std::string& key);

// The status: the line just before the first note section key; nothing without one.
std::optional<std::string> FindMessageStatus(const MessageView& view, const SectionMap& map);

// The players of the message into `names` and `flags` (indices 1 and 2). Every player key
// sets both names to 25 blanks and then takes its players; the last key decides. Only
// the two seats exist: a count above 2 takes players 1 and 2 alone.
void ReadPlayerSection(const MessageView& view, const SectionMap& map,
                       std::array<std::string, 3>& names, std::array<std::string, 3>& flags);

// One text of the note display: printed at text row `row`, column 10.
struct NoteScreenLine {
  int row = 0;
  std::string text;
  bool operator==(const NoteScreenLine&) const = default;
};
inline constexpr int kNoteFirstRow = 17;
inline constexpr int kNoteColumn = 10;
inline constexpr int kLastTextRow = 25;
// The note texts addressed to "ALL" or to the local user, cut into three lines each.
// Every note section's blocks start again at row 17; a block that would run past the
// last text row of the screen is not shown.
std::vector<NoteScreenLine> NoteDisplayLines(const MessageView& view, const SectionMap& map,
                                             const std::string& localUserName);

// Reads the board or king section that starts at the first unclaimed line containing
// `key` into `grid`: that line is replaced by its last character, then it and the 63
// lines after it fill the squares from (1, 1) to (8, 8); only "1" and "2" are pieces,
// every other line a blank. Without such a line the grid is left alone. Returns the
// key's line, 0 when missing.
long ReadGridSection(std::vector<std::string>& lines, int count, const SectionMap& map,
                     const std::string& key, Grid& grid);

// The squares (row, column) the last-move sections mark, in order, before they are
// checked against the board: each group of four digits d1 d2 d3 d4 gives (9 - d1, 9 - d2)
// and (9 - d3, 9 - d4); a missing or non-digit character counts as 0.
std::vector<std::pair<int, int>> LastMoveSquares(const MessageView& view, const SectionMap& map);

// Everything a reply message is written from.
struct MessageParts {
  std::string header1, header2;          // message lines 1 and 2
  std::string gameDate, gameId;          // lines 3 and 4
  std::string moveCounter;               // line 5
  std::string status;                    // "P" or "R"
  int namedPlayerCount = 0;              // 0..2
  std::string sender;                    // the local user's name, trailing blanks removed
  std::string firstRecipient;            // trailing blanks removed; "" when none
  std::array<std::string, 6> noteLines;  // 60 characters each
  std::array<std::string, 3> names;      // indices 1 and 2
  std::array<std::string, 3> flags;
  Grid pieces, kings;
  std::string lastMove;
};

// The lines of the message in order (index 0 is line 1): 148 lines for two players.
std::vector<std::string> MessageLinesOf(const MessageParts& parts);
// The lines joined with one ":" between each two.
std::string JoinMessageLines(const std::vector<std::string>& lines);

// The whole message text, never longer than the 1500-character field, so that "STOP"
// always arrives. When it would be longer, the two header lines are shortened from
// their ends (the longer one first) just enough. Should even empty headers not suffice,
// which only a peer's runaway lines can cause, every other line is cut to the width our
// own messages give it: date 8, identifier 15, counter 10, names 25, flags and status 1.
std::string BuildMessageText(MessageParts parts);

// The move counter after a move: the number at the start of `counter` (0 when it does
// not start with one), rounded to a whole number, plus 1, in decimal without blanks.
std::string NextMoveCounter(const std::string& counter);

}  // namespace keth
