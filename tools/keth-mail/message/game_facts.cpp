// The opponent, the notes, the pieces left and the archive key of a game message, read
// through the game's message grammar.
#include "message/game_facts.h"

#include <algorithm>
#include <cstdio>

#include "exchange/message_text.h"
#include "machine/texts.h"
#include "message/game_block.h"

namespace keth::mail {

namespace {

bool KeyCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-';
}

}  // namespace

std::string StatusText(const MessageFacts& facts) {
  return facts.status.value_or("");
}

std::string OpponentOf(const MessageFacts& facts, const std::string& name) {
  const int seat = SeatOf(facts, name);
  // The seats are 1 and 2, so 3 - seat is the other one: 3 - 1 = 2 and 3 - 2 = 1. Seat 0 must be
  // caught first, since it would index past the array.
  return seat == 0 ? std::string() : facts.players[3 - seat];
}

std::vector<NoteScreenLine> NotesFor(const std::string& text, const std::string& reader) {
  std::vector<std::string> lines;
  const int count = SplitMessageLines(text, lines);
  const MessageView view(lines, count);
  return NoteDisplayLines(view, MapSections(view), reader);
}

std::vector<MessageNote> NotesOf(const std::string& text) {
  std::vector<std::string> lines;
  const int count = SplitMessageLines(text, lines);
  const MessageView view(lines, count);
  std::vector<MessageNote> notes;
  for (const long key : MapSections(view).noteKeys) {
    // A count above 2 is read as 2, and a count of 0 skips the loop. Each block takes three lines
    // after the key line (from, to, body): block 1 is at key + 1 to key + 3, block 2 at key + 4 to
    // key + 6.
    const long blocks = std::min<long>(DigitNumber(view.Line(key)), 2);
    for (long k = 1; k <= blocks; ++k) {
      MessageNote note{
          TrimRight(view.Line(key + 3 * k - 2)), TrimRight(view.Line(key + 3 * k - 1)), {}};
      const std::string& body = view.Line(key + 3 * k);
      for (std::size_t at = 0; at < body.size(); at += kNoteLineWidth) {
        const std::string line = TrimRight(body.substr(at, kNoteLineWidth));
        if (!line.empty()) note.lines.push_back(line);
      }
      if (!note.lines.empty()) notes.push_back(note);
    }
  }
  return notes;
}

std::array<int, 3> PieceCounts(const MessageFacts& facts) {
  std::array<int, 3> counts{};
  for (int row = 1; row <= 8; ++row) {
    for (char c : facts.grids.PieceGrid[row]) {
      if (c == '2') ++counts[1];
      if (c == '1') ++counts[2];
    }
  }
  return counts;
}

std::string GameKeyOf(const MessageFacts& facts) {
  bool changed = false;
  auto part = [&](const std::string& text) {
    std::string safe;
    for (char c : text) {
      // "_" is no key character itself, so a "_" in the text also counts as a change. A key
      // without a checksum therefore holds just the one "_" that joins its parts.
      safe += KeyCharacter(c) ? c : '_';
      changed = changed || !KeyCharacter(c);
    }
    return safe;
  };
  std::string key = part(facts.gameDate) + "_" + part(facts.gameId);
  // A folder name starting with "." is hidden ("." and ".." are special), one starting
  // with "-" reads as an option on a command line.
  if (key[0] == '.' || key[0] == '-') key[0] = '_', changed = true;
  if (!changed && key.size() <= 48) return key;
  char sum[12];
  // The sum is taken over the raw text, so that games whose cleaned keys look alike, such as "a/b"
  // and "a:b", still get different folders.
  std::snprintf(sum, sizeof sum, "%08x",
                static_cast<unsigned>(TextChecksum(facts.gameDate + ":" + facts.gameId)));
  return key.substr(0, 40) + "~" + sum;
}

}  // namespace keth::mail
