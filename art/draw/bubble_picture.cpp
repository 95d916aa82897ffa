// The speech-bubble picture: a black bubble with a white edge over the velvet, and the
// two portrait frames with shadow figures that the bubble's tail points from. The edge
// is upright exactly where the two tails end, so a tail opens cleanly into the bubble.
#include <algorithm>
#include <cmath>

#include "layout.h"
#include "parts.h"
#include "pictures.h"

namespace keth::draw {
namespace {

constexpr int kTop = 90;
constexpr int kBottom = 328;
constexpr int kLeft = 22;

// x of a quarter ellipse with centre (cx, cy) and radii (rx, ry) at row y.
double Arc(double cx, double cy, double rx, double ry, int y, int side) {
  const double t = std::clamp((y - cy) / ry, -1.0, 1.0);
  return cx + side * rx * std::sqrt(1 - t * t);
}

// The tail of player 1 ends on x = 330, rows 120..131; that of player 2 on x = 385, rows
// 180..191. The edge's outer pixel stands one to the right of each, so the tail's black
// lines clear both pixels of the two-pixel edge.
double RightEdge(int y) {
  if (y < 110) return Arc(287, 110, 44, 20, y, 1);
  if (y <= 140) return 331;
  if (y < 150) return Arc(341, 140, 10, 10, y, -1);
  if (y < 164) return Arc(372, 164, 14, 14, y, 1);
  if (y <= 196) return 386;
  if (y < 206) return Arc(396, 196, 10, 10, y, -1);
  if (y < 224) return Arc(580, 224, 18, 18, y, 1);
  if (y <= kBottom - 30) return 598;
  return Arc(554, kBottom - 30, 44, 30, y, 1);
}

double LeftEdge(int y) {
  if (y < kTop + 32) return Arc(kLeft + 44, kTop + 32, 44, 32, y, -1);
  if (y > kBottom - 32) return Arc(kLeft + 44, kBottom - 32, 44, 32, y, -1);
  return kLeft;
}

bool InBubble(int x, int y) {
  if (y < kTop || y > kBottom) return false;
  return x >= std::lround(LeftEdge(y)) && x <= std::lround(RightEdge(y));
}

// Inside pixels within two pixels of the outside form the white edge.
bool OnEdge(int x, int y) {
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      if (!InBubble(x + dx, y + dy)) return true;
    }
  }
  return false;
}

void DrawBubble(Canvas& c) {
  for (int y = kTop; y <= kBottom; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (InBubble(x, y)) c.Set(x, y, OnEdge(x, y) ? 15 : 0);
    }
  }
}

}  // namespace

Canvas DrawBubblePicture() {
  Canvas c(kScreenWidth, kScreenHeight);
  Velvet(c, {0, 0, kScreenWidth - 1, kScreenHeight - 1});
  PortraitFrame(c, kPortrait1);
  PortraitFrame(c, kPortrait2);
  ShadowFigure(c, kPortrait1);
  ShadowFigure(c, kPortrait2);
  DrawBubble(c);
  return c;
}

}  // namespace keth::draw
