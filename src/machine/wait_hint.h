// What the program waits for while it reads keys: a note the game's prompts, lists and
// move entry leave with each ReadKey, so that a host can turn a click into the keys the
// program understands there. Purely informational: the program never reads it back.
#pragma once

#include <cstdint>

namespace keth {

// The board in move entry. Squares are numbered as the grids number them; the square in
// row r, column c covers page pixels squareLeft + (c - 1) * squareWidth onwards and
// squareTop + (r - 1) * squareHeight onwards.
struct BoardHint {
  int squareLeft = 0, squareTop = 0, squareWidth = 0, squareHeight = 0;
  int cursorRow = 0, cursorCol = 0;
  int fromRow = 0, fromCol = 0;
  int toRow = 0, toCol = 0;
  int phase = 0;  // 1: the arrow keys move FROM with the cursor; 2: they move TO
  // Bit 8 (row - 1) + (column - 1) of each: a piece of the player to move, and a dark
  // square without a piece (where a hop may land).
  std::uint64_t ownPieces = 0;
  std::uint64_t openSquares = 0;

  static constexpr std::uint64_t Bit(int row, int column) {
    return std::uint64_t{1} << (8 * (row - 1) + (column - 1));
  }
  bool operator==(const BoardHint&) const = default;
};

// A list of ten rows a page with a highlight that the cursor keys move.
struct ListHint {
  int firstTextRow = 0;  // the text row of the page's first row; one text row each
  int firstTextColumn = 0, lastTextColumn = 0;
  int highlighted = 0;  // 1..10
  int filledRows = 0;   // the rows of this page that hold an entry, from the first
  bool earlierPage = false;
  bool laterPage = false;  // a page after this one holds entries
  bool operator==(const ListHint&) const = default;
};

// The framed prompt box's rectangle on the page, corners included.
struct HintBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const HintBox&) const = default;
};

struct WaitHint {
  enum class Wait : std::uint8_t {
    Other,         // nothing a click stands for: a question only a typed key answers, a
                   // text field, or a wait that leaves no note
    Message,       // a message that any key takes away (goKey stands for one)
    TurnQuestion,  // the question that starts a turn: any key goes on to the move
    MoveEntry,     // the move entry's key loop (board)
    MoveConfirm,   // the question after TO: Enter submits the hop, another key goes back
                   // to choosing FROM (board, box)
    List,          // a list whose highlight the cursor keys move and Enter chooses (list)
  };
  Wait wait = Wait::Other;
  char goKey = ' ';
  HintBox box{};
  BoardHint board{};
  ListHint list{};
  bool operator==(const WaitHint&) const = default;
};

inline WaitHint MessageHint(char goKey = ' ') {
  WaitHint hint;
  hint.wait = WaitHint::Wait::Message;
  hint.goKey = goKey;
  return hint;
}

inline WaitHint TurnQuestionHint() {
  WaitHint hint;
  hint.wait = WaitHint::Wait::TurnQuestion;
  return hint;
}

}  // namespace keth
