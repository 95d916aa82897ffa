// The computer's portrait: a robot, head and shoulders like the sample players, painted
// in true colour with the same painter (see painter.h). Its steel head has a dark visor
// with two glowing eyes, a speaker grille for a mouth and an antenna with a red lamp; on
// its chest a small screen shows a red man as the game draws one. Behind it runs a
// circuit board.
#include "painter.h"
#include "pictures.h"

namespace keth::draw {
namespace {

using namespace paint;

constexpr Colour kBoard{5, 75, 35};        // the circuit board behind the robot
constexpr Colour kTrace{20, 170, 40};      // its copper traces under green lacquer
constexpr Colour kSteel{175, 180, 190};    // the head
constexpr Colour kDarkSteel{80, 88, 105};  // neck, bolts and the bezels
constexpr Colour kBodyPaint{45, 80, 160};  // the painted body
constexpr Colour kGlass{8, 12, 22};        // visor and screen glass
constexpr Colour kGlow{90, 255, 255};      // the eyes
constexpr Colour kLamp{255, 70, 60};       // the antenna's lamp and the man on the chest

constexpr double kHeadX = 0.5, kHeadY = 0.45, kHeadHx = 0.215, kHeadHy = 0.2;

// Brightness of a point on a rounded steel box: a cylinder across, lit from the upper
// left, with a soft sheen near the top.
double SteelShade(double x, double y, double cx, double cy, double hx, double hy) {
  const double nx = std::clamp((x - cx) / hx, -1.0, 1.0);
  const double ny = std::clamp((y - cy) / hy, -1.0, 1.0);
  return 0.72 - 0.28 * nx - 0.18 * ny + 0.25 * std::exp(-12 * (nx + 0.45) * (nx + 0.45));
}

// Traces: a few straight runs with pads at their ends, on a board that darkens towards
// the edges like the sample portraits' backdrops.
void PaintCircuitBoard(Pixel& p) {
  const double vignette = std::hypot(p.x - 0.35, (p.y - 0.3) / kAspect);
  p.colour = Scale(kBoard, std::clamp(1.25 - vignette * 0.9, 0.45, 1.2));
  struct Run {
    double ax, ay, bx, by;
  };
  static constexpr Run kRuns[] = {
      {0.0, 0.14, 0.17, 0.14},  {0.17, 0.14, 0.26, 0.05}, {0.26, 0.05, 0.38, 0.05},
      {0.0, 0.62, 0.12, 0.62},  {0.12, 0.62, 0.12, 0.8},  {0.0, 0.36, 0.08, 0.36},
      {0.08, 0.36, 0.16, 0.28}, {1.0, 0.2, 0.84, 0.2},    {0.84, 0.2, 0.76, 0.1},
      {0.76, 0.1, 0.64, 0.1},   {1.0, 0.52, 0.9, 0.52},   {0.9, 0.52, 0.9, 0.75},
      {1.0, 0.34, 0.82, 0.34},
  };
  for (const Run& run : kRuns) {
    p.Lay(Coverage(SegmentDistance(p.x, p.y, run.ax, run.ay, run.bx, run.by) - 0.009), kTrace);
  }
  static constexpr double kPads[][2] = {{0.38, 0.05}, {0.12, 0.8}, {0.16, 0.28},
                                        {0.64, 0.1},  {0.9, 0.75}, {0.82, 0.34}};
  for (const auto& pad : kPads) {
    const double d = std::hypot(p.x - pad[0], p.y - pad[1]);
    p.Lay(Coverage(d - 0.024), kTrace);
    p.Lay(Coverage(d - 0.01), Scale(kBoard, 0.5));
  }
}

void PaintAntenna(Pixel& p) {
  p.Lay(Coverage(SegmentDistance(p.x, p.y, kHeadX, 0.25, kHeadX, 0.13) - 0.011),
        Scale(kDarkSteel, p.x < kHeadX ? 1.5 : 1.0));
  const double lamp = EllipseDistance(p.x, p.y, kHeadX, 0.11, 0.04, 0.04);
  p.Lay(0.5 * Coverage(lamp - 0.03), kLamp);  // its glow
  p.Lay(Coverage(lamp), Scale(kLamp, Shade(p.x, p.y, kHeadX, 0.11, 0.04, 0.04) + 0.2));
  p.Lay(Coverage(EllipseDistance(p.x, p.y, kHeadX - 0.012, 0.097, 0.011, 0.009)),
        Colour{255, 230, 220});
}

void PaintBody(Pixel& p) {
  // Neck: two steel rings, round in shading.
  for (double ring : {0.675, 0.735}) {
    const double d = RoundedBoxDistance(p.x, p.y, kHeadX, ring, 0.075, 0.03, 0.02);
    p.Lay(Coverage(d), Scale(kDarkSteel, 0.7 + 0.8 * (1 - std::abs(p.x - 0.47) / 0.08)));
  }
  // Shoulders: a wide painted shell with a darker seam down the middle.
  const double body = RoundedBoxDistance(p.x, p.y, 0.5, 1.08, 0.44, 0.3, 0.16);
  p.Lay(Coverage(body), Scale(kBodyPaint, SteelShade(p.x, p.y, 0.5, 1.0, 0.44, 0.3) + 0.1));
  // Chest screen: a dark bezel, black glass and a red man with its black inner ring.
  constexpr double kScreenY = 0.99;
  const double bezel = RoundedBoxDistance(p.x, p.y, 0.5, kScreenY, 0.18, 0.105, 0.035);
  p.Lay(Coverage(bezel), Scale(kDarkSteel, 0.8));
  const double glass = RoundedBoxDistance(p.x, p.y, 0.5, kScreenY, 0.155, 0.085, 0.025);
  p.Lay(Coverage(glass), kGlass);
  const double man = EllipseDistance(p.x, p.y, 0.5, kScreenY, 0.115, 0.062);
  p.Lay(Coverage(man), kLamp);
  const double ring = EllipseDistance(p.x, p.y, 0.5, kScreenY, 0.075, 0.038);
  p.Lay(Coverage(std::abs(ring) - 0.007), kGlass);
  // Two status lamps on the shoulders.
  p.Lay(Coverage(EllipseDistance(p.x, p.y, 0.22, 0.96, 0.025, 0.025)), Colour{90, 255, 90});
  p.Lay(Coverage(EllipseDistance(p.x, p.y, 0.78, 0.96, 0.025, 0.025)), Colour{255, 240, 70});
}

void PaintHead(Pixel& p) {
  // Ears: round steel discs with a dark hub.
  for (double side : {-1.0, 1.0}) {
    const double cx = kHeadX + side * (kHeadHx + 0.01);
    const double ear = EllipseDistance(p.x, p.y, cx, kHeadY, 0.045, 0.07);
    p.Lay(Coverage(ear), Scale(kDarkSteel, Shade(p.x, p.y, cx, kHeadY, 0.05, 0.08) + 0.3));
    p.Lay(Coverage(EllipseDistance(p.x, p.y, cx, kHeadY, 0.018, 0.028)), Scale(kDarkSteel, 0.5));
  }
  const double head = RoundedBoxDistance(p.x, p.y, kHeadX, kHeadY, kHeadHx, kHeadHy, 0.075);
  p.Lay(Coverage(head), Scale(kSteel, SteelShade(p.x, p.y, kHeadX, kHeadY, kHeadHx, kHeadHy)));
  // A dark line under the brow, where the visor sits.
  p.Lay(0.6 * Coverage(std::abs(p.y - 0.335) - 0.004 +
                       std::max(0.0, std::abs(p.x - kHeadX) - kHeadHx + 0.04)),
        Scale(kDarkSteel, 0.8));
  // Rivets in the four corners.
  for (double sx : {-1.0, 1.0}) {
    for (double y : {0.295, 0.6}) {
      const double cx = kHeadX + sx * (kHeadHx - 0.04);
      const double d = EllipseDistance(p.x, p.y, cx, y, 0.014, 0.014);
      p.Lay(Coverage(d), Scale(kSteel, Shade(p.x, p.y, cx, y, 0.016, 0.016) + 0.25));
    }
  }
}

void PaintFace(Pixel& p) {
  // Visor: a dark bezel and black glass across the eyes.
  const double bezel = RoundedBoxDistance(p.x, p.y, kHeadX, 0.44, 0.17, 0.075, 0.035);
  p.Lay(Coverage(bezel), kDarkSteel);
  const double glass = RoundedBoxDistance(p.x, p.y, kHeadX, 0.44, 0.15, 0.058, 0.025);
  p.Lay(Coverage(glass), kGlass);
  // Eyes: glowing discs with a halo on the glass.
  for (double side : {-1.0, 1.0}) {
    const double ex = kHeadX + side * 0.075;
    const double eye = EllipseDistance(p.x, p.y, ex, 0.44, 0.032, 0.032);
    if (glass < 0) p.Lay(0.55 * Coverage(eye - 0.018), Scale(kGlow, 0.55));
    p.Lay(Coverage(eye), kGlow);
    p.Lay(Coverage(EllipseDistance(p.x, p.y, ex - 0.008, 0.432, 0.01, 0.01)),
          Colour{255, 255, 255});
  }
  // A glint across the glass.
  p.Lay(
      0.5 * Coverage(std::max(SegmentDistance(p.x, p.y, 0.38, 0.405, 0.42, 0.405) - 0.004, glass)),
      Colour{200, 210, 230});
  // Mouth: a dark slot with a row of lit segments, dimmer than the eyes.
  const double slot = RoundedBoxDistance(p.x, p.y, kHeadX, 0.565, 0.1, 0.03, 0.014);
  p.Lay(Coverage(slot), kGlass);
  for (int segment = -2; segment <= 2; ++segment) {
    const double d =
        RoundedBoxDistance(p.x, p.y, kHeadX + segment * 0.037, 0.565, 0.012, 0.014, 0.004);
    p.Lay(Coverage(d), Scale(kGlow, 0.75));
  }
}

Colour Paint(double x, double y) {
  Pixel p{x, y, {}};
  PaintCircuitBoard(p);
  PaintBody(p);
  PaintAntenna(p);
  PaintHead(p);
  PaintFace(p);
  return p.colour;
}

}  // namespace

RgbaImage RenderComputerPortrait() {
  return Render(Paint);
}

}  // namespace keth::draw
