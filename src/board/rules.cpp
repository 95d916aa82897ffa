// The rule book of the game: the checks of a hop in their fixed order, carrying an
// accepted hop out, and whether the piece that captured can capture again.
#include "board/rules.h"

#include <cstdlib>

#include "board/board_model.h"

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

// The forced-capture scan. Returns the direction when the hop itself is a capture, 0 when
// it is not and no piece of the mover can capture, and -1 when it is not but one can.
int ScanCaptures(const BoardState& board, const MoveState& move, char piece) {
  bool seen = false;
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 8; ++column) {
      if (ReadSquare(board.PieceGrid, row, column) != piece) continue;
      for (int d = 1; d <= LastDirection(board, row, column); ++d) {
        if (!CaptureExists(board, row, column, d)) continue;
        seen = true;
        const bool isHop = row == move.FromRow && column == move.FromCol &&
                           row + 2 * RowStep(d) == move.ToRow &&
                           column + 2 * ColumnStep(d) == move.ToCol;
        if (isHop) return d;
      }
    }
  }
  return seen ? -1 : 0;
}

// Checks 2 to 5: the squares chosen. "" when they may be used.
std::string CheckSquares(const BoardState& board, const MoveState& move, int currentPlayer) {
  const char from = ReadSquare(board.PieceGrid, move.FromRow, move.FromCol);
  const char to = ReadSquare(board.PieceGrid, move.ToRow, move.ToCol);
  if (from == 'W') return kWhiteSquareRefusal;
  if (!HoldsPiece(from)) return kNoPieceRefusal;
  if (from != MoverMark(currentPlayer)) return kOwnColourRefusal;
  if (HoldsPiece(to) || to == 'W' || !OnBoard(move.ToRow, move.ToCol)) return kLandingRefusal;
  return "";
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
  move.MoveStatus = "";
  move.ResignMark = "";
  HopVerdict verdict;
  verdict.message = CheckSquares(board, move, currentPlayer);
  if (!verdict.accepted()) return verdict;
  const int scan =
      ScanCaptures(board, move, ReadSquare(board.PieceGrid, move.FromRow, move.FromCol));
  if (scan < 0) {
    verdict.message = kForcedCaptureRefusal;
    return verdict;
  }
  verdict.CaptureDirection = scan;
  if (!IsKing(board, move.FromRow, move.FromCol) && move.ToRow > move.FromRow) {
    verdict.message = kBackwardsRefusal;
    return verdict;
  }
  const bool oneStep =
      std::abs(move.ToRow - move.FromRow) == 1 && std::abs(move.ToCol - move.FromCol) == 1;
  if (verdict.CaptureDirection == 0 && !oneStep) {
    verdict.message = kDistanceRefusal;
    return verdict;
  }
  move.MoveStatus = "OK";
  verdict.ChainAllowed = move.ToRow == 1 ? 0 : 1;
  return verdict;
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

}  // namespace keth
