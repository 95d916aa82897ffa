// The game message grammar: finding and reading the sections of a received message, and
// writing, joining and fitting the lines of a reply.
#include "exchange/message_grammar.h"

#include <algorithm>
#include <cmath>

#include "game/flow_state.h"
#include "machine/texts.h"

namespace keth {

namespace {

// Reads a received message through a MessageView and the SectionMap made from it, and writes a
// reply from MessageParts to lines to one joined text. MapSections has to run before the section
// readers, which take their key lines from the map or skip the lines it claimed. Line numbers
// start at 1 and a line out of range reads as empty, so a message that breaks off early yields
// blanks. No state is kept between calls, but ReadGridSection changes the lines it is given.
const std::string kEmptyLine;

// Lines 1 to 4: the header texts, the game date and the game identifier.
constexpr long kFixedLeadLines = 4;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Matches the key anywhere in the line, whereas a note key has to stand at its start.
bool IsPlayerSectionKey(const std::string& line) {
  return line.find("PLAY=") != std::string::npos;
}

// Marks lines first+1 .. first+span (as far as the message goes) as claimed.
void Claim(SectionMap& map, long first, long span) {
  const long last = static_cast<long>(map.claimed.size()) - 1;
  // A span that runs past the message is cut at its last line, and a negative one claims nothing.
  const long end = std::min(last, first + std::max(0L, span));
  for (long line = first + 1; line <= end; ++line) map.claimed[line] = true;
}

// The one character a grid line stands for: "1" and "2" are pieces, all else a blank.
char GridCharacter(const std::string& line) {
  return line == "1" || line == "2" ? line[0] : ' ';
}

// Rows and columns count from 1, and a row text shorter than 8 characters reads as blanks at its
// missing squares.
char GridSquare(const Grid& grid, int row, int column) {
  const std::string& text = grid[row];
  return column <= static_cast<int>(text.size()) ? text[column - 1] : ' ';
}

void AddGridLines(std::vector<std::string>& lines, const std::string& key, const Grid& grid) {
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 8; ++column) {
      const std::string square(1, GridSquare(grid, row, column));
      lines.push_back(row == 1 && column == 1 ? key + square : square);
    }
  }
}

// Builds the real lines and adds one separator between each two, so the result equals the length
// of the text JoinMessageLines makes from the same parts.
long JoinedLength(const MessageParts& parts) {
  const std::vector<std::string> lines = MessageLinesOf(parts);
  long length = static_cast<long>(lines.size()) - 1;
  for (const std::string& line : lines) length += static_cast<long>(line.size());
  return length;
}

// Characters saved by cutting every text to at most `limit` characters.
long SavedByLimit(const std::vector<std::string*>& texts, std::size_t limit) {
  long saved = 0;
  for (const std::string* text : texts) {
    if (text->size() > limit) saved += static_cast<long>(text->size() - limit);
  }
  return saved;
}

// Cuts the texts from their ends to one common length, the longest that saves at least
// `excess` characters (all of them emptied when even that is not enough).
void ShortenTexts(const std::vector<std::string*>& texts, long excess) {
  if (excess <= 0) return;
  std::size_t limit = 0;
  // Starting at the longest text means the longer one loses characters first. With lengths 10 and
  // 6 and an excess of 5, a limit of 6 saves only 4, so the limit becomes 5 and the cut saves 5 +
  // 1 = 6.
  for (const std::string* text : texts) limit = std::max(limit, text->size());
  while (limit > 0 && SavedByLimit(texts, limit) < excess) --limit;
  for (std::string* text : texts) {
    if (text->size() > limit) text->resize(limit);
  }
}

// Cuts each text to at most `width` characters.
void CapTexts(const std::vector<std::string*>& texts, std::size_t width) {
  for (std::string* text : texts) {
    if (text->size() > width) text->resize(width);
  }
}

}  // namespace

std::string WithoutLeadingBlanks(const std::string& text) {
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

std::string WithoutOuterBlanks(const std::string& text) {
  return WithoutLeadingBlanks(TrimRight(text));
}

long DigitNumber(const std::string& line) {
  long number = 0;
  for (char c : line) {
    if (!IsDigit(c)) continue;
    // "PLAY=2" gives 2, and digits apart from each other still run together, so "1a2" gives 12.
    number = std::min(kDigitNumberCap, number * 10 + (c - '0'));
  }
  return number;
}

int SeatNamed(const std::array<std::string, 3>& players, const std::string& name) {
  const std::string wanted = TrimRight(name);
  int seat = 0;
  for (int i = 1; i <= kPlayerSeats; ++i) {
    // The search does not stop at a match, which is what lets the later seat win. A blank name
    // matches a blank seat.
    if (TrimRight(players[i]) == wanted) seat = i;
  }
  return seat;
}

bool IsNoteSectionKey(const std::string& line) {
  return line.size() > 4 && line.compare(0, 4, "MESS") == 0;
}

// The view keeps a reference, so the lines have to outlive it and later changes to them show
// through. They must hold at least index 0, or the upper bound of the clamp would fall below its
// lower bound.
MessageView::MessageView(const std::vector<std::string>& lines, int count)
    : lines_(lines),
      last_(std::clamp<long>(
          count, 0, std::min<long>(kMessageLineLimit, static_cast<long>(lines.size()) - 1))) {}

const std::string& MessageView::Line(long number) const {
  // The result is a reference, so the empty line has to be an object that outlives the call.
  return number >= 1 && number <= last_ ? lines_[number] : kEmptyLine;
}

bool SectionMap::IsClaimed(long line) const {
  return line >= 0 && line < static_cast<long>(claimed.size()) && claimed[line];
}

SectionMap MapSections(const MessageView& view) {
  SectionMap map;
  map.claimed.assign(view.LastLine() + 1, false);
  Claim(map, 0, kFixedLeadLines);
  for (long line = 1; line <= view.LastLine(); ++line) {
    if (map.claimed[line]) continue;
    const std::string& text = view.Line(line);
    if (IsNoteSectionKey(text)) {
      map.noteKeys.push_back(line);
      Claim(map, line, 3 * std::min<long>(DigitNumber(text), kPlayerSeats));
    }
    if (IsPlayerSectionKey(text)) {
      map.playerKeys.push_back(line);
      Claim(map, line, 2 * std::min<long>(DigitNumber(text), kPlayerSeats));
    }
  }
  return map;
}

long FindSectionLine(const MessageView& view, const SectionMap& map, const std::string& key) {
  for (long line = 1; line <= view.LastLine(); ++line) {
    if (!map.IsClaimed(line) && view.Line(line).find(key) != std::string::npos) return line;
  }
  return 0;
}

std::optional<std::string> FindMessageStatus(const MessageView& view, const SectionMap& map) {
  if (map.noteKeys.empty()) return std::nullopt;
  return view.Line(map.noteKeys.front() - 1);
}

void ReadPlayerSection(const MessageView& view, const SectionMap& map,
                       std::array<std::string, 3>& names, std::array<std::string, 3>& flags) {
  for (long key : map.playerKeys) {
    names[1] = names[2] = std::string(25, ' ');
    const long count = std::min<long>(DigitNumber(view.Line(key)), kPlayerSeats);
    for (long k = 1; k <= count; ++k) {
      names[k] = view.Line(key + 2 * k - 1);
      flags[k] = view.Line(key + 2 * k);
    }
  }
}

std::vector<NoteScreenLine> NoteDisplayLines(const MessageView& view, const SectionMap& map,
                                             const std::string& localUserName) {
  std::vector<NoteScreenLine> shown;
  const std::string localUser = TrimRight(localUserName);
  for (long key : map.noteKeys) {
    const long blocks = std::min<long>(DigitNumber(view.Line(key)), view.LastLine());
    int row = kNoteFirstRow;
    // The loop ends once the addressee line would lie past the message, which also bounds the work
    // for a huge block count.
    for (long k = 1; k <= blocks && key + 3 * k - 1 <= view.LastLine(); ++k) {
      const std::string addressee = TrimRight(view.Line(key + 3 * k - 1));
      if (addressee != localUser && addressee != "ALL") continue;
      std::string text = WithoutOuterBlanks(view.Line(key + 3 * k));
      // Skipped blocks, whether empty or meant for someone else, use up no screen rows.
      if (text.empty()) continue;
      if (text.size() < kNoteTextWidth) text.resize(kNoteTextWidth, ' ');
      // Blocks start at rows 17, 20 and 23; a fourth would start at 26 and end past row 25.
      if (row + 2 <= kLastTextRow) {
        shown.push_back({row, text.substr(0, kNoteLineWidth)});
        shown.push_back(
            {row + 1, WithoutLeadingBlanks(text.substr(kNoteLineWidth, kNoteLineWidth))});
        // The third line is taken from the end of the text; at exactly 180 characters that is the
        // part following the second line. The padding above guarantees that all three cuts lie
        // inside the text.
        shown.push_back({row + 2, WithoutLeadingBlanks(text.substr(text.size() - kNoteLineWidth))});
      }
      row += 3;
    }
  }
  return shown;
}

long ReadGridSection(std::vector<std::string>& lines, int count, const SectionMap& map,
                     const std::string& key, Grid& grid) {
  const long first = FindSectionLine(MessageView(lines, count), map, key);
  if (first == 0) return 0;
  // "GAME=1" becomes "1", since GridCharacter accepts only a line that is the piece alone. The key
  // is gone afterwards, so another search will not find this line again.
  lines[first] = lines[first].substr(lines[first].size() - 1);
  const MessageView view(lines, count);
  // Filling runs backwards from (8, 8) on the 64th line to (1, 1) on the key line. Square (2, 3)
  // thus comes from line first + 10, matching the row by row order of AddGridLines.
  long line = first + 63;
  for (int row = 8; row >= 1; --row) {
    grid[row].resize(8, ' ');
    for (int column = 8; column >= 1; --column) {
      Square(grid, row, column) = GridCharacter(view.Line(line--));
    }
  }
  return first;
}

std::vector<std::pair<int, int>> LastMoveSquares(const MessageView& view, const SectionMap& map) {
  std::vector<std::pair<int, int>> squares;
  for (long line = 1; line <= view.LastLine(); ++line) {
    const std::string& text = view.Line(line);
    if (map.IsClaimed(line) || text.find("LASTMOVE=") == std::string::npos) continue;
    const std::string digits = text.size() > 9 ? text.substr(9) : std::string();
    auto value = [&](std::size_t at) {
      return at < digits.size() && IsDigit(digits[at]) ? digits[at] - '0' : 0;
    };
    for (std::size_t j = 0; j < digits.size(); j += 4) {
      // Subtracting from 9 turns the board by half a turn: "6354" gives (3, 6) and (4, 5). A
      // missing digit counts as 0 and gives 9, which lies off the board.
      squares.emplace_back(9 - value(j), 9 - value(j + 1));
      squares.emplace_back(9 - value(j + 2), 9 - value(j + 3));
    }
  }
  return squares;
}

std::vector<std::string> MessageLinesOf(const MessageParts& parts) {
  std::vector<std::string> lines = {parts.header1, parts.header2,     parts.gameDate,
                                    parts.gameId,  parts.moveCounter, parts.status};
  const std::string count = std::to_string(parts.namedPlayerCount);
  lines.push_back("MESS=" + count);
  lines.push_back(parts.sender);
  lines.push_back("ALL");
  lines.push_back(parts.noteLines[0] + parts.noteLines[1] + parts.noteLines[2]);
  lines.push_back(parts.sender);
  lines.push_back(parts.firstRecipient);
  lines.push_back(parts.noteLines[3] + parts.noteLines[4] + parts.noteLines[5]);
  lines.push_back("PLAY=" + count);
  // The names array has only seats 1 and 2, so the clamp keeps a larger count from reading past
  // it.
  for (int k = 1; k <= std::clamp(parts.namedPlayerCount, 0, kPlayerSeats); ++k) {
    lines.push_back(TrimRight(parts.names[k]));
    lines.push_back(parts.flags[k]);
  }
  AddGridLines(lines, "GAME=", parts.pieces);
  AddGridLines(lines, "KINGS=", parts.kings);
  lines.push_back("LASTMOVE=" + parts.lastMove);
  lines.push_back("STOP");
  return lines;
}

std::string JoinMessageLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += ':';
    text += lines[i];
  }
  return text;
}

std::string BuildMessageText(MessageParts parts) {
  ShortenTexts({&parts.header1, &parts.header2}, JoinedLength(parts) - kMessageTextWidth);
  // Still too long here means both headers are already empty. With two players and note lines of
  // 60 characters, the cuts below bring the message to at most 839 characters, separators
  // included.
  if (JoinedLength(parts) > kMessageTextWidth) {
    CapTexts({&parts.gameDate}, 8);
    CapTexts({&parts.gameId}, 15);
    CapTexts({&parts.moveCounter}, 10);
    CapTexts({&parts.sender, &parts.firstRecipient, &parts.names[1], &parts.names[2]}, 25);
    CapTexts({&parts.flags[1], &parts.flags[2], &parts.status}, 1);
    CapTexts({&parts.lastMove}, 4);
  }
  return JoinMessageLines(MessageLinesOf(parts));
}

std::string NextMoveCounter(const std::string& counter) {
  std::size_t at = counter.find_first_not_of(' ');
  if (at == std::string::npos) return "1";
  const bool negative = counter[at] == '-';
  if (counter[at] == '-' || counter[at] == '+') ++at;
  double value = 0;
  for (; at < counter.size() && IsDigit(counter[at]); ++at) {
    // The cap keeps a long run of digits within what lround can return as a long.
    value = std::min(1e9, value * 10 + (counter[at] - '0'));
  }
  // One decimal digit is enough to decide the rounding: "7.5" becomes 8 and returns "9", while
  // "7.49" is read as 7.4 and returns "8".
  if (at + 1 < counter.size() && counter[at] == '.' && IsDigit(counter[at + 1])) {
    value += (counter[at + 1] - '0') / 10.0;
  }
  const long whole = std::lround(negative ? -value : value);
  return std::to_string(whole + 1);
}

}  // namespace keth
