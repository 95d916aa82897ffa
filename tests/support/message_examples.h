// Messages for the mail tests: the parts of the worked example (ALPHA's first move
// against BRAVO) and its expected text, built line by line from the table of the grammar.
#pragma once

#include <string>
#include <vector>

#include "exchange/message_grammar.h"
#include "exchange/reply.h"
#include "support/message_lines.h"

namespace keth::test {

// The board after ALPHA's man went from (6, 1) to (5, 2), turned round for BRAVO.
inline Grid WorkedExamplePieces() {
  return {"",         "W2W2W2W2", "2W2W2W2W", "W2W2W2W ", " W W W2W",
          "W W W W ", "1W1W1W1W", "W1W1W1W1", "1W1W1W1W"};
}
inline Grid WorkedExampleKings() {
  return {"",         "0N0N0N0N", "N0N0N0N0", "0N0N0N00", "N0N0N0N0",
          "0N0N0N0N", "N0N0N0N0", "0N0N0N0N", "N0N0N0N0"};
}

inline MessageParts WorkedExampleParts() {
  MessageParts parts;
  parts.header1 = "X";
  parts.header2 = "Y";
  parts.gameDate = GameDateOf("03-07-1994");
  parts.gameId = UniqueNameOf("14:05:33", 12.5 / 200000);
  parts.moveCounter = "1";
  parts.status = "P";
  parts.namedPlayerCount = 2;
  parts.sender = "ALPHA";
  parts.firstRecipient = "BRAVO";
  parts.noteLines.fill(std::string(60, ' '));
  parts.names = {"", "ALPHA", "BRAVO"};
  parts.flags = {"", "Y", "Y"};
  parts.pieces = WorkedExamplePieces();
  parts.kings = WorkedExampleKings();
  parts.lastMove = "6152";
  return parts;
}

// The worked example's text, character for character: the 148 lines of the table joined
// by ":", each board and king row written out square by square.
inline std::string WorkedExampleText() {
  const std::string blanks(180, ' ');
  return "X:Y:07-03-94:14.05.33.12:1:P:MESS=2:ALPHA:ALL:" + blanks + ":ALPHA:BRAVO:" + blanks +
         ":PLAY=2:ALPHA:Y:BRAVO:Y:"
         "GAME="
         "W:2:W:2:W:2:W:2:"
         "2:W:2:W:2:W:2:W:"
         "W:2:W:2:W:2:W: :"
         " :W: :W: :W:2:W:"
         "W: :W: :W: :W: :"
         "1:W:1:W:1:W:1:W:"
         "W:1:W:1:W:1:W:1:"
         "1:W:1:W:1:W:1:W:"
         "KINGS="
         "0:N:0:N:0:N:0:N:"
         "N:0:N:0:N:0:N:0:"
         "0:N:0:N:0:N:0:0:"
         "N:0:N:0:N:0:N:0:"
         "0:N:0:N:0:N:0:N:"
         "N:0:N:0:N:0:N:0:"
         "0:N:0:N:0:N:0:N:"
         "N:0:N:0:N:0:N:0:"
         "LASTMOVE=6152:STOP";
}

// The worked example's 148 lines (index 0 is line 1).
inline std::vector<std::string> WorkedExampleLines() {
  return LinesOf(WorkedExampleText());
}

}  // namespace keth::test
