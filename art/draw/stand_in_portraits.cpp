// The two stand-in portraits, drawn in palette colours: an empty wooden chair for a seat
// nobody sits in, and a shadow figure with a question mark for a player who has no
// portrait of their own.
#include "layout.h"
#include "parts.h"
#include "pictures.h"

namespace keth::draw {
namespace {

// A dim back wall and floor behind the sitter.
void Room(Canvas& c) {
  c.FillPattern({0, 0, c.width() - 1, 55}, Ordered(1, 0, 6));
  c.FillPattern({0, 56, c.width() - 1, c.height() - 1}, Ordered(6, 0, 10));
  c.Line(0, 56, c.width() - 1, 56, 8);
}

void ChairLeg(Canvas& c, int x, int top, int bottom) {
  c.Fill({x, top, x + 2, bottom}, 6);
  c.Line(x, top, x, bottom, 14);
  c.Line(x + 2, top, x + 2, bottom, 4);
}

}  // namespace

Canvas DrawEmptySeat() {
  Canvas c(kPortraitWidth, kPortraitHeight, 0);
  Room(c);
  // Back rest: two posts, a top rail and three slats.
  ChairLeg(c, 30, 8, 48);
  ChairLeg(c, 57, 8, 48);
  c.Fill({30, 8, 59, 12}, 6);
  c.Line(30, 8, 59, 8, 14);
  c.Line(30, 12, 59, 12, 4);
  for (int x : {38, 44, 50}) ChairLeg(c, x, 13, 40);
  // Seat, seen slightly from above, and the legs.
  c.Fill({24, 44, 65, 52}, 6);
  c.Line(26, 44, 63, 44, 14);
  c.Line(24, 52, 65, 52, 4);
  c.Fill({24, 53, 65, 55}, 4);
  ChairLeg(c, 25, 56, 72);
  ChairLeg(c, 62, 56, 72);
  ChairLeg(c, 33, 56, 66);
  ChairLeg(c, 54, 56, 66);
  return c;
}

Canvas DrawNoPortrait() {
  Canvas c(kPortraitWidth, kPortraitHeight, 0);
  c.FillPattern({0, 0, c.width() - 1, c.height() - 1}, Ordered(1, 0, 8));
  const int cx = c.width() / 2;
  c.FillEllipse(cx, c.height() + 8, 40, 26, 8);
  c.Fill({cx - 7, 42, cx + 7, 58}, 8);
  c.FillEllipse(cx, 30, 18, 19, 8);
  c.TextCentred(cx + 1, 24, "?", 0, 1);
  c.TextCentred(cx, 23, "?", 15, 1);
  return c;
}

}  // namespace keth::draw
