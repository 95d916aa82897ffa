// Test support for the companion's move check and export: real game messages, written by
// the game itself in one in-process run per move at the station of the player to move,
// and edits of their board lines as a tampering peer would make them.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "exchange/message_grammar.h"
#include "exchange/message_text.h"
#include "machine/texts.h"
#include "players/config_records.h"
#include "rules/board_model.h"
#include "support/station_support.h"
#include "support/whole_game.h"

namespace keth::test {

// The outbound record of one run: the message text, its status and addressee.
struct RunReply {
  bool written = false;
  std::string text;
  char status = 0;
  std::string addressee;
};

// One run at the station of `localUser`: a new game against `opponent` when `incoming` is
// empty, else the message received from the opponent; `keys` are typed in order.
inline RunReply PlayStationRun(const std::string& localUser, const std::string& opponent,
                               const std::optional<std::string>& incoming,
                               const std::string& keys) {
  Station s;
  s.WriteArtwork();
  BbsFields bbs;
  bbs.name = "HOME";
  bbs.format = "QWK";
  s.WriteConfig({SoundRecord("OFF"), LocalUserRecord(localUser), PlayerRecordBytes(opponent),
                 BbsRecord(bbs)});
  s.WriteInbound(incoming ? InRecordBytes("GAME MESSAGE", opponent, *incoming)
                          : InRecordBytes("NEW GAME", "LEAGUE", "GAME 7"));
  s.Type(keys);
  RunReply reply;
  if (!RunProgram(s) || !s.Exists("KETH/KETH-OUT.DAT")) return reply;
  const std::string record = s.Outbound();
  if (record.size() != kOutRecordLength) return reply;
  reply.written = true;
  reply.text = TrimRight(record.substr(0, 1500));
  reply.addressee = TrimRight(record.substr(1500, 25));
  reply.status = record[1525];
  return reply;
}

// The keys of a move such as "B4D6+D6F8" (hops as the mover reads the squares): a key
// answers the prompt before each further capture.
inline std::string MoveKeys(const std::string& move) {
  std::string keys;
  for (char c : move) keys += c == '+' ? ' ' : c;
  return keys;
}

// A run on a game in progress: Enter at the message, a key at the move prompt, the move,
// a key at the notice after it, no note.
inline std::string TurnKeys(const std::string& move) {
  return "\r " + MoveKeys(move) + " N";
}
// The first run of a new game: the opponent and the BBS chosen, then as above.
inline std::string FirstTurnKeys(const std::string& move) {
  return "\r\r " + MoveKeys(move) + " N";
}
// A resignation, after the hops of `partial` (a part of a capture sequence) if any.
inline std::string ResignKeys(const std::string& partial = "") {
  return "\r " + (partial.empty() ? "" : MoveKeys(partial) + " ") + "\x1bY N";
}

inline const char* MoverOf(std::size_t index) {
  return index % 2 == 0 ? "ALPHA" : "BRAVO";
}
inline const char* OpponentOf(std::size_t index) {
  return index % 2 == 0 ? "BRAVO" : "ALPHA";
}

// The messages of the first `count` moves of the whole game, each written by the game at
// the mover's station; `last` replaces the keys of the last run (a resignation, say).
inline std::vector<RunReply> PlayGame(std::size_t count, const std::string& last = "") {
  std::vector<RunReply> replies;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& move = WholeGameMoves()[i];
    std::string keys = i == 0 ? FirstTurnKeys(move) : TurnKeys(move);
    if (i + 1 == count && !last.empty()) keys = last;
    const std::optional<std::string> incoming =
        i == 0 ? std::nullopt : std::optional<std::string>(replies.back().text);
    replies.push_back(PlayStationRun(MoverOf(i), OpponentOf(i), incoming, keys));
    EXPECT_TRUE(replies.back().written) << "move " << i + 1 << " " << move;
    if (!replies.back().written) break;
  }
  return replies;
}

// The whole game, played once for all tests of a program.
inline const std::vector<RunReply>& WholeGame() {
  static const std::vector<RunReply> game = PlayGame(WholeGameMoves().size());
  return game;
}

// ---- Edits of a message's board and king lines. ----

// The lines of a text (index 0 unused) and their count, cut as the game cuts them.
struct MessageLineSet {
  std::vector<std::string> lines;
  int count = 0;
  explicit MessageLineSet(const std::string& text) { count = SplitMessageLines(text, lines); }
  std::string Text() const {
    return JoinMessageLines(std::vector<std::string>(lines.begin() + 1, lines.begin() + count + 1));
  }
};

// A square named as the game shows it ("D4") on the grids of a message written from
// `side`: its board and king lines (line 19 is "GAME=" and square (1, 1), line 83
// "KINGS=" and square (1, 1)).
struct MessageSquare {
  int boardLine = 0;
  int kingLine = 0;
};
inline MessageSquare SquareLines(const std::string& name, int side) {
  const GridSquare square = TypedSquare(name[0], name[1], side);
  const int index = 8 * (square.row - 1) + (square.column - 1);
  return {19 + index, 83 + index};
}

// One edit: the square's piece and king characters; " " clears a square.
struct SquareEdit {
  std::string square;
  char piece = ' ';
  char king = ' ';
};

inline std::string EditedBoard(const std::string& text, int side,
                               const std::vector<SquareEdit>& edits) {
  MessageLineSet set(text);
  for (const SquareEdit& e : edits) {
    const MessageSquare at = SquareLines(e.square, side);
    const bool first = at.boardLine == 19;
    set.lines[at.boardLine] = (first ? "GAME=" : "") + std::string(1, e.piece);
    set.lines[at.kingLine] = (first ? "KINGS=" : "") + std::string(1, e.king);
  }
  return set.Text();
}

// The text with line `number` (from 1) replaced.
inline std::string WithLine(const std::string& text, int number, const std::string& line) {
  MessageLineSet set(text);
  set.lines[number] = line;
  return set.Text();
}

}  // namespace keth::test
