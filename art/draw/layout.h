// Where the game draws on its screen, and where the bundled artwork puts its frames
// and captions around those places.
#pragma once

#include "canvas.h"

namespace keth::draw {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 350;

// Text cell (row, column) of the 25 x 80 grid, counted from 1.
inline Rect Cell(int row, int column) {
  return {8 * (column - 1), 14 * (row - 1), 8 * column - 1, 14 * row - 1};
}

// Board square (row, column), 28 x 28 pixels, and the one-pixel ring the cursor uses.
inline Rect Square(int row, int column) {
  return {30 * column + 51, 29 * row + 16, 30 * column + 78, 29 * row + 43};
}
inline constexpr Rect kCursorArea = {80, 44, 319, 276};

// The black field inside the board frame: squares, cursor ring, column header (row 3
// from column 12) and row labels (column 42, rows 5 to 19).
inline constexpr Rect kBoardField = {76, 21, 340, 276};
inline constexpr Rect kBoardFrame = {68, 15, 348, 281};

// The prompt box, shown only while a prompt waits, and the line drawn around it.
inline constexpr Rect kPromptBox = {3, 283, 422, 334};

// Portraits (90 x 76 pixels) and the panels that hold the glyph-letter names.
inline constexpr int kPortraitWidth = 90;
inline constexpr int kPortraitHeight = 76;
inline constexpr Rect kPortrait1 = {405, 2, 405 + kPortraitWidth - 1, 2 + kPortraitHeight - 1};
inline constexpr Rect kPortrait2 = {543, 75, 543 + kPortraitWidth - 1, 75 + kPortraitHeight - 1};
inline constexpr Rect kName1 = {507, 55, 639, 70};
inline constexpr Rect kName2 = {417, 155, 572, 171};

// The turn markers: a white ring around each fill point.
inline constexpr int kMarker1X = 610, kMarker1Y = 40;
inline constexpr int kMarker2X = 435, kMarker2Y = 135;
inline constexpr int kMarkerRx = 14, kMarkerRy = 10;

// FROM and TO square names (text row 14) and the typed move (rows 21 and 22).
inline constexpr int kMoveNameRow = 14;
inline constexpr int kMoveNameColumns[4] = {55, 62, 69, 76};
inline constexpr Rect kMovePanel = {414, 176, 633, 219};
inline constexpr int kTypedColumn = 47;

}  // namespace keth::draw
