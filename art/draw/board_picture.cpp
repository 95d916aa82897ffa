// The board picture: velvet, the framed board with its squares, the two player panels
// with portrait frames, name plates and turn markers, the move panel and the title.
// Wherever the game prints text or draws, the picture is plain black.
#include "layout.h"
#include "parts.h"
#include "pictures.h"

namespace keth::draw {
namespace {

void DrawBoardArea(Canvas& c) {
  WoodFrame(c, kBoardFrame,
            {kBoardField.x1 - 1, kBoardField.y1 - 1, kBoardField.x2 + 1, kBoardField.y2 + 1});
  c.Fill(kBoardField, 0);
  // A dark edge round the frame and a shadow to its right; below it runs the prompt
  // box's line.
  const Rect& f = kBoardFrame;
  c.Line(f.x1 - 1, f.y1 - 1, f.x2 + 1, f.y1 - 1, 0);
  c.Line(f.x1 - 1, f.y1 - 1, f.x1 - 1, f.y2, 0);
  c.Fill({f.x2 + 1, f.y1 - 1, f.x2 + 3, f.y2}, 0);
  // The squares as the game paints them, so the empty board shows before the first
  // position is drawn and nothing changes when it is.
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 8; ++column) {
      c.Fill(Square(row, column), (row + column) % 2 == 0 ? 15 : 8);
    }
  }
}

// The prompt box's place, with a tab on top for the typed move, whose first row of
// cells starts three pixels above the box.
void DrawPromptArea(Canvas& c) {
  c.Fill(kPromptBox, 0);
  c.Box({kPromptBox.x1 - 1, kPromptBox.y1 - 1, kPromptBox.x2 + 1, kPromptBox.y2 + 1}, 8);
  const Rect typed = Cell(21, kTypedColumn);
  const Rect tab = {typed.x1 - 2, typed.y1 - 1, typed.x1 + 25, kPromptBox.y1 - 1};
  c.Fill(tab, 0);
  c.Line(tab.x1 - 1, tab.y1 - 1, tab.x2 + 1, tab.y1 - 1, 8);
  c.Line(tab.x1 - 1, tab.y1 - 1, tab.x1 - 1, tab.y2, 8);
  c.Line(tab.x2 + 1, tab.y1 - 1, tab.x2 + 1, tab.y2, 8);
}

// The marker: a white ring (the fill's border) in a grey socket, black inside.
void DrawMarker(Canvas& c, int x, int y) {
  c.FillEllipse(x, y, kMarkerRx + 3, kMarkerRy + 3, 0);
  c.EllipseOutline(x, y, kMarkerRx + 2, kMarkerRy + 2, 8);
  c.EllipseOutline(x, y, kMarkerRx + 3, kMarkerRy + 3, 7);
  c.FillEllipse(x, y, kMarkerRx, kMarkerRy, 0);
  c.EllipseOutline(x, y, kMarkerRx, kMarkerRy, 15);
}

void DrawNamePlate(Canvas& c, const Rect& r) {
  c.Fill(r, 0);
  c.Bevel({r.x1 - 1, r.y1 - 1, r.x2 + 1, r.y2 + 1}, 8, 7);
}

void DrawPlayerOne(Canvas& c) {
  PortraitFrame(c, kPortrait1);
  ShadowFigure(c, kPortrait1);
  DrawNamePlate(c, kName1);
  DrawMarker(c, kMarker1X, kMarker1Y);
  c.EngravedText(526, 9, "PLAYER ONE", 15, 0);
  c.EngravedText(532, 34, "TO MOVE", 7, 0);
}

void DrawPlayerTwo(Canvas& c) {
  PortraitFrame(c, kPortrait2);
  ShadowFigure(c, kPortrait2);
  DrawNamePlate(c, kName2);
  DrawMarker(c, kMarker2X, kMarker2Y);
  c.EngravedText(424, 98, "PLAYER TWO", 15, 0);
  c.EngravedText(460, 129, "TO MOVE", 7, 0);
}

void DrawArrow(Canvas& c, int x1, int x2, int y, int colour) {
  c.Line(x1, y, x2, y, colour);
  c.Line(x1, y + 1, x2, y + 1, colour);
  for (int i = 1; i <= 4; ++i) {
    c.Line(x2 - i, y - i, x2 - i, y + 1 + i, colour);
  }
}

// The FROM and TO square names are printed on text row 14; each name's letter and
// number get a black well, and the captions sit below.
void DrawMovePanel(Canvas& c) {
  RaisedPanel(c, kMovePanel);
  for (int column : kMoveNameColumns) {
    const Rect cell = Cell(kMoveNameRow, column);
    Well(c, {cell.x1 - 3, cell.y1 - 2, cell.x2 + 3, cell.y2 + 2});
  }
  const Rect from = Cell(kMoveNameRow, kMoveNameColumns[0]);
  const Rect fromNumber = Cell(kMoveNameRow, kMoveNameColumns[1]);
  const Rect to = Cell(kMoveNameRow, kMoveNameColumns[2]);
  const Rect toNumber = Cell(kMoveNameRow, kMoveNameColumns[3]);
  c.EngravedText((from.x1 + fromNumber.x2) / 2 - 15, 202, "FROM", 15, 0);
  c.EngravedText((to.x1 + toNumber.x2) / 2 - 7, 202, "TO", 15, 0);
  DrawArrow(c, fromNumber.x2 + 10, to.x1 - 10, 188, 14);
}

// The typed square names appear on rows 21 and 22 from column 47, inside the prompt
// box's area; their caption stands just above.
void DrawTypedMoveCaption(Canvas& c) {
  const Rect first = Cell(21, kTypedColumn);
  c.EngravedText(first.x1 - 4, 263, "MOVE", 14, 0);
}

void DrawTitle(Canvas& c) {
  const int centre = 533;
  c.EngravedText(centre - Canvas::TextWidth("DRAUGHTS", 2) / 2, 236, "DRAUGHTS", 14, 4, 2);
  c.Line(446, 268, 620, 268, 6);
  c.Line(446, 269, 620, 269, 14);
  c.TextCentred(centre, 276, "FACE TO FACE", 7);
  c.TextCentred(centre, 290, "OR BY MAIL", 7);
  Piece(c, 463, 322, 12, false);
  Piece(c, 497, 322, 14, true);
  Piece(c, 569, 322, 12, true);
  Piece(c, 603, 322, 14, false);
}

}  // namespace

Canvas DrawBoardPicture() {
  Canvas c(kScreenWidth, kScreenHeight);
  Velvet(c, {0, 0, kScreenWidth - 1, kScreenHeight - 1});
  DrawBoardArea(c);
  DrawPromptArea(c);
  DrawPlayerOne(c);
  DrawPlayerTwo(c);
  DrawMovePanel(c);
  DrawTypedMoveCaption(c);
  DrawTitle(c);
  return c;
}

}  // namespace keth::draw
