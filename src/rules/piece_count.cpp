// Counting both sides' pieces on the board and condensing the counts into the result
// code that words the end of a game by mail.
#include "rules/piece_count.h"

#include "rules/rules.h"

namespace keth {

int CountPieces(const BoardState& board) {
  int n1 = 0;  // player two's pieces, "1"
  int n2 = 0;  // player one's pieces, "2"
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 8; ++column) {
      const char piece = ReadSquare(board.PieceGrid, row, column);
      n1 += piece == '1';
      n2 += piece == '2';
    }
  }
  // The steps overrule one another in this order.
  int result = 0;
  if (n1 < n2) result = 2;
  if (n1 > n2) result = 1;
  if (n1 != 0 && n2 != 0) result = 0;
  if (n1 == n2) result = 999;
  return result;
}

}  // namespace keth
