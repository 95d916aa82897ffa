// The legal-move generator: every hop a piece could make (one or two squares diagonally)
// is put to the rule checks, carried out by the rules when accepted, and a capture goes
// on hop by hop for as long as the continuation rule asks for another capture.
#include "rules/move_generator.h"

#include "rules/rules.h"

namespace keth {

namespace {

// The diagonal offsets of every hop the checks can accept, a step of one square or a
// capture of two, in the order of the landing squares (row by row, then column). Any
// other hop is refused by the checks.
constexpr int kHopOffsets[8][2] = {{-2, -2}, {-2, 2}, {-1, -1}, {-1, 1},
                                   {1, -1},  {1, 1},  {2, -2},  {2, 2}};

// One walk over the moves of a position. Without `moves` the walk only counts: a plain
// hop ends its move at once, so it is counted without being carried out.
struct Search {
  int player = 0;
  std::vector<Hop> path;
  std::vector<LegalMove>* moves = nullptr;
  std::size_t count = 0;
};

void ExtendFrom(Search& s, const BoardState& board, bool canCapture, int fromRow, int fromCol,
                bool inSequence);

// The hop in `move` has been accepted: carry it out, then end the move or go on capturing.
void TakeHop(Search& s, const BoardState& board, const MoveState& move, const HopVerdict& verdict) {
  if (verdict.CaptureDirection == 0 && s.moves == nullptr) {
    ++s.count;
    return;
  }
  BoardState next = board;
  MoveState applied = move;
  ApplyMove(next, applied, verdict.CaptureDirection);
  s.path.push_back(
      Hop{move.FromRow, move.FromCol, move.ToRow, move.ToCol, verdict.CaptureDirection});
  if (SequenceContinues(next, verdict, move.ToRow, move.ToCol)) {
    ExtendFrom(s, next, AnyCapture(next, MoverMark(s.player)), move.ToRow, move.ToCol, true);
  } else {
    ++s.count;
    if (s.moves != nullptr) s.moves->push_back(LegalMove{s.path, std::move(next)});
  }
  s.path.pop_back();
}

// Every hop of the piece on (fromRow, fromCol) put to the checks; `canCapture` is the
// forced-capture answer for `board`. In a sequence the hop must also pass the chain check.
void ExtendFrom(Search& s, const BoardState& board, bool canCapture, int fromRow, int fromCol,
                bool inSequence) {
  MoveState move;
  move.FromRow = fromRow;
  move.FromCol = fromCol;
  for (const auto& [dRow, dCol] : kHopOffsets) {
    move.ToRow = fromRow + dRow;
    move.ToCol = fromCol + dCol;
    if (move.ToRow < 1 || move.ToRow > 8 || move.ToCol < 1 || move.ToCol > 8) continue;
    if (inSequence && !CheckChain(move, fromRow, fromCol).empty()) continue;
    const HopVerdict verdict = CheckHop(board, move, s.player, canCapture);
    if (verdict.accepted()) TakeHop(s, board, move, verdict);
  }
}

void Walk(Search& s, const BoardState& board) {
  const char mover = MoverMark(s.player);
  const bool canCapture = AnyCapture(board, mover);
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 8; ++column) {
      if (ReadSquare(board.PieceGrid, row, column) == mover) {
        ExtendFrom(s, board, canCapture, row, column, false);
      }
    }
  }
}

}  // namespace

GridSquare JumpedSquare(const Hop& hop) {
  if (hop.CaptureDirection == 0) return GridSquare{};
  return GridSquare{(hop.fromRow + hop.toRow) / 2, (hop.fromCol + hop.toCol) / 2};
}

std::vector<LegalMove> LegalMoves(const BoardState& board, int currentPlayer) {
  std::vector<LegalMove> moves;
  moves.reserve(16);
  Search search;
  search.player = currentPlayer;
  search.moves = &moves;
  Walk(search, board);
  return moves;
}

std::size_t CountLegalMoves(const BoardState& board, int currentPlayer) {
  Search search;
  search.player = currentPlayer;
  Walk(search, board);
  return search.count;
}

BoardState PositionAfterHops(const BoardState& board, const std::vector<Hop>& hops,
                             std::size_t count) {
  BoardState position = board;
  for (std::size_t i = 0; i < count && i < hops.size(); ++i) {
    MoveState move;
    move.FromRow = hops[i].fromRow;
    move.FromCol = hops[i].fromCol;
    move.ToRow = hops[i].toRow;
    move.ToCol = hops[i].toCol;
    ApplyMove(position, move, hops[i].CaptureDirection);
  }
  return position;
}

std::uint64_t Perft(const BoardState& board, int currentPlayer, int depth) {
  if (depth <= 0) return 1;
  if (depth == 1) return CountLegalMoves(board, currentPlayer);
  std::uint64_t leaves = 0;
  for (LegalMove& move : LegalMoves(board, currentPlayer)) {
    TurnBoard(move.after);
    leaves += Perft(move.after, currentPlayer == 1 ? 2 : 1, depth - 1);
  }
  return leaves;
}

}  // namespace keth
