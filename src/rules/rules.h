// The rule book of the game: whether a submitted hop is legal (checks in a fixed order,
// each with its own message), carrying an accepted hop out, and further captures.
#pragma once

#include <string>
#include <string_view>

#include "game/board_state.h"

namespace keth {

// Grid access that never leaves the grid: a square outside rows and columns 1..8, or past
// the end of a short row, reads as a blank; writing there first pads the row to 8 blanks
// and does nothing outside 1..8.
char ReadSquare(const Grid& grid, int row, int column);
void WriteSquare(Grid& grid, int row, int column, char value);

// "1" and "2" are pieces; " " and "W" (and anything else) are none.
bool HoldsPiece(char square);
// The piece on the square is a king: its king mark equals its piece character.
bool IsKing(const BoardState& board, int row, int column);

// The refusal texts, in the order the checks are made.
inline constexpr const char* kChainRefusal =
    "Invalid coordinates, you must select last piece moved.";
inline constexpr const char* kWhiteSquareRefusal =
    "You are not allowed to pick from white squares.";
inline constexpr const char* kNoPieceRefusal = "You must select a piece to move.";
inline constexpr const char* kOwnColourRefusal = "You must select your own colour.";
inline constexpr const char* kLandingRefusal = "You have chosen an invalid square to land on.";
inline constexpr const char* kForcedCaptureRefusal =
    "Invalid move, you are able to take opponents piece";
inline constexpr const char* kBackwardsRefusal =
    "You are not permitted to move backwards with this piece";
inline constexpr const char* kDistanceRefusal = "You can not move more than one square.";

// During a capture sequence (both arguments above 0) the hop must start on that square.
// Returns "" when it does, else the refusal text.
std::string CheckChain(const MoveState& move, int chainRow, int chainCol);

// The verdict on one hop.
struct HopVerdict {
  std::string_view message;  // the refusal text (one of the texts above); "" when accepted
  int CaptureDirection = 0;  // 0 no capture; 1, 2 forward left/right; 3, 4 backward
  int ChainAllowed = 0;      // 1 when another capture may follow (not after landing on row 1)
  bool accepted() const { return message.empty(); }
};

// Checks the hop FROM -> TO of `move` for the player to move. Sets MoveStatus ("OK" or "")
// and clears ResignMark; changes no square.
HopVerdict CheckMove(const BoardState& board, MoveState& move, int currentPlayer);

// The question of the forced-capture scan for a whole position: whether any piece of the
// character `piece` can capture (men forward, kings in all four directions).
bool AnyCapture(const BoardState& board, char piece);

// CheckMove with the scan's answer for this position already known: `moverCanCapture` is
// AnyCapture(board, MoverMark(currentPlayer)). Same checks, order, verdict and effects; for
// callers that put many hops of one position to the checks.
HopVerdict CheckHop(const BoardState& board, MoveState& move, int currentPlayer,
                    bool moverCanCapture);

// Carries out an accepted hop: removes a captured piece, crowns on row 1, moves the piece
// with its king mark and records the hop in LastMoveText.
void ApplyMove(BoardState& board, MoveState& move, int captureDirection);

// 1 when the piece on the square can capture in a direction open to it, else 0.
int FindFurtherCapture(const BoardState& board, int row, int column);

// After an accepted hop to (toRow, toCol) has been carried out on `board`: whether the
// same piece must go on capturing. It must exactly when the hop captured, another capture
// may follow it (it did not land on row 1) and the landed piece can capture again.
bool SequenceContinues(const BoardState& board, const HopVerdict& verdict, int toRow, int toCol);

}  // namespace keth
