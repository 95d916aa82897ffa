// The check: a position without moves is lost at once; otherwise its value is the best its
// moves reach: the quickest win, else a draw when a move draws, else the longest loss.
#include "engine/endgame_check.h"

#include <algorithm>

#include "bitboard/moves.h"

namespace keth::engine {

using bitboard::Position;

namespace {

// The value of a position from the values after its moves.
TableValue ValueFromMoves(const EndgameTables& tables, const Position& p) {
  bitboard::MoveList moves;
  bitboard::GenerateMoves(p, tables.rules(), moves);
  // Every move of a non-empty list sets shortestWin, draw or longestLoss, so this early return is
  // what keeps the -1 of longestLoss from ever reaching the last line.
  if (moves.empty()) return {TableValue::Kind::Loss, 0};
  int shortestWin = -1;
  int longestLoss = -1;
  bool draw = false;
  for (const bitboard::Move& move : moves) {
    const Position after = bitboard::Played(p, move);
    // A move that takes the last enemy piece leads to a position no slice holds, and Probe would
    // answer a draw for it. It is valued here as a loss in 0 instead, which makes the move a win
    // in 1.
    const TableValue next = after.Pieces(after.toMove) == 0 ? TableValue{TableValue::Kind::Loss, 0}
                                                            : tables.Probe(after);
    // Values after a move are seen from the opponent's side, so they turn round and grow by one
    // ply: replies lost in 4 and 8 give a win in 5, while replies won in 3 and 7 give a loss in 8.
    if (next.kind == TableValue::Kind::Loss) {
      if (shortestWin < 0 || next.plies + 1 < shortestWin) shortestWin = next.plies + 1;
    } else if (next.kind == TableValue::Kind::Draw) {
      draw = true;
    } else {
      longestLoss = std::max(longestLoss, next.plies + 1);
    }
  }
  if (shortestWin >= 0) return {TableValue::Kind::Win, shortestWin};
  if (draw) return {};
  return {TableValue::Kind::Loss, longestLoss};
}

std::string Describe(const TableValue& value) {
  switch (value.kind) {
    case TableValue::Kind::Win:
      return "a win in " + std::to_string(value.plies);
    case TableValue::Kind::Loss:
      return "a loss in " + std::to_string(value.plies);
    case TableValue::Kind::Draw:
      break;
  }
  return "a draw";
}

}  // namespace

TableCheck CheckTables(const EndgameTables& tables,
                       const std::function<void(const Material&)>& progress) {
  TableCheck check;
  for (const Material& material : EndgameTables::BuildOrder(tables.pieces())) {
    const SliceIndex index(material);
    for (std::uint64_t i = 0; i < index.size(); ++i) {
      const std::optional<Position> p = index.PositionAt(i);
      // Numbers that name no position are passed over, so check.positions can end below the
      // tables' PositionCount().
      if (!p) continue;
      ++check.positions;
      const TableValue stored = tables.Probe(*p);
      const TableValue expected = ValueFromMoves(tables, *p);
      // Only the first mismatch is described, but the loop goes on so that the counts still cover
      // every position.
      if (!(stored == expected) && check.problem.empty()) {
        check.problem = bitboard::PositionText(*p) + " (" + material.Name() + ") holds " +
                        Describe(stored) + " but its moves give " + Describe(expected);
      }
      if (stored.kind == TableValue::Kind::Win) {
        ++check.wins;
        check.longestWin = std::max(check.longestWin, stored.plies);
      } else if (stored.kind == TableValue::Kind::Loss) {
        ++check.losses;
      } else {
        ++check.draws;
      }
    }
    if (progress) progress(material);
  }
  return check;
}

}  // namespace keth::engine
