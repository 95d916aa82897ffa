// Test support: a game read from a PDN file played through the game's rules, hop by hop
// as move entry submits them, for the tests that export games and read them back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/pdn.h"
#include "rules/board_model.h"
#include "rules/rules.h"

namespace keth::mail {

// Plays a read game through the rules, hop by hop as move entry submits them, from the
// starting position; returns the position from player one's side. Fails the test on the
// first hop the rules refuse, or a move that stops while it must go on (or goes on while
// it may not).
inline BoardState Replay(const PdnGame& game) {
  BoardState board;
  InitBoard(board);
  int player = 1;
  for (std::size_t m = 0; m < game.moves.size(); ++m) {
    const std::vector<int>& squares = game.moves[m].squares;
    int chainRow = 0;
    int chainCol = 0;
    for (std::size_t h = 0; h + 1 < squares.size(); ++h) {
      SCOPED_TRACE("move " + std::to_string(m + 1) + " hop " + std::to_string(h + 1));
      GridSquare from = PlayerOneSquare(squares[h]);
      GridSquare to = PlayerOneSquare(squares[h + 1]);
      if (player == 2) {
        from = {9 - from.row, 9 - from.column};
        to = {9 - to.row, 9 - to.column};
      }
      MoveState move;
      move.FromRow = from.row;
      move.FromCol = from.column;
      move.ToRow = to.row;
      move.ToCol = to.column;
      EXPECT_EQ(CheckChain(move, chainRow, chainCol), "");
      const HopVerdict verdict = CheckMove(board, move, player);
      EXPECT_TRUE(verdict.accepted()) << verdict.message;
      if (!verdict.accepted()) return board;
      ApplyMove(board, move, verdict.CaptureDirection);
      const bool last = h + 2 == squares.size();
      EXPECT_EQ(SequenceContinues(board, verdict, to.row, to.column), !last);
      chainRow = to.row;
      chainCol = to.column;
    }
    TurnBoard(board);
    player = player == 1 ? 2 : 1;
  }
  if (player == 2) TurnBoard(board);
  return board;
}

}  // namespace keth::mail
