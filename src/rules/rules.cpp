// The rule book of the game: the checks of a hop in their fixed order, carrying an
// accepted hop out, and whether the piece that captured can capture again.
#include "rules/rules.h"

#include <cstdlib>

#include "rules/board_model.h"

namespace keth {

namespace {

bool OnBoard(int row, int column) {
  return row >= 1 && row <= 8 && column >= 1 && column <= 8;
}

// Row and column steps of the four capture directions: 1 and 2 toward row 1, 3 and 4 back.
int RowStep(int direction) {
  return direction <= 2 ? -1 : 1;
}
int ColumnStep(int direction) {
  return direction % 2 == 1 ? -1 : 1;
}

// A capture in `direction` exists for the piece on (row, column): the landing square is on
// the board and empty, and the square jumped over holds a piece of the other character.
bool CaptureExists(const BoardState& board, int row, int column, int direction) {
  const int overRow = row + RowStep(direction);
  const int overCol = column + ColumnStep(direction);
  const int landRow = row + 2 * RowStep(direction);
  const int landCol = column + 2 * ColumnStep(direction);
  if (!OnBoard(landRow, landCol)) return false;
  const char over = ReadSquare(board.PieceGrid, overRow, overCol);
  return HoldsPiece(over) && over != ReadSquare(board.PieceGrid, row, column) &&
         !HoldsPiece(ReadSquare(board.PieceGrid, landRow, landCol));
}

// The directions a piece may capture in: men forward only, kings all four.
int LastDirection(const BoardState& board, int row, int column) {
  return IsKing(board, row, column) ? 4 : 2;
}

// The capture that the hop FROM -> TO itself is: its direction when the FROM piece can
// capture in a direction open to it and lands on TO, else 0.
int HopCaptureDirection(const BoardState& board, const MoveState& move) {
  for (int d = 1; d <= LastDirection(board, move.FromRow, move.FromCol); ++d) {
    const bool landsOnTo = move.FromRow + 2 * RowStep(d) == move.ToRow &&
                           move.FromCol + 2 * ColumnStep(d) == move.ToCol;
    if (landsOnTo && CaptureExists(board, move.FromRow, move.FromCol, d)) return d;
  }
  return 0;
}

// Checks 2 to 5: the squares chosen. "" when they may be used.
std::string_view CheckSquares(const BoardState& board, const MoveState& move, int currentPlayer) {
  const char from = ReadSquare(board.PieceGrid, move.FromRow, move.FromCol);
  const char to = ReadSquare(board.PieceGrid, move.ToRow, move.ToCol);
  if (from == 'W') return kWhiteSquareRefusal;
  if (!HoldsPiece(from)) return kNoPieceRefusal;
  if (from != MoverMark(currentPlayer)) return kOwnColourRefusal;
  if (HoldsPiece(to) || to == 'W' || !OnBoard(move.ToRow, move.ToCol)) return kLandingRefusal;
  return "";
}

// Checks 7 and 8, for a hop that passed the forced-capture check: men never go backwards,
// and only a capture goes further than one square diagonally.
std::string_view CheckDirectionAndDistance(const BoardState& board, const MoveState& move,
                                           int captureDirection) {
  if (!IsKing(board, move.FromRow, move.FromCol) && move.ToRow > move.FromRow) {
    return kBackwardsRefusal;
  }
  const bool oneStep =
      std::abs(move.ToRow - move.FromRow) == 1 && std::abs(move.ToCol - move.FromCol) == 1;
  if (captureDirection == 0 && !oneStep) return kDistanceRefusal;
  return "";
}

// The checks in their order. The forced-capture check visits every piece of the mover for
// a capture and stops at the one the hop itself is: a capturing hop always passes, any
// other hop passes only when no piece of the mover can capture. That is the hop's own
// capture direction together with the position's AnyCapture answer, which a caller that
// checks many hops of one position passes in (`moverCanCapture`; null: found here).
HopVerdict CheckHopWith(const BoardState& board, MoveState& move, int currentPlayer,
                        const bool* moverCanCapture) {
  move.MoveStatus = "";
  move.ResignMark = "";
  HopVerdict verdict;
  verdict.message = CheckSquares(board, move, currentPlayer);
  if (!verdict.accepted()) return verdict;
  verdict.CaptureDirection = HopCaptureDirection(board, move);
  const bool canCapture =
      moverCanCapture != nullptr ? *moverCanCapture : AnyCapture(board, MoverMark(currentPlayer));
  if (verdict.CaptureDirection == 0 && canCapture) {
    verdict.message = kForcedCaptureRefusal;
    return verdict;
  }
  verdict.message = CheckDirectionAndDistance(board, move, verdict.CaptureDirection);
  if (!verdict.accepted()) return verdict;
  move.MoveStatus = "OK";
  verdict.ChainAllowed = move.ToRow == 1 ? 0 : 1;
  return verdict;
}

}  // namespace

char ReadSquare(const Grid& grid, int row, int column) {
  if (!OnBoard(row, column)) return ' ';
  const std::string& text = grid[row];
  return static_cast<std::size_t>(column) <= text.size() ? text[column - 1] : ' ';
}

void WriteSquare(Grid& grid, int row, int column, char value) {
  if (!OnBoard(row, column)) return;
  if (grid[row].size() < 8) grid[row].resize(8, ' ');
  grid[row][column - 1] = value;
}

bool HoldsPiece(char square) {
  return square == '1' || square == '2';
}

bool IsKing(const BoardState& board, int row, int column) {
  const char piece = ReadSquare(board.PieceGrid, row, column);
  return HoldsPiece(piece) && ReadSquare(board.KingGrid, row, column) == piece;
}

std::string CheckChain(const MoveState& move, int chainRow, int chainCol) {
  if (chainRow > 0 && chainCol > 0 && (move.FromRow != chainRow || move.FromCol != chainCol)) {
    return kChainRefusal;
  }
  return "";
}

HopVerdict CheckMove(const BoardState& board, MoveState& move, int currentPlayer) {
  return CheckHopWith(board, move, currentPlayer, nullptr);
}

HopVerdict CheckHop(const BoardState& board, MoveState& move, int currentPlayer,
                    bool moverCanCapture) {
  return CheckHopWith(board, move, currentPlayer, &moverCanCapture);
}

bool AnyCapture(const BoardState& board, char piece) {
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 8; ++column) {
      if (ReadSquare(board.PieceGrid, row, column) != piece) continue;
      if (FindFurtherCapture(board, row, column) == 1) return true;
    }
  }
  return false;
}

void ApplyMove(BoardState& board, MoveState& move, int captureDirection) {
  if (captureDirection >= 1 && captureDirection <= 4) {
    const int overRow = move.FromRow + RowStep(captureDirection);
    const int overCol = move.FromCol + ColumnStep(captureDirection);
    WriteSquare(board.PieceGrid, overRow, overCol, ' ');
    WriteSquare(board.KingGrid, overRow, overCol, '0');
  }
  if (move.ToRow == 1) {
    WriteSquare(board.KingGrid, move.ToRow, move.ToCol,
                ReadSquare(board.PieceGrid, move.FromRow, move.FromCol));
  }
  const char piece = ReadSquare(board.PieceGrid, move.FromRow, move.FromCol);
  const char king = ReadSquare(board.KingGrid, move.FromRow, move.FromCol);
  WriteSquare(board.PieceGrid, move.FromRow, move.FromCol, ' ');
  WriteSquare(board.PieceGrid, move.ToRow, move.ToCol, piece);
  WriteSquare(board.KingGrid, move.FromRow, move.FromCol, '0');
  if (!HoldsPiece(ReadSquare(board.KingGrid, move.ToRow, move.ToCol))) {
    WriteSquare(board.KingGrid, move.ToRow, move.ToCol, king);
  }
  move.LastMoveText = std::to_string(move.FromRow) + std::to_string(move.FromCol) +
                      std::to_string(move.ToRow) + std::to_string(move.ToCol);
}

int FindFurtherCapture(const BoardState& board, int row, int column) {
  for (int d = 1; d <= LastDirection(board, row, column); ++d) {
    if (CaptureExists(board, row, column, d)) return 1;
  }
  return 0;
}

bool SequenceContinues(const BoardState& board, const HopVerdict& verdict, int toRow, int toCol) {
  const int captureAvailable =
      verdict.ChainAllowed == 1 ? FindFurtherCapture(board, toRow, toCol) : 0;
  return captureAvailable == 1 && verdict.CaptureDirection != 0;
}

}  // namespace keth
